// File: problems/problems.h
//
// The short list of what needs an administrator's attention: a language model that cannot be
// used, data sources that stopped working, a disk running out of room, and backups that
// failed or are overdue. `Find` works the list out from the facts it is given; it reads
// nothing itself and keeps no state, so it is thread-safe.
//
// Example:
//   std::vector<Problem> list = problems::Find(input);
//   reply["problems"] = problems::ToJson(list);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ks::problems {

struct Fix {
  std::string href = {};    // a page of the web client; empty for none
  std::string action = {};  // an action the client offers as a button; empty for none
};

struct Problem {
  std::string kind;
  std::string severity;  // "bad" or "warn"
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  Fix fix;
};

struct Source {
  int64_t id = 0;
  std::string name;
  std::string status;  // "failing" is the one that counts
  std::string detail;
};

struct BackupFacts {
  int64_t every_hours = 0;                 // 0 when there is no schedule
  absl::Time last = absl::InfinitePast();  // the newest backup; InfinitePast when none
  std::string last_error;
  absl::Time last_error_at = absl::InfinitePast();
  absl::Time started = absl::InfinitePast();  // when the application object was opened
};

struct Input {
  absl::Time now;
  std::string model_state;  // State of the model status
  std::string model_text;
  std::vector<Source> sources;
  uint64_t disk_free = 0;
  uint64_t disk_total = 0;  // 0 when unknown
  int64_t old_backups = 0;  // backups beyond the two newest
  int64_t old_backup_bytes = 0;
  BackupFacts backup;
};

// The problems, every "bad" one before every "warn" one, otherwise in the order model,
// sources, disk, backups.
std::vector<Problem> Find(const Input& input);

// {"kind", "severity", "params" (left out when empty), "fix": {"href"?, "action"?}}.
nlohmann::ordered_json ToJson(const Problem& problem);
nlohmann::ordered_json ToJson(const std::vector<Problem>& problems);

}  // namespace ks::problems
