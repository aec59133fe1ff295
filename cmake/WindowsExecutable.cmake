# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Windows-only settings of the tool's executable: the application manifest (UTF-8 active code
# page) and, with mingw-w64, a static C++ runtime so that only Windows' own DLLs and the two
# vendor DLLs are needed beside it.

function(configure_windows_executable target)
  if(NOT WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/enrolment-reader.rc")
  set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/enrolment-reader.rc" APPEND PROPERTY
               OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/enrolment-reader.manifest")
  if(MINGW)
    # Address space layout randomisation (high entropy on 64-bit) and no executable data pages.
    target_link_options(${target} PRIVATE -static LINKER:--dynamicbase LINKER:--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      target_link_options(${target} PRIVATE LINKER:--high-entropy-va)
    endif()
  elseif(MSVC)
    # The manifest comes from the resource script, not from the linker.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  endif()
endfunction()
