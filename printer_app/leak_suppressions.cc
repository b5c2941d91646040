// In a build with the address sanitizer: libpappl 1.3 frees neither its
// main loop's options nor some of its system's memory at exit, and the leak
// check would end every sub-command and server with its report. Memory
// allocated in libpappl and in the libcups calls it makes (whose frames
// the sanitizer's unwinding cannot see past) is passed over in the
// executable; the units' tests check this application's own use of
// libcups for leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpappl.so\nleak:libcups.so\n";
}

// And said nothing of on the standard error, which is the sub-commands'.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
