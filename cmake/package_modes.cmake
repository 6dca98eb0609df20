# Run by cpack on the staged files before it packs them, and on the packages
# after, so that a package is the same bytes whatever the umask of its build:
# folders 0755; files keep the modes that the install rules give them.
set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
  foreach(path IN LISTS staged)
    if(IS_DIRECTORY ${path})
      file(CHMOD ${path} PERMISSIONS ${folder_mode})
    endif()
  endforeach()
  return()
endif()

# A .deb is an ar archive whose member headers carry the modes of the files
# that cpack wrote there: each becomes 100644, as dpkg-deb writes it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(mode_file ${package}.mode)
  file(WRITE ${mode_file} "100644  ")
  file(SIZE ${package} end)
  set(at 8)  # past "!<arch>\n"
  while(at LESS end)
    file(READ ${package} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE ${mode_file} COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE ${mode_file})
endforeach()
