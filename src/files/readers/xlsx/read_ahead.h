// File: files/readers/xlsx/read_ahead.h
//
// ReadAheadSource reads the source it wraps on a thread of its own, a block
// ahead of its caller, so that unpacking a zip entry and reading its XML run
// at once. The bytes come out exactly as the source gives them; a failure of
// the source is rethrown to the caller when it reaches that point of the
// stream.
//
// The wrapped source is used only by the thread, from construction until
// destruction (which stops and joins it): the caller must not touch the
// source, nor what its reads change (a budget it charges), meanwhile. One
// caller reads a ReadAheadSource.
//
// Example:
//   ReadAheadSource ahead(*entry);
//   ScanPlainXml(ahead, events);
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx {

class ReadAheadSource : public ByteSource {
 public:
  static constexpr size_t kBlockBytes = 262144;

  explicit ReadAheadSource(ByteSource& src);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  size_t Read(char* buf, size_t n) override;

 private:
  // Fills blocks while one is free. Runs on thread_.
  void Produce(std::stop_token stop);

  ByteSource& src_;
  std::mutex mu_;
  std::condition_variable_any changed_;
  std::string blocks_[2];     // filled by the thread, drained by Read in turn
  bool full_[2] = {};         // guarded by mu_
  bool ended_ = false;        // guarded by mu_: the source is at its end
  std::exception_ptr error_;  // guarded by mu_: the source's failure
  size_t reading_ = 0;        // the block Read drains (the caller's only)
  size_t taken_ = 0;          // bytes of it already handed out
  std::jthread thread_;       // last: it starts once the rest is ready
};

}  // namespace ks::files::readers::xlsx
