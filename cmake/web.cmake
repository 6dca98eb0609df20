# The web build: the program as a WebAssembly module, osztok.wasm, and the
# page that holds it, osztok.html, which runs it in any browser, offline;
# the tests run the page's module under node, through the page's host.
if(WIN32)
  # The Windows zip carries the page too, for a Windows that will not start
  # the program: made by a web build of its own, beside this one.
  include(ExternalProject)
  ExternalProject_Add(web
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/web
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake
      -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  install(FILES ${PROJECT_BINARY_DIR}/web/osztok.html DESTINATION .)
endif()
if(NOT WASI)
  return()
endif()

# clang makes the step of count's search branch-free arithmetic, a chain of
# four operations where g++ keeps a well-predicted branch: under node the
# worst entry took five times as long as natively, with the branch three.
target_compile_options(osztok PRIVATE "SHELL:-mllvm -two-entry-phi-node-folding-threshold=0")
# No -O when linking, or clang would run wasm-opt itself and drop the
# function names that asyncify's list needs. The module's data from 4096
# on: below it the host (web/host.js) keeps the frames that asyncify saves,
# up to the start that the module exports.
target_link_options(osztok PRIVATE -O0 LINKER:--global-base=4096 LINKER:--export=__global_base)

# Asyncify, and wasm-opt's optimizations: see cmake/asyncify.cmake.
find_program(OSZTOK_WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET osztok POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DWASM_OPT=${OSZTOK_WASM_OPT} -DMODULE=$<TARGET_FILE:osztok>
    -P ${PROJECT_SOURCE_DIR}/cmake/asyncify.cmake
  VERBATIM)
# A change to it links the module anew, and so runs it again.
set_property(TARGET osztok APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/asyncify.cmake)

# The toolchain file names its Debian package where it is missing.
find_program(OSZTOK_BASE64 base64 REQUIRED)
set(web ${PROJECT_SOURCE_DIR}/web)
set(page ${PROJECT_BINARY_DIR}/osztok.html)
add_custom_command(OUTPUT ${page}
  COMMAND ${CMAKE_COMMAND} -DWEB=${web} -DMODULE=$<TARGET_FILE:osztok> -DPAGE=${page}
    -DBASE64=${OSZTOK_BASE64}
    -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS osztok ${web}/osztok.html.in ${web}/page.js ${web}/host.js ${web}/worker.js
    ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  COMMENT "Making the page ${page}" VERBATIM)
add_custom_target(page ALL DEPENDS ${page})
