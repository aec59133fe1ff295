# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Shared part of the mingw-w64 toolchain files. The including file sets MINGW_TRIPLE, whose first
# part is the processor. CMake reads a toolchain file several times (once per try_compile too),
# so everything here must be safe to repeat.

set(CMAKE_SYSTEM_NAME Windows)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${MINGW_TRIPLE}")

# The -posix compilers have std::thread and std::mutex; the unsuffixed names follow whichever
# thread model the alternatives system currently points at.
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the mingw sysroot and from the prefixes the caller
# names (the static dependencies built by scripts/build-deps.sh). Those prefixes are
# added as roots: in ONLY mode a prefix that is not itself a root would be searched beneath
# /usr/${MINGW_TRIPLE} instead. Programs are host programs.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
string(REPLACE ":" ";" _mingw_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
list(APPEND CMAKE_FIND_ROOT_PATH ${_mingw_env_prefixes})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
unset(_mingw_env_prefixes)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
