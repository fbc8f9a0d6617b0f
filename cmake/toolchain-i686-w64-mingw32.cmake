# CMake toolchain for the 32-bit Windows build: Debian's mingw-w64 cross compilers for
# i686-w64-mingw32. Configure with -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# (scripts/build-windows.sh does), which selects TINCTRA_PLATFORM=win32.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TINCTRA_CROSS_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TINCTRA_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TINCTRA_CROSS_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TINCTRA_CROSS_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TINCTRA_CROSS_PREFIX})

# Programs (windres, the host's icongen) come from the build machine; libraries and
# headers only from the cross tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
