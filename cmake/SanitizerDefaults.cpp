// The AddressSanitizer runtime's default options in the sanitizer build
// (TOLVANE_SANITIZE links this into every program it makes). ASAN_OPTIONS
// given at run time are read after these and override them.
//
// intercept_tls_get_addr=0: the runtime notes each block of thread-local
// storage that glibc allocates for a library opened at run time (libjpeg,
// say, which Qt's image plug-ins bring in when a picture is written as JPEG),
// so that LeakSanitizer scans it at exit. For a block that starts 16 bytes
// past a page boundary it takes the 16 bytes in front of it for a header
// giving the block's start and size, which glibc no longer writes: what it
// reads there is the allocator's own header of the block, and LeakSanitizer
// then scans a range starting in unmapped memory and dies at exit ("Tracer
// caught signal 11", "LeakSanitizer has encountered a fatal error") after
// every test passed. Where a block lands depends on the run, so the fault
// came and went. Every other block this glibc allocates is noted with no
// size and never scanned, so the leak check loses nothing by the notes'
// absence.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
  return "intercept_tls_get_addr=0";
}
