# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# `cmake --install` installs the tool alone. The simulator's stand-ins of the vendor libraries
# are a separate, opt-in component: a DLL beside the exe is found before any other, so putting
# them there replaces the real readers.
install(TARGETS HCUsbSDK FPModule_SDK
  RUNTIME DESTINATION simulator COMPONENT simulator EXCLUDE_FROM_ALL
  LIBRARY DESTINATION simulator COMPONENT simulator EXCLUDE_FROM_ALL)
# Every document a package ships links only to files of that package (tests/release/check_release.py).
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md" DESTINATION . COMPONENT tool)
# The JSON Schema of every document the tool prints, for the launching program's own checks.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/schema/" DESTINATION schema COMPONENT tool FILES_MATCHING PATTERN "*.schema.json")
# The whole contract for the author of a launching program, and the administrator's guide.
install(FILES "${PROJECT_SOURCE_DIR}/docs/integration.md" "${PROJECT_SOURCE_DIR}/docs/deployment.md"
  DESTINATION docs COMPONENT tool)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . COMPONENT tool)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . COMPONENT simulator EXCLUDE_FROM_ALL)
# The simulator package says what it is for, and how its scenario files are written.
install(FILES "${PROJECT_SOURCE_DIR}/docs/simulator-package.md" DESTINATION . RENAME README.md
  COMPONENT simulator EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/docs/simulator.md" DESTINATION docs COMPONENT simulator EXCLUDE_FROM_ALL)

# Each shipped binary leaves the linker's map beside it: the release reads from it which archives
# and objects went into the binary, and so which notices and sources the package must carry.
# The linker writes the map's headings in the language of its locale: linked in the C locale,
# the map reads the same wherever it is built.
foreach(shipped IN ITEMS enrolment-reader HCUsbSDK FPModule_SDK)
  target_link_options(${shipped} PRIVATE "LINKER:-Map=$<TARGET_FILE:${shipped}>.map")
  set_property(TARGET ${shipped} PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env LC_ALL=C")
endforeach()
