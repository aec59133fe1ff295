/* A library that lies in no standard directory: the simulator loads it to show which
   directories the tool added to the library search. */
__declspec(dllexport) int enrolment_reader_probe(void) {
  return 1;
}
