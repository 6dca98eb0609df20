# Packages: a .deb where the build is for Linux, a .zip where it is for Windows.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "osztok maintainers")
set(CPACK_PACKAGE_CONTACT ${OSZTOK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION [[
An interactive console program: it asks for a positive whole number,
writes its proper divisors (2 up to half the number) and how many there
are, and asks whether to run again. Its texts are ISO 8859-2 bytes.]])
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Its texts read right on a UTF-8 terminal through luit.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS luit)
endif()

# The source package holds the tracked files: none of the build folders (one
# holds a Wine prefix), the repository or the bytecode that the tests leave.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
# Regular expressions, written out again into the config, so escaped twice.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git(/|$)" "/build[^/]*/" "/__pycache__/")

set(CPACK_OSZTOK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_OSZTOK_RELEASE_EPOCH ${OSZTOK_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)

include(CPack)
