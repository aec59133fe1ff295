# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Each part may include its own headers and those of what it links, and no other header of the
# project. A target declares its headers as a file set (`FILE_SET HEADERS`, PUBLIC or INTERFACE for
# the ones its users may include, PRIVATE for its own); what a target may include then follows
# from the links CMake already has, the way include directories propagate: its own headers, and
# for each target it links, that target's interface headers and those of what it links publicly.
# Every target's build checks the #include lines of its sources and of the project headers they
# reach (cmake/check-includes.cmake): an include against the links fails the build at its file
# and line.

# The target a link entry names, or "" for anything else (a library file, a linker flag, an
# entry that does not pass usage requirements on).
function(_include_boundaries_link_target entry result)
  set(${result} "" PARENT_SCOPE)
  if(entry MATCHES "^\\$<LINK_ONLY:" OR entry MATCHES "^::@" OR NOT TARGET "${entry}")
    return()
  endif()
  get_target_property(aliased "${entry}" ALIASED_TARGET)
  if(aliased)
    set(entry "${aliased}")
  endif()
  get_target_property(imported "${entry}" IMPORTED)
  if(NOT imported)
    set(${result} "${entry}" PARENT_SCOPE)
  endif()
endfunction()

# The files of the header sets `sets` of `target`, as absolute paths.
function(_include_boundaries_files target sets result)
  get_target_property(sets_names "${target}" ${sets})
  get_target_property(folder "${target}" SOURCE_DIR)
  set(files)
  foreach(set_name IN LISTS sets_names)
    get_target_property(set_files "${target}" HEADER_SET_${set_name})
    foreach(file IN LISTS set_files)
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${folder}")
      list(APPEND files "${file}")
    endforeach()
  endforeach()
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# What a user of `target` may include: its interface headers and, through its public links,
# those of what it links. Kept once worked out.
function(_include_boundaries_interface target result)
  get_property(known GLOBAL PROPERTY _include_boundaries_interface_${target} SET)
  if(NOT known)
    _include_boundaries_files("${target}" INTERFACE_HEADER_SETS headers)
    _include_boundaries_linked("${target}" INTERFACE_LINK_LIBRARIES linked_headers)
    list(APPEND headers ${linked_headers})
    list(REMOVE_DUPLICATES headers)
    set_property(GLOBAL PROPERTY _include_boundaries_interface_${target} "${headers}")
  endif()
  get_property(headers GLOBAL PROPERTY _include_boundaries_interface_${target})
  set(${result} "${headers}" PARENT_SCOPE)
endfunction()

# The interface headers of every target that the links `property` of `target` name.
function(_include_boundaries_linked target property result)
  get_target_property(links "${target}" ${property})
  set(headers)
  foreach(entry IN LISTS links)
    _include_boundaries_link_target("${entry}" linked)
    if(linked)
      _include_boundaries_interface("${linked}" linked_headers)
      list(APPEND headers ${linked_headers})
    endif()
  endforeach()
  set(${result} "${headers}" PARENT_SCOPE)
endfunction()

function(_include_boundaries_targets folder result)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _include_boundaries_targets("${subfolder}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} "${targets}" PARENT_SCOPE)
endfunction()

# Gives every target of the project with C or C++ sources the check of its includes, run before
# it compiles. Called once, after all targets are defined.
function(check_include_boundaries)
  set(rules_folder "${PROJECT_BINARY_DIR}/include_boundaries")
  set(checker "${PROJECT_SOURCE_DIR}/cmake/check-includes.cmake")
  _include_boundaries_targets("${PROJECT_SOURCE_DIR}" targets)

  # Which target declares each header, for the messages; any header edit checks again.
  set(owners)
  set(all_headers)
  foreach(target IN LISTS targets)
    get_target_property(type "${target}" TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    _include_boundaries_files("${target}" HEADER_SETS own)
    _include_boundaries_files("${target}" INTERFACE_HEADER_SETS interface)
    foreach(header IN LISTS own interface)
      list(APPEND owners "${header}=${target}")
      list(APPEND all_headers "${header}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES owners)
  list(REMOVE_DUPLICATES all_headers)

  foreach(target IN LISTS targets)
    get_target_property(type "${target}" TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(folder "${target}" SOURCE_DIR)
    get_target_property(listed "${target}" SOURCES)
    set(sources)
    foreach(source IN LISTS listed)
      if(source MATCHES "\\.(c|cc|cpp|h|hpp)$" AND NOT source MATCHES "\\$<")
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${folder}")
        list(APPEND sources "${source}")
      endif()
    endforeach()
    if(NOT sources)
      continue()
    endif()

    _include_boundaries_files("${target}" HEADER_SETS allowed)
    _include_boundaries_linked("${target}" LINK_LIBRARIES linked_headers)
    list(APPEND allowed ${linked_headers})
    list(REMOVE_DUPLICATES allowed)

    set(rules "${rules_folder}/${target}.cmake")
    file(CONFIGURE OUTPUT "${rules}" CONTENT [[
set(target "@target@")
set(root "@PROJECT_SOURCE_DIR@")
set(generated "@PROJECT_BINARY_DIR@")
set(sources "@sources@")
set(allowed "@allowed@")
set(headers "@all_headers@")
set(owners "@owners@")
]] @ONLY)
    set(stamp "${rules_folder}/${target}.checked")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -D "rules=${rules}" -D "stamp=${stamp}" -P "${checker}"
      DEPENDS "${checker}" "${rules}" ${sources} ${all_headers}
      COMMENT "Checking the includes of ${target}"
      VERBATIM)
    add_custom_target(check_includes_${target} DEPENDS "${stamp}")
    add_dependencies(${target} check_includes_${target})
  endforeach()
endfunction()
