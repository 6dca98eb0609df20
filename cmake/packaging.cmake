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
  # Its texts read right on a UTF-8 terminal through luit, which Debian 12
  # still ships in x11-utils, and whose own package would remove that.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "luit | x11-utils (<< 7.7+6)")
  if(CMAKE_CROSSCOMPILING)
    # cpack would name the machine it runs on.
    set(debian_arch_of_aarch64 arm64)
    set(debian_arch_of_x86_64 amd64)
    set(debian_arch_of_i686 i386)
    set(debian_arch_of_s390x s390x)
    set(debian_arch_of_ppc64le ppc64el)
    set(debian_arch_of_riscv64 riscv64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_arch_of_${CMAKE_SYSTEM_PROCESSOR}})
    if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
      message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    # The Debian architecture of the libraries to depend on, checked at pack time.
    set(CPACK_OSZTOK_FOREIGN_ARCH ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  endif()
endif()

# The source package: the files that git tracks, or those that an unpacked
# source package lists, copied into a tree of their own at pack time.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "")

set(CPACK_OSZTOK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_OSZTOK_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_OSZTOK_RELEASE_EPOCH ${OSZTOK_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)

include(CPack)
