# OSZTOK_VERSION, the version that the files of a build carry, and
# OSZTOK_COMMIT, the commit that dist packs. At the release commit (the one
# that gave CHANGELOG.md the release's heading) the version is the
# project's; past it, 1.1.0+git3.gabc1234 where three commits since the
# release changed upstream's files, the newest of them abc1234, which dist
# packs. A commit that changes only debian/ changes neither: it is Debian's.
# The "+git" form sorts after the release and before the next one, as dpkg
# compares versions too. The source tarball carries the version in VERSION;
# a tree that cannot know it (no git, a shallow clone, another export) says
# +unknown, with the commit where git archive wrote it in cmake/commit.txt.

find_program(OSZTOK_GIT git)
set(OSZTOK_VERSION ${PROJECT_VERSION})
set(OSZTOK_COMMIT)
if(EXISTS ${PROJECT_SOURCE_DIR}/VERSION)
  file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION OSZTOK_VERSION LIMIT_COUNT 1)
  if(NOT OSZTOK_VERSION MATCHES "^${PROJECT_VERSION}(\\+git[0-9]+\\.g[0-9a-f]+)?$")
    message(FATAL_ERROR "VERSION says ${OSZTOK_VERSION}, which is not ${PROJECT_VERSION} nor a build past it")
  endif()
elseif(OSZTOK_GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  macro(osztok_git variable)
    execute_process(COMMAND ${OSZTOK_GIT} -C ${PROJECT_SOURCE_DIR} ${ARGN}
      OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endmacro()
  osztok_git(release log -1 --format=%H "-S## ${PROJECT_VERSION} (" -- CHANGELOG.md)
  osztok_git(OSZTOK_COMMIT rev-list -1 HEAD -- . ":(exclude)debian")
  osztok_git(short rev-parse --short ${OSZTOK_COMMIT})
  osztok_git(shallow rev-parse --is-shallow-repository)
  if(NOT release OR shallow STREQUAL "true")
    # A shallow clone has lost the commits in between.
    set(OSZTOK_VERSION ${PROJECT_VERSION}+unknown.g${short})
  else()
    osztok_git(later rev-list --count ${release}..HEAD -- . ":(exclude)debian")
    if(later GREATER 0)
      set(OSZTOK_VERSION ${PROJECT_VERSION}+git${later}.g${short})
    endif()
  endif()
  # A commit or a checkout moves HEAD and writes its log: configure again.
  osztok_git(head_log rev-parse --path-format=absolute --git-path logs/HEAD)
  if(EXISTS "${head_log}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
  endif()
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/commit.txt archived REGEX "^[0-9a-f]+ [0-9]+$")
  set(OSZTOK_VERSION ${PROJECT_VERSION}+unknown)
  if(archived)
    string(SUBSTRING ${archived} 0 7 archived)
    set(OSZTOK_VERSION ${OSZTOK_VERSION}.g${archived})
  endif()
  message(STATUS "Neither a git checkout with git nor a source tarball with VERSION: "
    "the files say ${OSZTOK_VERSION}")
endif()
