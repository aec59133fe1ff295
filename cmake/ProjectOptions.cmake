# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Compiler settings every target of the project links through `project_options`.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_17)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(MSVC)
  target_compile_options(project_options INTERFACE
    /W4 /permissive- /utf-8 $<$<BOOL:${ENROLMENT_READER_WERROR}>:/WX>)
else()
  target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wformat=2 -Wimplicit-fallthrough $<$<BOOL:${ENROLMENT_READER_WERROR}>:-Werror>)
endif()

if(ENROLMENT_READER_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(project_options INTERFACE ${sanitizers})
  target_link_options(project_options INTERFACE ${sanitizers})
endif()

# Coverage for libFuzzer in everything; only the fuzz targets link its driver.
if(ENROLMENT_READER_FUZZ)
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# On ELF systems the build tree finds its own SDK stand-ins through DT_RUNPATH, which
# LD_LIBRARY_PATH overrides, so any library of the same interface can be put in their place.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(project_options INTERFACE LINKER:--enable-new-dtags)
endif()

option(ENROLMENT_READER_REPRODUCIBLE "Keep the paths of the source, build and dependency folders out of the binaries" OFF)
if(ENROLMENT_READER_REPRODUCIBLE AND NOT MSVC)
  # Source and build files are named relative to their folder (the build folder's rule comes
  # last so that it wins when the build lies inside the sources); a dependency prefix of
  # scripts/build-deps.sh by the fixed prefix it was built for.
  target_compile_options(project_options INTERFACE
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  foreach(dependency_prefix IN LISTS CMAKE_PREFIX_PATH)
    set(components "${dependency_prefix}/share/enrolment-reader-deps/components.json")
    if(EXISTS "${components}")
      file(READ "${components}" components_text)
      string(JSON install_prefix GET "${components_text}" install_prefix)
      target_compile_options(project_options INTERFACE "-ffile-prefix-map=${dependency_prefix}=${install_prefix}")
    endif()
  endforeach()
endif()
if(MINGW)
  # A PE file records its link time unless told not to.
  target_link_options(project_options INTERFACE LINKER:--no-insert-timestamp)
endif()

option(ENROLMENT_READER_SELF_CONTAINED
       "Link the C++ runtime and every third-party library statically, export none of their symbols and record no library search path" OFF)
if(ENROLMENT_READER_SELF_CONTAINED AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # --exclude-libs keeps the symbols of the archives out of the dynamic symbol table: otherwise a
  # vendor library written in C++ would bind to our copy of the C++ runtime, jsoncpp or Boost.
  # An executable's own objects are no archive: hidden, their template instances are not
  # exported either when a shared library defines the same ones.
  target_link_options(project_options INTERFACE -static-libstdc++ -static-libgcc LINKER:--exclude-libs,ALL)
  target_compile_options(project_options INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fvisibility=hidden;-fvisibility-inlines-hidden>")
endif()

option(ENROLMENT_READER_HARDEN "Build position-independent executables with full RELRO, immediate binding and a non-executable stack" OFF)
if(ENROLMENT_READER_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  target_compile_options(project_options INTERFACE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
  target_link_options(project_options INTERFACE LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
endif()
