# Run by cmake -P: the page, web/osztok.html.in with the scripts of the
# page, the host and the worker and the module in it, which BASE64 (the
# coreutils program) encodes. Nothing in it depends on where it is built.
foreach(name page host worker)
  file(READ ${WEB}/${name}.js ${name}_js)
  # Either would end or change the script element that holds it.
  if(${name}_js MATCHES "</script|<!--")
    message(FATAL_ERROR "web/${name}.js holds \"</script\" or \"<!--\", which would break the page")
  endif()
endforeach()

# The module in base64, a third larger than itself, on one line.
execute_process(COMMAND ${BASE64} -w 0 ${MODULE} OUTPUT_VARIABLE module RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BASE64} -w 0 ${MODULE} failed: ${status}")
endif()

file(READ ${WEB}/osztok.html.in template)
string(CONFIGURE "${template}" page @ONLY)
# Its weight: the module's base64 and the rest within 30 KB.
file(SIZE ${MODULE} size)
math(EXPR most "${size} * 4 / 3 + 30000")
string(LENGTH "${page}" length)
if(length GREATER most)
  message(FATAL_ERROR "The page would be ${length} bytes, more than its module in base64 and 30 KB (${most})")
endif()
file(WRITE ${PAGE} "${page}")
