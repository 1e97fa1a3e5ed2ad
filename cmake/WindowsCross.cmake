# Cross-builds the tree for 64-bit Windows on Debian: the MinGW-w64 compilers with posix
# threads (std::thread) and the Qt, FFmpeg and OpenSSL that scripts/windows/toolchain.sh builds.
# Its prefix folder comes from -DVARNIO_WIN_PREFIX=... or the environment variable of that name
# (scripts/windows/build.sh passes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNIO_WIN_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${VARNIO_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${VARNIO_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${VARNIO_WIN_TRIPLET}-windres)

if(NOT VARNIO_WIN_PREFIX)
  set(VARNIO_WIN_PREFIX "$ENV{VARNIO_WIN_PREFIX}")
endif()
if(NOT VARNIO_WIN_PREFIX OR NOT EXISTS "${VARNIO_WIN_PREFIX}/qt/lib/cmake/Qt5")
  message(FATAL_ERROR "No Windows tool chain at '${VARNIO_WIN_PREFIX}': run scripts/windows/toolchain.sh")
endif()
# Kept for try_compile and for the configure step run again by the build.
set(VARNIO_WIN_PREFIX "${VARNIO_WIN_PREFIX}" CACHE PATH "Prefix of the Windows tool chain")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNIO_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${VARNIO_WIN_PREFIX}" "${VARNIO_WIN_PREFIX}/qt" /usr/${VARNIO_WIN_TRIPLET})
set(CMAKE_PREFIX_PATH "${VARNIO_WIN_PREFIX}/qt")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Windows Qt has no translation tools: the host's lrelease makes the same catalogues.
set(Qt5LinguistTools_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools CACHE PATH "")

# FFmpeg's pkg-config files, and only those.
set(ENV{PKG_CONFIG_LIBDIR} "${VARNIO_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# ctest runs the Windows test programs under Wine (scripts/windows/test.sh prepares it).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh")
