# Run by cmake -P: the page, web/osztok.html.in with the scripts of the
# page, the host and the worker and the module in it, the module as hex
# digits, which CMake makes itself (it has no base64). Nothing in it
# depends on where it is built.
foreach(name page host worker)
  file(READ ${WEB}/${name}.js ${name}_js)
  # Either would end or change the script element that holds it.
  if(${name}_js MATCHES "</script|<!--")
    message(FATAL_ERROR "web/${name}.js holds \"</script\" or \"<!--\", which would break the page")
  endif()
endforeach()
file(READ ${MODULE} module HEX)
file(READ ${WEB}/osztok.html.in template)
string(CONFIGURE "${template}" page @ONLY)
file(WRITE ${PAGE} "${page}")
