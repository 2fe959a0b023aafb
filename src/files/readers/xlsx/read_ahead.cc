#include "files/readers/xlsx/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace ks::files::readers::xlsx {

ReadAheadSource::ReadAheadSource(ByteSource& src)
    : src_(src), thread_([this](std::stop_token stop) { Produce(stop); }) {}

ReadAheadSource::~ReadAheadSource() {
  thread_.request_stop();  // wakes the thread through changed_
  thread_.join();
}

void ReadAheadSource::Produce(std::stop_token stop) {
  for (size_t next = 0;; next = 1 - next) {
    {
      std::unique_lock lock(mu_);
      if (!changed_.wait(lock, stop, [&] { return !full_[next]; })) return;
    }
    // The block is the thread's until it is marked full.
    std::string& block = blocks_[next];
    size_t size = 0;
    bool end = false;
    std::exception_ptr error;
    try {
      block.resize(kBlockBytes);
      while (size < kBlockBytes && !end) {
        const size_t got = src_.Read(block.data() + size, kBlockBytes - size);
        size += got;
        end = got == 0;
      }
    } catch (...) {  // a thread entry: the reader meets the failure at this block
      error = std::current_exception();
    }
    block.resize(std::min(size, block.size()));
    std::lock_guard lock(mu_);
    full_[next] = true;
    ended_ = end || error != nullptr;
    error_ = error;
    changed_.notify_all();
    if (ended_) return;
  }
}

size_t ReadAheadSource::Read(char* buf, size_t n) {
  for (;;) {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return full_[reading_]; });
    const std::string& block = blocks_[reading_];
    if (taken_ < block.size()) {
      lock.unlock();  // the thread leaves a full block alone
      const size_t take = std::min(n, block.size() - taken_);
      std::memcpy(buf, block.data() + taken_, take);
      taken_ += take;
      return take;
    }
    // The block is drained. The last one carries the end or the failure.
    const bool last = ended_ && !full_[1 - reading_];
    if (last) {
      if (error_) std::rethrow_exception(error_);
      return 0;
    }
    full_[reading_] = false;
    reading_ = 1 - reading_;
    taken_ = 0;
    changed_.notify_all();
  }
}

}  // namespace ks::files::readers::xlsx
