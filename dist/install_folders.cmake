# Run by `cmake --install` before anything is installed: adds to the record
# (TINCTRA_FOLDER_RECORD) each folder of the install tree that does not exist yet, and
# each missing folder above it up to the prefix, so that the uninstall script
# (uninstall.cmake.in) removes the folders an install made and no other.
# Paths without DESTDIR, as CMake's install_manifest.txt has them.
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
    list(APPEND made "${path}")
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
