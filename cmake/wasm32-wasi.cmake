# Cross-compiles for WebAssembly (WASI preview 1) with Debian's clang, lld,
# wasi-libc and libc++, and runs the tests under node with tests/wasi.mjs.
# Platform/WASI.cmake beside this file tells CMake 3.25 of the system.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(triple wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})

# Each tool and library with its Debian package, checked once before
# CMake's own checks, which would fail without naming it.
get_property(nested GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT nested)
  set(needs "clang++ clang" "wasm-ld lld" "wasm-opt binaryen" "base64 coreutils" "libc.a wasi-libc"
    "libc++.a libc++-dev-wasm32" "libc++abi.a libc++-dev-wasm32"
    "libclang_rt.builtins-wasm32.a libclang-rt-dev-wasm32")
  # Node runs the tests alone: a build without them (the page of the
  # Windows zip, a release) needs none.
  set(tested TRUE)
  if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
    set(tested FALSE)
  endif()
  if(tested)
    list(APPEND needs "node nodejs")
  endif()
  foreach(need IN LISTS needs)
    string(REPLACE " " ";" need ${need})
    list(GET need 0 name)
    unset(found)
    if(name MATCHES "[.]a$")
      execute_process(COMMAND clang++ --target=${triple} -print-file-name=${name}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT IS_ABSOLUTE "${found}")
        set(found)
      endif()
    else()
      find_program(found ${name} NO_CACHE)
    endif()
    if(NOT found)
      list(GET need 1 package)
      message(FATAL_ERROR "The web build needs ${name}: install the Debian package ${package}")
    endif()
  endforeach()
endif()

# tests/wasi.mjs sets what node needs for the program.
set(CMAKE_CROSSCOMPILING_EMULATOR node ${CMAKE_CURRENT_LIST_DIR}/../tests/wasi.mjs)
