# Import libraries for the vendor DLLs, made at configure time from our own .def files, so the
# tool builds without any vendor file.

# The .def file as the target needs it: as written (stdcall-decorated) on 32-bit Windows,
# without the decorations on 64-bit Windows. Sets <out_var> to its path.
function(target_specific_def_file out_var def_file)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    get_filename_component(name "${def_file}" NAME)
    file(READ "${def_file}" text)
    string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*)@[0-9]+" "\\1" text "${text}")
    set(stripped "${PROJECT_BINARY_DIR}/def/${name}")
    file(WRITE "${stripped}" "${text}")
    set(${out_var} "${stripped}" PARENT_SCOPE)
  else()
    set(${out_var} "${def_file}" PARENT_SCOPE)
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def_file}")
endfunction()

# Sets CMAKE_DLLTOOL to the dlltool beside the mingw-w64 compiler.
macro(find_mingw_dlltool)
  if(NOT CMAKE_DLLTOOL)
    string(REGEX REPLACE "-g\\+\\+(-posix)?$" "-dlltool" dlltool_name "${CMAKE_CXX_COMPILER}")
    find_program(CMAKE_DLLTOOL NAMES "${dlltool_name}" dlltool REQUIRED)
  endif()
endmacro()

# Makes an import library of `dll_name` from `def_file` and links it through the INTERFACE
# library `target`: with dlltool for mingw-w64, with lib.exe for MSVC.
function(add_windows_import_library target dll_name def_file)
  target_specific_def_file(def "${def_file}")
  get_filename_component(base "${dll_name}" NAME_WE)
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/implib")
  if(MSVC)
    set(import_library "${PROJECT_BINARY_DIR}/implib/${base}.lib")
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(machine x64)
    else()
      set(machine x86)
    endif()
    set(command "${CMAKE_AR}" /nologo "/def:${def}" "/out:${import_library}" "/machine:${machine}")
  else()
    find_mingw_dlltool()
    set(import_library "${PROJECT_BINARY_DIR}/implib/lib${base}.a")
    # --kill-at: the symbols keep their stdcall decoration, the names asked of the DLL do not.
    # dlltool names symbols after the output path: a bare name keeps the build folder out of the
    # executable.
    set(command "${CMAKE_DLLTOOL}" --kill-at -d "${def}" -D "${dll_name}" -l "lib${base}.a")
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/implib"
                  RESULT_VARIABLE failed ERROR_VARIABLE message OUTPUT_VARIABLE message)
  if(failed)
    message(FATAL_ERROR "cannot make the import library of ${dll_name}: ${message}")
  endif()
  target_link_libraries(${target} INTERFACE "${import_library}")
endfunction()
