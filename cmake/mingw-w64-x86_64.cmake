# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64). The -posix
# variants carry the complete C++ thread support of the standard library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(G513_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${G513_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${G513_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${G513_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${G513_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
