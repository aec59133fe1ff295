# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Each part may include its own headers and those of what it links, and no other header of the
# project: ARCHITECTURE.md ("Targets") says how a target declares them; what it may include then
# follows from the links CMake already has, the way include directories propagate. Every target's
# build checks the #include lines of its sources and of the project headers they reach
# (cmake/check-includes.cmake).

# The files of the header sets `sets` of `target` (HEADER_SETS: its own; INTERFACE_HEADER_SETS:
# its users') and what a user of each target its links `links` name may include: that target's
# interface headers and, through its public links, those of what it links.
function(_include_boundaries_visible target sets links result)
  get_target_property(set_names "${target}" ${sets})
  set(headers)
  foreach(set_name IN LISTS set_names)
    get_target_property(files "${target}" HEADER_SET_${set_name})
    list(APPEND headers ${files})
  endforeach()
  get_target_property(entries "${target}" ${links})
  foreach(entry IN LISTS entries)
    # Only the project's own targets: not a library file, a linker flag or an entry that does not
    # pass usage requirements on ($<LINK_ONLY:...>, ::@ scope markers), nor an imported target.
    if(NOT TARGET "${entry}")
      continue()
    endif()
    get_target_property(imported "${entry}" IMPORTED)
    if(NOT imported)
      _include_boundaries_visible("${entry}" INTERFACE_HEADER_SETS INTERFACE_LINK_LIBRARIES more)
      list(APPEND headers ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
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

  # Every declared header, and in `owners` at the same place the first target that declares it,
  # for the messages; any header edit checks again.
  set(all_headers)
  set(owners)
  foreach(target IN LISTS targets)
    get_target_property(own "${target}" HEADER_SETS)
    get_target_property(interface "${target}" INTERFACE_HEADER_SETS)
    foreach(set_name IN LISTS own interface)
      get_target_property(files "${target}" HEADER_SET_${set_name})
      foreach(header IN LISTS files)
        if(NOT header IN_LIST all_headers)
          list(APPEND all_headers "${header}")
          list(APPEND owners "${target}")
        endif()
      endforeach()
    endforeach()
  endforeach()

  foreach(target IN LISTS targets)
    get_target_property(type "${target}" TYPE)
    if(type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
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

    _include_boundaries_visible("${target}" HEADER_SETS LINK_LIBRARIES allowed)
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
