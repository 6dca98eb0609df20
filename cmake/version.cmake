# OSZTOK_VERSION, the version that the files of a build carry: the
# project's, or, in a build past the release commit (the one that gave
# CHANGELOG.md the release's heading), what git describe would say:
# 1.1.0-3-gabc1234 for the third commit after 1.1.0. The source tarball of
# such a commit carries it in VERSION, which the release's has not.

find_program(OSZTOK_GIT git)
set(OSZTOK_VERSION ${PROJECT_VERSION})
if(EXISTS ${PROJECT_SOURCE_DIR}/VERSION)
  file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION OSZTOK_VERSION LIMIT_COUNT 1)
  if(NOT OSZTOK_VERSION MATCHES "^${PROJECT_VERSION}-[0-9]+-g[0-9a-f]+$")
    message(FATAL_ERROR "VERSION says ${OSZTOK_VERSION}, which is not a build past ${PROJECT_VERSION}")
  endif()
elseif(OSZTOK_GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  macro(osztok_git variable)
    execute_process(COMMAND ${OSZTOK_GIT} -C ${PROJECT_SOURCE_DIR} ${ARGN}
      OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endmacro()
  osztok_git(release log -1 --format=%H "-S## ${PROJECT_VERSION} (" -- CHANGELOG.md)
  if(release)
    osztok_git(later rev-list --count ${release}..HEAD)
    if(later GREATER 0)
      osztok_git(head rev-parse --short HEAD)
      set(OSZTOK_VERSION ${PROJECT_VERSION}-${later}-g${head})
    endif()
  endif()
  # A commit or a checkout moves HEAD and writes its log: configure again.
  osztok_git(head_log rev-parse --path-format=absolute --git-path logs/HEAD)
  if(EXISTS "${head_log}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
  endif()
endif()
