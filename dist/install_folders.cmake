# Run by `cmake --install` before anything is installed: adds to the record
# (TINCTRA_FOLDER_RECORD) each folder of the install tree that does not exist yet, and
# each missing folder above it up to the prefix, so that the uninstall script
# (uninstall.cmake.in) removes the folders an install made and no other.
# Each is recorded as it was made, DESTDIR included: a staged install's record names
# folders of its staging tree, never the system's own folders of the same names.
set(root "${CMAKE_INSTALL_PREFIX}")
set(made)
if(EXISTS "${TINCTRA_FOLDER_RECORD}")
  file(STRINGS "${TINCTRA_FOLDER_RECORD}" made)
endif()
foreach(folder ${TINCTRA_FOLDERS})
  if(IS_ABSOLUTE "${folder}")
    set(path "${folder}")
  else()
    set(path "${root}/${folder}")
  endif()
  while(NOT EXISTS "$ENV{DESTDIR}${path}")
    list(APPEND made "$ENV{DESTDIR}${path}")
    if(path STREQUAL root)
      break()
    endif()
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
if(made)
  list(REMOVE_DUPLICATES made)
  string(REPLACE ";" "\n" made "${made}")
  file(WRITE "${TINCTRA_FOLDER_RECORD}" "${made}\n")
endif()
