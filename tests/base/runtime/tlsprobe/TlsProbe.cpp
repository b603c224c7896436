// Reaches the thread-local variable of a library it opens at run time
// (TlsProbeModule.cpp), from the main thread, with the library's block of
// thread-local storage allocated 16 bytes past a page boundary, and exits
// with 0; the sanitizer build's leak check then runs at exit. Run with the
// AddressSanitizer's quarantine off (quarantine_size_mb=0 and
// thread_local_quarantine_size_kb=0), so that the allocator hands the chunk
// freed last to the next allocation of its size.
// Usage: TlsProbe <module>. Exits with 2 when the module or its function is
// missing and with 3 when the block landed elsewhere.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int MAX_TRIES = 100000;
constexpr std::uintptr_t PAGE_SIZE_BYTES = 4096;
constexpr std::uintptr_t OFFSET_IN_PAGE = 16;

void *triedChunks[MAX_TRIES];
} // namespace

int main(int argc, char **argv)
{
  if (argc != 2)
    return 2;
  void *module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "TlsProbe: %s\n", dlerror());
    return 2;
  }
  auto value = reinterpret_cast<int *(*)()>(dlsym(module, "tolvaneTlsProbeValue"));
  if (value == nullptr)
    return 2;
  // A chunk of the block's size at the wanted offset; the others are kept
  // until it is found, so that each try gets a fresh chunk.
  int tries = 0;
  void *wanted = nullptr;
  while (tries < MAX_TRIES && wanted == nullptr) {
    void *chunk = std::malloc(sizeof(int));
    triedChunks[tries++] = chunk;
    if (reinterpret_cast<std::uintptr_t>(chunk) % PAGE_SIZE_BYTES == OFFSET_IN_PAGE)
      wanted = chunk;
  }
  // The wanted chunk freed last, so that glibc's allocation of the block
  // gets it.
  const std::uintptr_t wantedAddress = reinterpret_cast<std::uintptr_t>(wanted);
  for (int i = 0; i < tries - 1; ++i)
    std::free(triedChunks[i]);
  std::free(wanted);
  int *reached = value();
  *reached = 1;
  if (wanted == nullptr || reinterpret_cast<std::uintptr_t>(reached) != wantedAddress) {
    std::fprintf(stderr, "TlsProbe: the block of thread-local storage is at %p, not at 0x%jx\n",
                 static_cast<void *>(reached), static_cast<std::uintmax_t>(wantedAddress));
    return 3;
  }
  return 0;
}
