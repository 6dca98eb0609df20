# Run by cmake -P after the link: asyncify and wasm-opt's optimizations on
# the module MODULE, in place, by WASM_OPT.
#
# Asyncify lets the page's worker leave the program at a read and resume it
# with the line typed. It rewrites what can reach a read, except what never
# reads: count_between, the search, which keeps its speed so, and the C++
# library, since the program reads through stdio alone. Node runs the same
# module.
#
# wasm-opt would inline any function that has one caller, whatever its
# size, and so make the search's blocks one call again (see count): here it
# inlines none for that alone.
#
# A name of the list that names no function (the search renamed, moved into
# the unnamed namespace, inlined) only makes wasm-opt warn, and the search,
# rewritten, runs slower without another word: any word of wasm-opt's fails
# the build, and the module goes, so that the next build does not take it.
execute_process(COMMAND ${WASM_OPT} ${MODULE} --asyncify
    --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
    "--pass-arg=asyncify-removelist@count_between(int, int, int),std::*"
    -O2 --one-caller-inline-max-function-size=0 --strip-debug --strip-producers -o ${MODULE}
  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed OR NOT said STREQUAL "")
  file(REMOVE ${MODULE})
  message(FATAL_ERROR "wasm-opt, on ${MODULE}:\n${said}")
endif()
