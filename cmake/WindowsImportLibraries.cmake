# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Makes at configure time an import library of the vendor DLL `dll_name`, so that the tool builds
# without any vendor file, from `calls_header`, our list of the SDK's calls
# (readers/card/usb_sdk_calls.h, readers/fingerprint/fpm_sdk_calls.h), and links it through the
# INTERFACE library `target`, whose property VENDOR_MODULE_DEFINITION then names the module
# definition (.def) file it is made from: with dlltool for mingw-w64, with lib.exe for MSVC.
# Each call is one line `MACRO(return type, name, (parameters), (arguments))`, with the ordinal
# first in a list that binds by ordinal: those entries are NONAME. On 32-bit Windows a name
# carries its stdcall decoration, @ 4 bytes an argument; on 64-bit Windows none.
function(add_windows_import_library target dll_name calls_header)
  file(STRINGS "${calls_header}" lines REGEX "^[A-Z_]+_CALL\\(")
  if(NOT lines)
    message(FATAL_ERROR "${calls_header} lists no calls")
  endif()
  set(entries)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[A-Z_]+_CALL\\(( *([0-9]+) *,)?[^,]+, *([A-Za-z_][A-Za-z0-9_]*) *, *\\([^)]*\\) *, *\\(([^)]*)\\)\\)$")
      message(FATAL_ERROR "${calls_header}: cannot read the call '${line}'")
    endif()
    set(ordinal "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(STRIP "${CMAKE_MATCH_4}" arguments)
      string(REPLACE "," ";" arguments "${arguments}")
      list(LENGTH arguments count)
      math(EXPR bytes "4 * ${count}")
      string(APPEND name "@${bytes}")
    endif()
    if(ordinal STREQUAL "")
      string(APPEND entries "  ${name}\n")
    else()
      string(APPEND entries "  ${name} @${ordinal} NONAME\n")
    endif()
  endforeach()
  file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}" "${calls_header}")
  get_filename_component(base "${dll_name}" NAME_WE)
  set(def "${PROJECT_BINARY_DIR}/def/${base}.def")
  set(text "; Written by the build from ${source}.\nLIBRARY ${dll_name}\nEXPORTS\n${entries}")
  # Written only when it changes (file(CONFIGURE) keeps a file of the same text), so that a new
  # configure relinks nothing.
  file(CONFIGURE OUTPUT "${def}" CONTENT "@text@" @ONLY)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${calls_header}")
  set_target_properties(${target} PROPERTIES VENDOR_MODULE_DEFINITION "${def}")

  # Made anew in a folder of its own at each configure, and put in place only when its bytes
  # changed: a library of the same bytes keeps its time, so a configure relinks nothing.
  set(staging "${PROJECT_BINARY_DIR}/implib/staging")
  file(MAKE_DIRECTORY "${staging}")
  if(MSVC)
    set(library "${base}.lib")
    set(machine x86)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(machine x64)
    endif()
    set(command "${CMAKE_AR}" /nologo "/def:${def}" "/out:${library}" "/machine:${machine}")
  else()
    set(library "lib${base}.a")
    # CMake finds the dlltool of the mingw-w64 toolchain beside its compiler.
    # --kill-at: the symbols keep their stdcall decoration, the names asked of the DLL do not.
    # dlltool names symbols after the output path: a bare name keeps the build folder out of the
    # executable.
    set(command "${CMAKE_DLLTOOL}" --kill-at -d "${def}" -D "${dll_name}" -l "${library}")
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${staging}"
                  RESULT_VARIABLE failed ERROR_VARIABLE message OUTPUT_VARIABLE message)
  if(failed)
    message(FATAL_ERROR "cannot make the import library of ${dll_name}: ${message}")
  endif()
  file(COPY_FILE "${staging}/${library}" "${PROJECT_BINARY_DIR}/implib/${library}" ONLY_IF_DIFFERENT)
  target_link_libraries(${target} INTERFACE "${PROJECT_BINARY_DIR}/implib/${library}")
endfunction()
