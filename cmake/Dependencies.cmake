# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Third-party libraries, all through their imported targets.
find_package(jsoncpp CONFIG REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options)
if(ENROLMENT_READER_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
