# Read by cpack as it packs: the files' time, which cpack takes from
# SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_OSZTOK_RELEASE_EPOCH})
endif()
