// File: api/maintenance.h
//
// The maintenance state of one API server: the notice the Manager announces (an upgrade or a
// restore), whether the server drains, and how many heavy requests run. While draining, the
// work guard refuses new heavy requests and Drain waits, within a limit, for the running ones
// to end.
//
// Thread-safe. The lock guards only the fields below and is never held while waiting, so heavy
// requests can finish while a drain waits.
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/context.h"

namespace ks::api {

struct Notice {
  std::string kind;  // "upgrade" or "restore"
  absl::Time at;
  std::string version;  // left out of the JSON when empty
  bool draining = false;

  // {"kind", "at", "version", "draining"}.
  nlohmann::ordered_json ToJson() const;
};

class Maintenance {
 public:
  // Counts one heavy request in; false (and nothing counted) while draining.
  bool Enter();
  // Counts one heavy request out; wakes the drains waiting when none is left.
  void Leave();

  int64_t InFlight();
  // Switches draining on or off; when switching on while heavy requests run, waits up to
  // `wait` (or until `context` ends) for them to end. Returns how many still run. Draining
  // stays as set whatever ended the wait.
  int64_t Drain(const Context& context, bool on, absl::Duration wait);

  // Stores a copy of the notice (marked draining when the server drains), or clears it.
  void SetNotice(std::optional<Notice> notice);
  std::optional<Notice> CurrentNotice();

 private:
  std::mutex mu_;
  std::condition_variable_any idle_;
  std::optional<Notice> notice_;  // guarded by mu_
  bool draining_ = false;         // guarded by mu_
  int64_t inflight_ = 0;          // guarded by mu_
};

}  // namespace ks::api
