# What a release carries besides the program: the manual pages, the licence
# and the changelog, each made from the project's own files. CHANGELOG.md is
# the one record of releases: its newest heading must name this version, and
# its date is the release date.

set(OSZTOK_MAINTAINER "osztok maintainers <maintainers@users.noreply.c-seed-809c62a9.example>"
  CACHE STRING "Maintainer named in the packages")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)

# Days from 1970-01-01 to a date of the Gregorian calendar, a year from 1970 on.
function(osztok_days out year month day)
  set(y ${year})
  if(month LESS_EQUAL 2)  # the year counted from March
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR shifted "(${month} + 9) % 12")  # March is 0
  math(EXPR yoe "${y} % 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR days "${y} / 400 * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The date as the Debian changelog writes it: "Tue, 15 Dec 2026 00:00:00 +0000".
function(osztok_rfc2822 out year month day)
  osztok_days(days ${year} ${month} ${day})
  math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  math(EXPR m "${month} - 1")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} wd)
  list(GET months ${m} mon)
  set(${out} "${wd}, ${day} ${mon} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# CHANGELOG.md into the Debian changelog: each "## VERSION (YYYY-MM-DD)"
# heading opens an entry, each "- " item becomes "  * ", lines kept as wrapped.
set(heading "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(changelog "")
set(trailer "")
set(OSZTOK_RELEASE_DATE "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "${heading}")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "1${CMAKE_MATCH_3} - 100")
    math(EXPR day "1${CMAKE_MATCH_4} - 100")
    if(NOT OSZTOK_RELEASE_DATE)
      if(NOT version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "CHANGELOG.md: the newest release is ${version}, the project is ${PROJECT_VERSION}")
      endif()
      set(OSZTOK_RELEASE_DATE "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
      osztok_days(release_days ${year} ${month} ${day})
      math(EXPR OSZTOK_RELEASE_EPOCH "${release_days} * 86400")
    endif()
    osztok_rfc2822(date ${year} ${month} ${day})
    string(APPEND changelog "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${OSZTOK_MAINTAINER}  ${date}\n\n")
  elseif(trailer AND line MATCHES "^- (.*)")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(trailer AND line MATCHES "^  (.*)")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT OSZTOK_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md: no release heading such as \"## 1.0.0 (2026-12-15)\"")
endif()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}${trailer}")

# The licence in Debian's machine-readable copyright format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms "${terms}")
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

set(release_dir ${PROJECT_BINARY_DIR}/release)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.1.in ${release_dir}/man/man1/osztok.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/man/osztok.hu.1.in ${release_dir}/man/hu/man1/osztok.1 @ONLY)

if(WIN32)
  # Notepad's line ends, for the user who unpacks the zip.
  configure_file(${PROJECT_SOURCE_DIR}/windows/OLVASSEL.txt.in ${release_dir}/OLVASSEL.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES LICENSE ${release_dir}/OLVASSEL.txt DESTINATION .)
  return()
endif()

# Rewritten only when changed, so that a new configure compresses nothing anew.
foreach(file IN ITEMS copyright changelog)
  file(WRITE ${release_dir}/${file}.new "${${file}}")
  configure_file(${release_dir}/${file}.new ${release_dir}/${file} COPYONLY)
endforeach()

# Compressed as Debian wants them: best compression, no name or time inside.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(file IN ITEMS changelog man/man1/osztok.1 man/hu/man1/osztok.1)
  add_custom_command(OUTPUT ${release_dir}/${file}.gz
    COMMAND ${GZIP} -9nkf ${release_dir}/${file}
    DEPENDS ${release_dir}/${file} VERBATIM)
  list(APPEND compressed ${release_dir}/${file}.gz)
endforeach()
add_custom_target(release_files ALL DEPENDS ${compressed})

install(FILES ${release_dir}/copyright ${release_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${release_dir}/man/man1/osztok.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${release_dir}/man/hu/man1/osztok.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/hu/man1)
