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
# The one reader of these, for the build and the scripts alike:
#   include(SourceIdentity)          after project(): sets ENROLMENT_READER_COMMIT and
#                                    ENROLMENT_READER_SOURCE_DATE_EPOCH
#   cmake -P cmake/SourceIdentity.cmake
#                                    prints version=, commit= and source_date_epoch= lines, and
#                                    unknown_because= when the commit is unknown

get_filename_component(_identity_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Sets COMMIT_VAR and EPOCH_VAR for the tree at ROOT; when they cannot be told, "unknown", an
# empty date and in WHY_VAR the reason.
function(read_source_identity root commit_var epoch_var why_var)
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
  set(${commit_var} "${commit}" PARENT_SCOPE)
  set(${epoch_var} "${epoch}" PARENT_SCOPE)
  set(${why_var} "${why}" PARENT_SCOPE)
endfunction()

read_source_identity("${_identity_root}" _identity_commit _identity_epoch _identity_why)

if(CMAKE_SCRIPT_MODE_FILE)
  # The version as project() in the top CMakeLists.txt declares it.
  file(STRINGS "${_identity_root}/CMakeLists.txt" _identity_project REGEX "^project\\(enrolment-reader VERSION ")
  if(NOT _identity_project MATCHES "VERSION ([0-9.]+)")
    message(FATAL_ERROR "No project version in ${_identity_root}/CMakeLists.txt")
  endif()
  set(_identity_lines "version=${CMAKE_MATCH_1}" "commit=${_identity_commit}" "source_date_epoch=${_identity_epoch}")
  if(NOT _identity_why STREQUAL "")
    list(APPEND _identity_lines "unknown_because=${_identity_why}")
  endif()
  foreach(_line IN LISTS _identity_lines)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${_line}")
  endforeach()
  return()
endif()

set(ENROLMENT_READER_COMMIT "${_identity_commit}")
set(ENROLMENT_READER_SOURCE_DATE_EPOCH "${_identity_epoch}")
if(ENROLMENT_READER_COMMIT STREQUAL "unknown")
  message(WARNING "Source identity unknown: ${_identity_why}. This build names its commit \"unknown\" "
                  "(the Windows version resource's Commit too); scripts/release.sh refuses such a tree.")
else()
  message(STATUS "Sources: commit ${ENROLMENT_READER_COMMIT}, date ${ENROLMENT_READER_SOURCE_DATE_EPOCH}")
endif()
if(EXISTS "${_identity_root}/source-identity.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_identity_root}/source-identity.txt")
endif()
unset(_identity_root)
unset(_identity_commit)
unset(_identity_epoch)
unset(_identity_why)
