# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks the #include lines of one target's sources and of every project header they reach
# against the headers the target may include (cmake/IncludeBoundaries.cmake), and touches
# `stamp` when none is against them.
# Usage: cmake -D rules=<target>.cmake -D stamp=<file> -P check-includes.cmake
cmake_minimum_required(VERSION 3.25)
include("${rules}")

# The project file an include names, or "": a quoted name as the compiler finds it (beside the
# including file, then from the repository root); a bracketed one only when it is a declared
# header. Files the build generates are not the project's.
function(project_file name quoted including result)
  set(${result} "" PARENT_SCOPE)
  get_filename_component(folder "${including}" DIRECTORY)
  set(candidates "${root}/${name}")
  if(quoted)
    set(candidates "${folder}/${name}" "${root}/${name}")
  endif()
  foreach(candidate IN LISTS candidates)
    get_filename_component(candidate "${candidate}" ABSOLUTE)
    if(candidate IN_LIST headers)
      set(${result} "${candidate}" PARENT_SCOPE)
      return()
    elseif(quoted AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      cmake_path(IS_PREFIX generated "${candidate}" in_build)
      if(NOT in_build)
        set(${result} "${candidate}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
endfunction()

set(pending ${sources})
set(seen ${sources})
set(failures 0)
while(pending)
  list(POP_FRONT pending file)
  file(READ "${file}" text)
  # One list element a line: the characters that would split or join elements go first.
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    string(COMPARE EQUAL "${CMAKE_MATCH_1}" "\"" quoted)
    project_file("${CMAKE_MATCH_2}" ${quoted} "${file}" header)
    if(header STREQUAL "")
      continue()
    endif()
    if(NOT header IN_LIST allowed)
      list(FIND headers "${header}" declared)
      set(why ", which is declared by no target")
      if(declared GREATER_EQUAL 0)
        list(GET owners ${declared} owner)
        set(why ", a header of ${owner}, which it does not link")
      endif()
      file(RELATIVE_PATH shown "${root}" "${header}")
      message(NOTICE "${file}:${number}: error: ${target} may not include \"${shown}\"${why}")
      math(EXPR failures "${failures} + 1")
    elseif(NOT header IN_LIST seen)
      list(APPEND seen "${header}")
      list(APPEND pending "${header}")
    endif()
  endforeach()
endwhile()

if(failures GREATER 0)
  file(REMOVE "${stamp}")
  message(FATAL_ERROR "${failures} include(s) of ${target} against its links")
endif()
file(TOUCH "${stamp}")
