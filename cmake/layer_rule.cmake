# The layer rule for includes: only platform/x11 includes X. The X headers sit on the
# default include path, so linking alone cannot stop another folder from including
# them; this scan does. It refuses an include of the X, xcb, Xft, Xrender, fontconfig or
# FreeType headers, and of x11's own X-facing headers (x11_connection.h, x11_internal.h,
# x11_io.h, x11_property.h, x11_reply.h, x11_selection.h, x11_window.h), in the program
# (app/, probe/, about/, the resources in res/) and in every folder of platform/ but x11/.
#
# Included by platform/CMakeLists.txt, it scans at configure time and again at build
# time whenever a scanned file changes (the target tinctra_layer_rule, which the
# windowing library waits for). Run as a script it scans once:
#   cmake -DTINCTRA_TOP=<source dir> -P cmake/layer_rule.cmake

set(TINCTRA_LAYER_RULE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The files under the rule, as absolute paths.
function(tinctra_layer_rule_files top out)
  file(GLOB_RECURSE files
    ${top}/app/*.cpp ${top}/app/*.h ${top}/probe/*.cpp ${top}/probe/*.h
    ${top}/about/*.cpp ${top}/about/*.h ${top}/res/*.h ${top}/res/*.rc ${top}/platform/*.cpp
    ${top}/platform/*.h)
  list(FILTER files EXCLUDE REGEX "^${top}/platform/x11/")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tinctra_check_no_x_includes top)
  tinctra_layer_rule_files(${top} files)
  set(x_header
      "(X11/|xcb/|Xft|Xrender|fontconfig/|ft2build|freetype|platform/x11/x11_(connection|internal|io|property|reply|selection|window)\\.h)")
  set(faults "")
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${x_header}")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${top} ${f})
      string(APPEND faults "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Only platform/x11 includes X headers; these files include them:${faults}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  tinctra_check_no_x_includes(${TINCTRA_TOP})
  if(TINCTRA_STAMP)
    file(TOUCH ${TINCTRA_STAMP})
  endif()
  return()
endif()

# At build time: again whenever one of the files changes (a new file re-runs the
# configure through the glob's CONFIGURE_DEPENDS).
function(tinctra_add_layer_rule_target top)
  file(GLOB_RECURSE watched CONFIGURE_DEPENDS
    ${top}/app/*.cpp ${top}/app/*.h ${top}/probe/*.cpp ${top}/probe/*.h
    ${top}/about/*.cpp ${top}/about/*.h ${top}/res/*.h ${top}/res/*.rc ${top}/platform/*.cpp
    ${top}/platform/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer_rule.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTINCTRA_TOP=${top} -DTINCTRA_STAMP=${stamp}
            -P ${TINCTRA_LAYER_RULE_SCRIPT}
    DEPENDS ${watched} ${TINCTRA_LAYER_RULE_SCRIPT}
    COMMENT "Checking that only platform/x11 includes X"
    VERBATIM)
  add_custom_target(tinctra_layer_rule ALL DEPENDS ${stamp})
endfunction()
