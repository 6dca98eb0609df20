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
  foreach(need IN ITEMS "clang++ clang" "wasm-ld lld" "wasm-opt binaryen" "node nodejs"
      "libc.a wasi-libc" "libc++.a libc++-dev-wasm32" "libc++abi.a libc++-dev-wasm32"
      "libclang_rt.builtins-wasm32.a libclang-rt-dev-wasm32")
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
  # Node 20.11 and later know the option below.
  execute_process(COMMAND node --disable-warning=ExperimentalWarning -e "" RESULT_VARIABLE old
    OUTPUT_QUIET ERROR_QUIET)
  if(old)
    message(FATAL_ERROR "The web build's tests need node 20.11 or later (package nodejs)")
  endif()
endif()

# node:wasi is experimental, and says so on standard error. V8 would run the
# search, one long call, in its baseline tier throughout, which takes half
# as long again: --no-liftoff has it optimized from the start.
set(CMAKE_CROSSCOMPILING_EMULATOR node --disable-warning=ExperimentalWarning --no-liftoff
  ${CMAKE_CURRENT_LIST_DIR}/../tests/wasi.mjs)
