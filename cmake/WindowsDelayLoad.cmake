# Delay-loaded system DLLs of the Windows executable (mingw-w64).
#
# The static QtCore names eleven system DLLs for its link. The objects the tool takes from it call
# into them only on paths the tool never runs (settings, event loops, file permissions and
# owners, shell folders, the local 8-bit code page, the random seed of QHash, which the
# dependency script's patch makes on first use), yet an ordinary import has the loader map and
# initialise each of them at every start, before main. Linked through delay-load import libraries
# instead, such a DLL is loaded at its first call, which never comes.
#
# The delay-load import libraries are made at configure time by dlltool (-y) from the import
# libraries of the mingw-w64 sysroot, under the same names, in a folder the executable searches
# first. They need __delayLoadHelper2, which the C runtime (libmingwex) provides.
include(WindowsImportLibraries)
set(ENROLMENT_READER_DELAY_LOADED_DLLS
    advapi32 authz mpr netapi32 ole32 shell32 user32 userenv version winmm ws2_32)

# The names of the address slots (__imp_...) that the archives `ARGN` leave to other libraries.
function(_imported_slots out_var)
  set(slots "")
  foreach(archive IN LISTS ARGN)
    execute_process(COMMAND "${CMAKE_NM}" -u "${archive}" OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "cannot list the symbols of ${archive}")
    endif()
    string(REGEX MATCHALL " U __imp_[A-Za-z0-9_@]+" found "${symbols}")
    string(REPLACE " U __imp_" "" found "${found}")
    list(APPEND slots ${found})
  endforeach()
  list(REMOVE_DUPLICATES slots)
  set(${out_var} ";${slots};" PARENT_SCOPE)
endfunction()

# Writes the delay-load import library of the system DLL `name` into `folder`, with an entry for
# every function of the sysroot's import library (its data entries cannot be delay-loaded), and
# appends to `thunks_var` the thunk of each of its functions whose slot is in `used_slots`.
function(_make_delay_load_import_library name folder used_slots thunks_var)
  find_library(import_library_${name} NAMES "lib${name}.a" REQUIRED NO_CACHE)
  execute_process(COMMAND "${CMAKE_NM}" -g --defined-only "${import_library_${name}}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "cannot list the symbols of ${import_library_${name}}")
  endif()
  # A function defines its thunk (T NAME) beside its address slot (I __imp_NAME); i686 names
  # carry the C underscore, which a .def file leaves out.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(underscore "_")
  else()
    set(underscore "")
  endif()
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" slots "${symbols}")
  string(REPLACE " I __imp_" "" slots "${slots}")
  set(slots ";${slots};")
  string(REGEX MATCHALL " T ${underscore}[A-Za-z0-9_@]+" defined_thunks "${symbols}")
  string(REPLACE " T " "" defined_thunks "${defined_thunks}")
  set(exports "")
  set(used_thunks "")
  foreach(thunk IN LISTS defined_thunks)
    string(FIND "${slots}" ";${thunk};" slot)
    if(NOT slot EQUAL -1)
      string(LENGTH "${underscore}" skip)
      string(SUBSTRING "${thunk}" ${skip} -1 function)
      string(APPEND exports "  ${function}\n")
      string(FIND "${used_slots}" ";${thunk};" used)
      if(NOT used EQUAL -1)
        list(APPEND used_thunks "${thunk}")
      endif()
    endif()
  endforeach()
  if(exports STREQUAL "")
    message(FATAL_ERROR "no function found in ${import_library_${name}}")
  endif()
  string(TOUPPER "${name}.dll" dll)
  file(WRITE "${folder}/${name}.def" "LIBRARY ${dll}\nEXPORTS\n${exports}")
  # --kill-at: the i686 symbols keep their stdcall decoration, the names asked of the DLL do not.
  # A bare output name keeps the build folder out of the symbols dlltool makes.
  execute_process(COMMAND "${CMAKE_DLLTOOL}" --kill-at -d "${name}.def" -D "${dll}" -y "lib${name}.a"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE failed ERROR_VARIABLE message)
  if(failed)
    message(FATAL_ERROR "cannot make the delay-load import library of ${dll}: ${message}")
  endif()
  set(${thunks_var} ${${thunks_var}} ${used_thunks} PARENT_SCOPE)
endfunction()

# Links `target` against the delay-load import libraries of ENROLMENT_READER_DELAY_LOADED_DLLS.
function(delay_load_system_dlls target)
  if(NOT MINGW)
    return()
  endif()
  # Made afresh: a library left from an earlier list would still take the place of the real one.
  set(folder "${PROJECT_BINARY_DIR}/delayimp")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  find_mingw_dlltool()
  # The archives that call into those DLLs: QtCore and the runtime libraries of the compiler.
  get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  set(archives "${qt_core}")
  foreach(runtime IN ITEMS libstdc++.a libmingwex.a libmingw32.a libpthread.a libmsvcrt.a libgcc.a)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${runtime}"
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND archives "${path}")
  endforeach()
  _imported_slots(used_slots ${archives})
  set(thunks "")
  foreach(name IN LISTS ENROLMENT_READER_DELAY_LOADED_DLLS)
    _make_delay_load_import_library(${name} "${folder}" "${used_slots}" thunks)
  endforeach()
  # The linker searches the -L folders before its own: every -l<name> of QtCore, and of the
  # compiler's default libraries, then takes the delay-load library. The folder is named relative
  # to where the link runs: ld orders the import data by the libraries' file names, and an
  # absolute one would sort before or after the sysroot's by where the build folder lies.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    file(RELATIVE_PATH search_folder "${CMAKE_BINARY_DIR}" "${folder}")
  else()
    file(RELATIVE_PATH search_folder "${CMAKE_CURRENT_BINARY_DIR}" "${folder}")
  endif()
  target_link_options(${target} PRIVATE "-L${search_folder}")
  # The linker leaves out the thunk of an imported function that nothing calls by its own name
  # (code that calls through the address slot, as Windows' headers declare it, does not). A
  # delay-loaded slot starts out pointing at its thunk, which loads the DLL: every thunk of a
  # slot those archives use is kept, as if referenced (EXTERN in a linker script is -u).
  list(JOIN thunks "\"\n  \"" thunk_list)
  file(WRITE "${folder}/keep-thunks.ld" "EXTERN(\n  \"${thunk_list}\"\n)\n")
  target_link_options(${target} PRIVATE "${folder}/keep-thunks.ld")
  list(TRANSFORM ENROLMENT_READER_DELAY_LOADED_DLLS REPLACE "(.+)" "${folder}/lib\\1.a" OUTPUT_VARIABLE libraries)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${folder}/keep-thunks.ld" ${libraries})
endfunction()
