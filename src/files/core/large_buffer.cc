#include "files/core/large_buffer.h"

#include <sys/mman.h>

#include <new>

namespace ks::files::core {

void* MapLargeBuffer(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only a hint: where huge pages are off or short, small pages serve.
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void UnmapLargeBuffer(void* block, size_t bytes) { munmap(block, bytes); }

}  // namespace ks::files::core
