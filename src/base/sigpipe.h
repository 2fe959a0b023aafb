// File: base/sigpipe.h
//
// Writing to a pipe or socket whose reader is gone raises SIGPIPE, which ends the process by
// default. ScopedNoSigpipe blocks it on the calling thread for its lifetime, so such writes fail
// with EPIPE instead; a SIGPIPE raised meanwhile is consumed before the old mask comes back.
//
// Example:
//   {
//     ks::ScopedNoSigpipe no_sigpipe;
//     if (::write(fd, data, size) < 0 && errno == EPIPE) ...  // the reader went away
//   }
#pragma once

namespace ks {

class ScopedNoSigpipe {
 public:
  ScopedNoSigpipe();
  ~ScopedNoSigpipe();
  ScopedNoSigpipe(const ScopedNoSigpipe&) = delete;
  ScopedNoSigpipe& operator=(const ScopedNoSigpipe&) = delete;

 private:
  bool was_pending_ = false;
  bool was_blocked_ = false;
};

}  // namespace ks
