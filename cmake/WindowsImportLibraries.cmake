# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Import libraries for the vendor DLLs, made at configure time from module definition files that
# the build writes from our own lists of the SDKs' calls, so the tool builds without any vendor
# file.

# Writes the module definition (.def) file of `dll_name` from `calls_header`, an SDK's list of
# calls (readers/card/usb_sdk_calls.h, readers/fingerprint/fpm_sdk_calls.h), and sets <out_var>
# to its path. Each call is one line `MACRO(return type, name, (parameters), (arguments))`, with
# the ordinal first in a list that binds by ordinal: those entries are NONAME. On 32-bit Windows
# a name carries its stdcall decoration, @ 4 bytes an argument; on 64-bit Windows none.
function(vendor_module_definition out_var dll_name calls_header)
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
    set(arguments "${CMAKE_MATCH_4}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(count 0)
      if(arguments MATCHES "[^ ]")
        string(REGEX MATCHALL "," commas "${arguments}")
        list(LENGTH commas count)
        math(EXPR count "${count} + 1")
      endif()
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
  # Written only when it changes, so that a new configure relinks nothing.
  set(written "")
  if(EXISTS "${def}")
    file(READ "${def}" written)
  endif()
  if(NOT written STREQUAL text)
    file(WRITE "${def}" "${text}")
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${calls_header}")
  set(${out_var} "${def}" PARENT_SCOPE)
endfunction()

# Sets CMAKE_DLLTOOL to the dlltool beside the mingw-w64 compiler.
macro(find_mingw_dlltool)
  if(NOT CMAKE_DLLTOOL)
    string(REGEX REPLACE "-g\\+\\+(-posix)?$" "-dlltool" dlltool_name "${CMAKE_CXX_COMPILER}")
    find_program(CMAKE_DLLTOOL NAMES "${dlltool_name}" dlltool REQUIRED)
  endif()
endmacro()

# Makes an import library of `dll_name` from the SDK's list of calls `calls_header` and links it
# through the INTERFACE library `target`, whose property VENDOR_MODULE_DEFINITION then names the
# .def file: with dlltool for mingw-w64, with lib.exe for MSVC.
function(add_windows_import_library target dll_name calls_header)
  vendor_module_definition(def "${dll_name}" "${calls_header}")
  set_target_properties(${target} PROPERTIES VENDOR_MODULE_DEFINITION "${def}")
  get_filename_component(base "${dll_name}" NAME_WE)
  # Made anew in a folder of its own at each configure, and put in place only when its bytes
  # changed: a library of the same bytes keeps its time, so a configure relinks nothing.
  set(staging "${PROJECT_BINARY_DIR}/implib/staging")
  file(MAKE_DIRECTORY "${staging}")
  if(MSVC)
    set(import_library "${PROJECT_BINARY_DIR}/implib/${base}.lib")
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(machine x64)
    else()
      set(machine x86)
    endif()
    set(command "${CMAKE_AR}" /nologo "/def:${def}" "/out:${base}.lib" "/machine:${machine}")
  else()
    find_mingw_dlltool()
    set(import_library "${PROJECT_BINARY_DIR}/implib/lib${base}.a")
    # --kill-at: the symbols keep their stdcall decoration, the names asked of the DLL do not.
    # dlltool names symbols after the output path: a bare name keeps the build folder out of the
    # executable.
    set(command "${CMAKE_DLLTOOL}" --kill-at -d "${def}" -D "${dll_name}" -l "lib${base}.a")
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${staging}"
                  RESULT_VARIABLE failed ERROR_VARIABLE message OUTPUT_VARIABLE message)
  if(failed)
    message(FATAL_ERROR "cannot make the import library of ${dll_name}: ${message}")
  endif()
  get_filename_component(made "${import_library}" NAME)
  file(COPY_FILE "${staging}/${made}" "${import_library}" ONLY_IF_DIFFERENT)
  target_link_libraries(${target} INTERFACE "${import_library}")
endfunction()
