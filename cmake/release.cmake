# What a release carries besides the program: the manual pages, and for
# Windows the note for the user. The version stands in project() and in the
# newest heading of CHANGELOG.md, with the release date: configure stops
# where the two versions disagree. Nothing here reads debian/, which belongs
# to whoever packages the release.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md heading LIMIT_COUNT 1
  REGEX "^## [^ ]+ \\([0-9-]+\\)$")
if(NOT heading MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: no release heading such as \"## 1.0.0 (2026-12-15)\"")
endif()
set(changelog_version ${CMAKE_MATCH_1})
set(OSZTOK_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project is ${PROJECT_VERSION}, but CHANGELOG.md names ${changelog_version}: "
    "give CHANGELOG.md the heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\", the release date")
endif()

# The release files' time where the builder sets no SOURCE_DATE_EPOCH:
# the commit's that dist packs. Without git, CHANGELOG.md's own time, which
# in the source tarball is that same commit's: git archive stamps every
# file with it.
if(OSZTOK_COMMIT)
  execute_process(COMMAND ${OSZTOK_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct ${OSZTOK_COMMIT}
    OUTPUT_VARIABLE OSZTOK_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CHANGELOG.md OSZTOK_RELEASE_EPOCH %s UTC)
endif()

set(release_dir ${PROJECT_BINARY_DIR}/release)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.1.in ${release_dir}/man/man1/osztok.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.hu.1.in ${release_dir}/man/hu/man1/osztok.1 @ONLY)

if(WIN32)
  # Notepad's line ends, for the user who unpacks the zip.
  configure_file(${PROJECT_SOURCE_DIR}/windows/OLVASSEL.txt.in ${release_dir}/OLVASSEL.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES LICENSE ${release_dir}/OLVASSEL.txt DESTINATION .)
elseif(NOT WASI)
  # Uncompressed: a package compresses them its own way.
  set(man_dir ${CMAKE_INSTALL_MANDIR})
  if(OSZTOK_STATIC)
    set(man_dir man)
  endif()
  install(FILES ${release_dir}/man/man1/osztok.1 DESTINATION ${man_dir}/man1)
  install(FILES ${release_dir}/man/hu/man1/osztok.1 DESTINATION ${man_dir}/hu/man1)
endif()
