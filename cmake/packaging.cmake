# The source tarball, from git; the Windows zip and the static Linux
# tarballs, made by cpack. The Debian packages are made by debian/, with
# Debian's own tools.

# git archive gives the commit's time and, with a fixed umask, fixed modes:
# the same bytes from any clone. It packs the commit that the version names
# (cmake/version.cmake), not the work tree, and adds VERSION, which says
# what the tarball is to a build of it. The build folder's dist/VERSION
# also tells a packager what the build's files say (debian/rules reads it).
set(tarball ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${OSZTOK_VERSION}.tar.gz)
file(WRITE ${PROJECT_BINARY_DIR}/dist/VERSION "${OSZTOK_VERSION}\n")
if(OSZTOK_COMMIT)
  add_custom_target(dist
    COMMAND ${OSZTOK_GIT} -C ${PROJECT_SOURCE_DIR} -c tar.umask=0022 archive --format=tar.gz
      --prefix=${PROJECT_NAME}-${OSZTOK_VERSION}/ --add-file=${PROJECT_BINARY_DIR}/dist/VERSION
      -o ${tarball} ${OSZTOK_COMMIT}
    COMMENT "Packing ${OSZTOK_COMMIT}, not the work tree, into ${tarball}" VERBATIM)
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "dist packs a commit: it needs a git checkout, and git (the Debian package git)"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()

if(NOT WIN32 AND NOT OSZTOK_STATIC)
  return()
endif()
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${OSZTOK_VERSION})
set(CPACK_PACKAGE_VENDOR "osztok maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # The files at the zip's root: Explorer's "Extract All" puts them in a
  # folder named for the zip already, which OLVASSEL.txt names.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # One folder, named as the tarball is, as tar users expect.
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
# Every file carries the release time, unless the builder sets one.
set(CPACK_OSZTOK_RELEASE_EPOCH ${OSZTOK_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)
include(CPack)
