# What a release carries besides the program: the manual pages, and for
# Windows the note for the user. The version stands in project(), in the
# newest heading of CHANGELOG.md and in debian/changelog; the release date
# in CHANGELOG.md and, as the packages' time, in debian/changelog. Configure
# stops where they disagree.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/debian/changelog)

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md heading LIMIT_COUNT 1
  REGEX "^## [^ ]+ \\([0-9-]+\\)$")
if(NOT heading MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: no release heading such as \"## 1.0.0 (2026-12-15)\"")
endif()
set(changelog_version ${CMAKE_MATCH_1})
set(OSZTOK_RELEASE_DATE ${CMAKE_MATCH_2})

file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog entry LIMIT_COUNT 1
  REGEX "^${PROJECT_NAME} \\(")
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT entry MATCHES "^${PROJECT_NAME} \\(([^)]+)\\)")
  message(FATAL_ERROR "debian/changelog: no entry for ${PROJECT_NAME}")
endif()
set(debian_version ${CMAKE_MATCH_1})
if(NOT trailer MATCHES "^ -- .*>  (.+)$")
  message(FATAL_ERROR "debian/changelog: no date after the maintainer's name")
endif()
set(debian_date ${CMAKE_MATCH_1})
if(NOT changelog_version STREQUAL PROJECT_VERSION OR NOT debian_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project is ${PROJECT_VERSION}, but CHANGELOG.md names "
    "${changelog_version} and debian/changelog ${debian_version}")
endif()

# The packages' time is the changelog's, as dpkg-buildpackage takes it.
execute_process(COMMAND date -u -d "${debian_date}" "+%Y-%m-%d %s"
  OUTPUT_VARIABLE debian_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR NOT debian_time MATCHES "^([0-9-]+) ([0-9]+)$")
  message(FATAL_ERROR "debian/changelog: GNU date (Debian package coreutils) cannot read "
    "the date \"${debian_date}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL OSZTOK_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md dates ${PROJECT_VERSION} ${OSZTOK_RELEASE_DATE}, "
    "debian/changelog ${CMAKE_MATCH_1}")
endif()
set(OSZTOK_RELEASE_EPOCH ${CMAKE_MATCH_2})

set(release_dir ${PROJECT_BINARY_DIR}/release)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.1.in ${release_dir}/man/man1/osztok.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.hu.1.in ${release_dir}/man/hu/man1/osztok.1 @ONLY)

if(WIN32)
  # Notepad's line ends, for the user who unpacks the zip.
  configure_file(${PROJECT_SOURCE_DIR}/windows/OLVASSEL.txt.in ${release_dir}/OLVASSEL.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES LICENSE ${release_dir}/OLVASSEL.txt DESTINATION .)
else()
  # Uncompressed: a package compresses them its own way.
  install(FILES ${release_dir}/man/man1/osztok.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${release_dir}/man/hu/man1/osztok.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/hu/man1)
endif()
