// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

/* A library that lies in no standard directory: the simulator loads it to show which
   directories the tool added to the library search. */
/* NOLINTNEXTLINE(readability-identifier-naming): an export in C style, the name a loader finds */
__declspec(dllexport) int enrolment_reader_probe(void) {
  return 1;
}
