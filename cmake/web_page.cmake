# Run by cmake -P: the page, web/osztok.html.in with the scripts of the
# page, the host and the worker and the module in it. Nothing in it depends
# on where it is built.
foreach(name page host worker)
  file(READ ${WEB}/${name}.js ${name}_js)
  # Either would end or change the script element that holds it.
  if(${name}_js MATCHES "</script|<!--")
    message(FATAL_ERROR "web/${name}.js holds \"</script\" or \"<!--\", which would break the page")
  endif()
endforeach()

# The module in base64, a third larger than itself. CMake has no base64, and
# a tool for it would be one more need of the build, with options that
# differ between systems: it is made here from CMake's hex digits instead.
# Each three hex digits, twelve bits, are two digits of base64, looked up in
# 4096 variables that string(CONFIGURE) fills in for a piece of the module
# at a time: under a second for the whole.
file(READ ${MODULE} hex HEX)
set(hex_digits 0 1 2 3 4 5 6 7 8 9 a b c d e f)
set(digits ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/)
set(high 0) # the top 8 bits of the 12, two hex digits
foreach(a IN LISTS hex_digits)
  foreach(b IN LISTS hex_digits)
    math(EXPR first "${high} >> 2")
    math(EXPR seconds "(${high} & 3) << 4")
    string(SUBSTRING ${digits} ${first} 1 first)
    string(SUBSTRING ${digits} ${seconds} 16 seconds)
    string(REGEX MATCHALL . seconds ${seconds})
    foreach(c second IN ZIP_LISTS hex_digits seconds)
      set(b64_${a}${b}${c} ${first}${second})
    endforeach()
    math(EXPR high "${high} + 1")
  endforeach()
endforeach()
# Zero bits up to a whole three bytes; their digits become "=".
string(LENGTH "${hex}" length)
math(EXPR padding "(3 - ${length} / 2 % 3) % 3")
string(REPEAT 00 ${padding} zeros)
string(APPEND hex ${zeros})
string(LENGTH "${hex}" length)
set(module "")
# A piece of 3000 digits: string(CONFIGURE) runs out of parser stack at ten
# thousand variables.
foreach(at RANGE 0 ${length} 3000)
  string(SUBSTRING "${hex}" ${at} 3000 piece)
  string(REGEX REPLACE "(...)" "\${b64_\\1}" piece "${piece}")
  string(CONFIGURE "${piece}" piece)
  string(APPEND module "${piece}")
endforeach()
if(padding)
  string(LENGTH "${module}" length)
  math(EXPR length "${length} - ${padding}")
  string(SUBSTRING "${module}" 0 ${length} module)
  string(REPEAT = ${padding} equals)
  string(APPEND module ${equals})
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
