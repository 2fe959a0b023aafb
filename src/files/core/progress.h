// File: files/core/progress.h
//
// Progress is the hook through which a long file job reports how far it got.
// A job announces stages ("read", "rows", "types", "quality" while parsing)
// and counts units within each. A hook stops the job by throwing from Stage or
// Update; the job lets that exception through unchanged.
//
// NullProgress() is the do-nothing hook used when a caller gives none; it is
// stateless and may be shared by any number of threads.
#pragma once

#include <cstdint>
#include <string_view>

namespace ks::files::core {

class Progress {
 public:
  virtual ~Progress() = default;
  // The job has reached the point where it starts writing its result.
  virtual void LockIn() = 0;
  // A new stage begins; total is the number of units it will count, or -1.
  virtual void Stage(std::string_view name, int64_t total) = 0;
  // Units done so far in the current stage, with an optional short note.
  virtual void Update(int64_t done, std::string_view note) = 0;
};

// The shared do-nothing hook.
Progress& NullProgress();

}  // namespace ks::files::core
