# Every target sees its own headers and those of the targets it links, and nothing else of the
# project: the headers it names are linked into an include root of the build tree that belongs
# to it alone, at their path from the repository root, so includes stay written from the root
# while an include of a part the target does not link fails to compile.

# target_header_root(<target> <PUBLIC|PRIVATE|INTERFACE> <header>...)
#   Headers are given relative to the current source folder; one call per target and visibility.
function(target_header_root target visibility)
  string(TOLOWER "${visibility}" scope)
  set(root "${PROJECT_BINARY_DIR}/include/${target}-${scope}")
  # A header taken off the list must disappear from the root too.
  file(REMOVE_RECURSE "${root}")
  foreach(header IN LISTS ARGN)
    get_filename_component(source "${header}" ABSOLUTE)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
    get_filename_component(folder "${root}/${relative}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(CREATE_LINK "${source}" "${root}/${relative}" SYMBOLIC COPY_ON_ERROR)
    if(NOT IS_SYMLINK "${root}/${relative}")
      # A copy (hosts without symbolic links) is refreshed by configuring again.
      set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    endif()
  endforeach()
  target_include_directories(${target} ${visibility} "$<BUILD_INTERFACE:${root}>")
endfunction()
