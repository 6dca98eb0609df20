# Read by cpack as it packs: every file in a package gets one time, that of the
# last commit, or without git the release date, so that the same commit makes
# the same bytes. The builder's own SOURCE_DATE_EPOCH wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(epoch ${CPACK_OSZTOK_RELEASE_EPOCH})
find_program(git git)
if(git)
  # Only the project's own repository counts, not one that a tarball was unpacked into.
  execute_process(COMMAND ${git} -C ${CPACK_OSZTOK_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  file(REAL_PATH "${CPACK_OSZTOK_SOURCE_DIR}" source)
  if(NOT failed AND top)
    file(REAL_PATH "${top}" top)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${git} -C ${CPACK_OSZTOK_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(committed MATCHES "^[0-9]+$")
      set(epoch ${committed})
    endif()
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
