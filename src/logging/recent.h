// File: logging/recent.h
//
// The log reader behind every "recent log" view: the newest entries of a JSON-lines log and its
// rotated copies (".1" newest to ".5" oldest) as short display lines, secrets masked. Files are
// read backwards from their end, so a view of the newest lines reads little of a full log.
// Never fails: missing or unreadable files give fewer lines. Stateless; thread-safe.
//
// Example:
//   std::vector<logging::LogLine> lines = logging::RecentLog(dir, "kestrane", "WARN", 50);
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ks::logging {

inline constexpr size_t kMaxLogLineBytes = 1 << 20;

struct LogLine {
  absl::Time time = absl::UniversalEpoch();  // the zero time when absent or unreadable
  std::string level;
  std::string message;  // masked
  std::string detail;   // masked; at most 400 characters and "…"
  std::string code;
  std::string request_id;

  nlohmann::ordered_json ToJson() const;
};

// The rank of a level word: DEBUG 0, INFO 1, WARN 2, ERROR 3; any other word 0.
int LevelRank(std::string_view level);

// At most `count` lines, newest first, of `least_level`'s rank or higher, from `stem`.jsonl in
// `dir` and then its rotated copies. A line longer than kMaxLogLineBytes ends the reading of
// its file (the lines newer than it count); a line that is not a JSON object is skipped.
std::vector<LogLine> RecentLog(const std::string& dir, std::string_view stem,
                               std::string_view least_level, size_t count);

// Calls `line` with each line of the file at `path` from the last back to the first, until it
// returns false or a line is longer than `max_line` bytes. A missing file calls nothing.
void EachLineBackwards(const std::string& path, size_t max_line,
                       const std::function<bool(std::string_view)>& line);

}  // namespace ks::logging
