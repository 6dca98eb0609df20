# Packages: a .deb where the build is for Linux, a .zip where it is for Windows.
set(OSZTOK_MAINTAINER "osztok maintainers <maintainers@users.noreply.c-seed-809c62a9.example>"
  CACHE STRING "Maintainer named in the packages")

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
endif()

include(CPack)
