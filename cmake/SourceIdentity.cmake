# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# What identifies the sources being built: their version, their commit and its date
# (SOURCE_DATE_EPOCH). A source archive carries commit and date in `source-identity.txt`; a git
# checkout gives them through git. A checkout with uncommitted changes marks its commit
# "-modified", so that such a build never passes for the commit itself. Any other copy of the
# tree (an archive of a forge, a checkout without git installed) has the commit "unknown" and
# no date: it builds, with a warning, and scripts/release.sh refuses it.
#
# The one reader of these, for the build and the scripts alike: include(SourceIdentity), after
# project(), sets ENROLMENT_READER_COMMIT; `cmake -P cmake/SourceIdentity.cmake` prints a line
# `name=value` for each variable that scripts/lib/source-identity.sh sets.

function(_source_identity)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH root)
  set(commit "")
  set(epoch "")
  set(why "")
  set(identity_file "${root}/source-identity.txt")
  if(EXISTS "${identity_file}")
    file(STRINGS "${identity_file}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^commit=(.+)$")
        set(commit "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^source_date_epoch=([0-9]+)$")
        set(epoch "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(commit STREQUAL "" OR epoch STREQUAL "")
      set(why "${identity_file} names no commit and date")
    endif()
  elseif(NOT EXISTS "${root}/.git")
    # A test for the folder's own metadata: a copy of the tree inside another checkout is not
    # that checkout's commit.
    set(why "neither ${identity_file} nor git metadata (${root}/.git)")
  else()
    find_program(GIT_EXECUTABLE git)
    if(NOT GIT_EXECUTABLE)
      set(why "${root} is a git checkout, but git is not installed")
    else()
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" log -1 --format=%H%n%ct
                      OUTPUT_VARIABLE head ERROR_VARIABLE error RESULT_VARIABLE result)
      if(result EQUAL 0 AND head MATCHES "^([0-9a-f]+)\n([0-9]+)")
        set(commit "${CMAKE_MATCH_1}")
        set(epoch "${CMAKE_MATCH_2}")
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" status --porcelain --untracked-files=no
                        OUTPUT_VARIABLE changes ERROR_QUIET)
        if(NOT changes STREQUAL "")
          string(APPEND commit "-modified")
        endif()
      else()
        string(REGEX REPLACE "[\r\n]+" " " error "${error}")
        string(STRIP "${error}" error)
        set(why "git cannot read the commit of ${root}: ${error}")
      endif()
    endif()
  endif()
  if(NOT why STREQUAL "")
    set(commit "unknown")
    set(epoch "")
  endif()

  if(CMAKE_SCRIPT_MODE_FILE)
    # The version as project() in the top CMakeLists.txt declares it.
    file(STRINGS "${root}/CMakeLists.txt" project REGEX "^project\\(enrolment-reader VERSION ")
    if(NOT project MATCHES "VERSION ([0-9.]+)")
      message(FATAL_ERROR "No project version in ${root}/CMakeLists.txt")
    endif()
    string(JOIN "\n" lines "source_version=${CMAKE_MATCH_1}" "source_commit=${commit}"
                "source_date_epoch=${epoch}" "source_unknown_because=${why}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${lines}")
    return()
  endif()
  set(ENROLMENT_READER_COMMIT "${commit}" PARENT_SCOPE)
  if(commit STREQUAL "unknown")
    message(WARNING "Source identity unknown: ${why}. This build names its commit \"unknown\" "
                    "(the Windows version resource's Commit too); scripts/release.sh refuses such a tree.")
  else()
    message(STATUS "Sources: commit ${commit}, date ${epoch}")
  endif()
  if(EXISTS "${identity_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${identity_file}")
  endif()
endfunction()

_source_identity()
