#include "files/core/large_buffer.h"

#include <sys/mman.h>

#include <new>

namespace ks::files::core {

void* MapLargeBuffer(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // No huge-page hint: where memory is fragmented, the kernel stalls the
  // faulting thread to compact it, which costs more than the faults saved.
  return block;
}

void UnmapLargeBuffer(void* block, size_t bytes) { munmap(block, bytes); }

}  // namespace ks::files::core
