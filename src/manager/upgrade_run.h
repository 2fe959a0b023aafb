// File: manager/upgrade_run.h
//
// The record of the Manager's current or last upgrade run, or return to the previous program
// (`UpgradeRun` with its `Step`s), kept in "manager/upgrade-last.json", and the text buffer the
// upgrade run prints into while the record copies it (`SyncBuffer`).
//
// Thread safety: UpgradeRun is a plain value, changed under the upgrade lock (manager/
// upgrades.h); SyncBuffer has a lock of its own.
#pragma once

#include <absl/time/time.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ks::manager {

struct Step {
  std::string id;
  absl::Time at;
};

struct UpgradeRun {
  std::string kind;  // "upgrade" or "back"
  std::string from;
  std::string to;
  std::string by;
  absl::Time started_at;
  std::optional<absl::Time> finished_at;
  std::string state = "running";  // "running", "done", "failed" or "rolled_back"
  std::vector<Step> steps;
  std::string error;
  std::string backup;
  std::string output;

  nlohmann::ordered_json ToJson() const;
  // The record of upgrade-last.json; nullopt when it does not read or has no kind.
  static std::optional<UpgradeRun> FromJson(const nlohmann::json& j);
};

// The RFC 3339 time under `key` of a state file's record; nullopt when absent or unreadable.
std::optional<absl::Time> RecordTime(const nlohmann::json& j, const char* key);

// A growing text that one task writes through `stream()` while others copy it with Text().
class SyncBuffer {
 public:
  SyncBuffer() : stream_(&buf_) {}
  std::ostream& stream() { return stream_; }
  std::string Text() {
    std::lock_guard lock(buf_.mu);
    return buf_.str();
  }

 private:
  struct Buf : std::stringbuf {
    std::recursive_mutex mu;  // the base's xsputn may call overflow
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      std::lock_guard lock(mu);
      return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
      std::lock_guard lock(mu);
      return std::stringbuf::overflow(c);
    }
  };
  Buf buf_;
  std::ostream stream_;
};

}  // namespace ks::manager
