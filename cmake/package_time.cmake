# Read by cpack as it packs. It stops on a missing tool rather than make a
# lesser package, gives every file in a package one time, and lays out the
# source package's files.
#
# The time: the builder's SOURCE_DATE_EPOCH, else that of the last commit,
# else (an unpacked source package) the commit time that the source package
# carries, else the release date. So the same commit makes the same bytes,
# from git or from its source package.
set(source ${CPACK_OSZTOK_SOURCE_DIR})

# The project's own repository, not one that a source package was unpacked into.
set(in_git FALSE)
find_program(git git)
if(git)
  execute_process(COMMAND ${git} -C ${source} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  file(REAL_PATH "${source}" real_source)
  if(NOT failed AND top)
    file(REAL_PATH "${top}" top)
    if(top STREQUAL real_source)
      set(in_git TRUE)
    endif()
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
elseif(in_git)
  execute_process(COMMAND ${git} -C ${source} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
elseif(EXISTS ${source}/SOURCE_DATE_EPOCH)
  file(STRINGS ${source}/SOURCE_DATE_EPOCH epoch LIMIT_COUNT 1)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch ${CPACK_OSZTOK_RELEASE_EPOCH})
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

if(CPACK_GENERATOR STREQUAL "DEB")
  # Without these cpack would make a package with no Depends, or stop with
  # a message that does not say what to install.
  foreach(tool_package IN ITEMS dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" tool_package ${tool_package})
    list(GET tool_package 0 tool)
    list(GET tool_package 1 package)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(FATAL_ERROR "${tool} is missing: install the Debian package ${package}")
    endif()
  endforeach()
  # A package for another architecture depends on that architecture's own
  # libraries, which dpkg-shlibdeps finds only where they are installed.
  if(CPACK_OSZTOK_FOREIGN_ARCH)
    set(missing)
    foreach(library IN ITEMS libc6 libstdc++6 libgcc-s1)
      execute_process(COMMAND dpkg-query -W -f=\${Status} ${library}:${CPACK_OSZTOK_FOREIGN_ARCH}
        OUTPUT_VARIABLE status ERROR_QUIET)
      if(NOT status MATCHES " installed$")
        list(APPEND missing ${library}:${CPACK_OSZTOK_FOREIGN_ARCH})
      endif()
    endforeach()
    if(missing)
      list(JOIN missing " " missing)
      message(FATAL_ERROR "The ${CPACK_OSZTOK_FOREIGN_ARCH} package depends on the "
        "${CPACK_OSZTOK_FOREIGN_ARCH} libraries, and these are not installed: ${missing}. "
        "Install them with: dpkg --add-architecture ${CPACK_OSZTOK_FOREIGN_ARCH} && "
        "apt-get update && apt-get install ${missing}")
    endif()
  endif()
endif()

# The source package: only the source config names installed directories.
if(NOT CPACK_INSTALLED_DIRECTORIES)
  return()
endif()
if(in_git)
  execute_process(COMMAND ${git} -C ${source} -c core.quotePath=false ls-files
    OUTPUT_VARIABLE files RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git ls-files failed in ${source}")
  endif()
  string(REPLACE "\n" ";" files "${files}")
  list(APPEND files MANIFEST SOURCE_DATE_EPOCH)
elseif(EXISTS ${source}/MANIFEST)
  file(STRINGS ${source}/MANIFEST files)
else()
  message(FATAL_ERROR "${source} is neither a git checkout nor an unpacked source "
    "package with its MANIFEST: which files make the source is unknown")
endif()
list(REMOVE_ITEM files "")
list(REMOVE_DUPLICATES files)
list(SORT files)

# The files go out 0644, or 0755 where their owner may run them, and the
# folders 0755, whatever the umask.
set(tree ${CPACK_OSZTOK_BINARY_DIR}/source-tree)
file(REMOVE_RECURSE ${tree})
foreach(file IN LISTS files)
  if(file STREQUAL "MANIFEST" OR file STREQUAL "SOURCE_DATE_EPOCH")
    continue()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  file(COPY ${source}/${file} DESTINATION ${tree}/${folder} USE_SOURCE_PERMISSIONS)
endforeach()
list(JOIN files "\n" manifest)
file(WRITE ${tree}/MANIFEST "${manifest}\n")
file(WRITE ${tree}/SOURCE_DATE_EPOCH "${epoch}\n")
file(CHMOD_RECURSE ${tree} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
foreach(file IN LISTS files)
  execute_process(COMMAND test -x ${source}/${file} RESULT_VARIABLE not_executable)
  if(NOT not_executable)
    file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
set(CPACK_INSTALLED_DIRECTORIES "${tree};/")
