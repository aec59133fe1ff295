# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Third-party libraries, all through their imported targets.
find_package(jsoncpp CONFIG REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options)
if(ENROLMENT_READER_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

# How the tool binds the two vendor SDK libraries at load time.
#   vendor::usb_sdk  HCUsbSDK.dll by name      (libHCUsbSDK.so on ELF systems)
#   vendor::fpm_sdk  FPModule_SDK.dll by ordinal (libFPModule_SDK.so, by symbol, on ELF systems)
# On ELF systems the tool links the simulator's libraries of the build tree; any library with
# the same soname put first on LD_LIBRARY_PATH replaces them. On Windows it links import
# libraries that the build makes (cmake/WindowsImportLibraries.cmake): no vendor file is needed.
add_library(vendor_usb_sdk INTERFACE)
add_library(vendor::usb_sdk ALIAS vendor_usb_sdk)
add_library(vendor_fpm_sdk INTERFACE)
add_library(vendor::fpm_sdk ALIAS vendor_fpm_sdk)

if(WIN32)
  include(WindowsImportLibraries)
  add_windows_import_library(vendor_usb_sdk HCUsbSDK.dll "${PROJECT_SOURCE_DIR}/readers/card/usb_sdk_calls.h")
  add_windows_import_library(vendor_fpm_sdk FPModule_SDK.dll "${PROJECT_SOURCE_DIR}/readers/fingerprint/fpm_sdk_calls.h")
else()
  # CMake's own build-tree search path ends in an empty entry, which the loader would read as
  # the current directory; ours names the two simulator directories and nothing else.
  set(CMAKE_SKIP_BUILD_RPATH ON)
  # A self-contained build records no search path: the loader finds the libraries the
  # system's way (its configuration or LD_LIBRARY_PATH).
  target_link_libraries(vendor_usb_sdk INTERFACE HCUsbSDK)
  target_link_libraries(vendor_fpm_sdk INTERFACE FPModule_SDK)
  if(NOT ENROLMENT_READER_SELF_CONTAINED)
    target_link_options(vendor_usb_sdk INTERFACE "LINKER:-rpath,$<TARGET_FILE_DIR:HCUsbSDK>")
    target_link_options(vendor_fpm_sdk INTERFACE "LINKER:-rpath,$<TARGET_FILE_DIR:FPModule_SDK>")
  endif()
endif()

# A simulator library: named exactly as the vendor's (no version in its soname). On Windows it
# exports, undecorated, through the .def file that the import library of `binding`
# (vendor::usb_sdk or vendor::fpm_sdk) is made from, so it exports what the tool imports, and it
# carries its C++ runtime inside, like the tool.
function(configure_vendor_library target binding)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    get_target_property(def ${binding} VENDOR_MODULE_DEFINITION)
    target_sources(${target} PRIVATE "${def}")
    if(MINGW)
      target_link_options(${target} PRIVATE -static LINKER:--kill-at)
    endif()
  endif()
endfunction()
