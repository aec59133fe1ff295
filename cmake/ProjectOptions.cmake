# Compiler settings every target of the project links through `project_options`.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_17)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(MSVC)
  target_compile_options(project_options INTERFACE /W4 /permissive- /utf-8)
  if(ENROLMENT_READER_WERROR)
    target_compile_options(project_options INTERFACE /WX)
  endif()
else()
  target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wformat=2 -Wimplicit-fallthrough)
  if(ENROLMENT_READER_WERROR)
    target_compile_options(project_options INTERFACE -Werror)
  endif()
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
