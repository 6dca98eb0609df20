# What a release carries besides the program: the manual pages, and for
# Windows the note for the user. The version stands in project() and in the
# newest heading of CHANGELOG.md, with the release date: configure stops
# where the two versions disagree. Nothing here reads debian/, which belongs
# to whoever packages the release.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md heading LIMIT_COUNT 1
  REGEX "^## [^ ]+ \\([0-9-]+\\)$")
if(NOT heading MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([01][0-9])-([0-3][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: no release heading such as \"## 1.0.0 (2026-12-15)\"")
endif()
set(changelog_version ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_2})
set(month ${CMAKE_MATCH_3})
set(day ${CMAKE_MATCH_4})
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project is ${PROJECT_VERSION}, but CHANGELOG.md names ${changelog_version}: "
    "give CHANGELOG.md the heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\", the release date")
endif()
set(OSZTOK_RELEASE_DATE ${year}-${month}-${day})

# The release date's midnight, UTC, in seconds since 1970: the zip's time
# where the builder sets no SOURCE_DATE_EPOCH. The year is counted from
# 1 March, so that a leap day ends it.
string(REGEX REPLACE "^0" "" month ${month})
string(REGEX REPLACE "^0" "" day ${day})
math(EXPR year "${year} - (14 - ${month}) / 12")
math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
  + (153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1 - 719468")
math(EXPR OSZTOK_RELEASE_EPOCH "${days} * 86400")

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
