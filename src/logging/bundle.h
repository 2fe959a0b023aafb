// File: logging/bundle.h
//
// The support log bundle: one gzip-compressed tar archive an administrator hands to whoever
// supports the installation. It holds manifest.json, every JSON log file of the log folder with
// each line redacted (only the lines of a date range when bounds are given), the audit trail as
// CSV and MANIFEST.txt, a short summary that also names every log file that could not be read
// whole. The archive is compressed as it is written, so memory holds the compressed bytes only.
//
// Pure apart from reading the log folder; safe to call from any thread at once.
//
// Example:
//   BundleInput in{.log_dir = dir, .file_stem = "kestrane", .product = "Kestrane"};
//   in.case_id = "INC-42";
//   std::string tgz = BuildLogBundle(in, clock);
//   std::string name = BundleFileName("INC-42", clock.Now());  // kestrane_INC-42_20260102_...
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace ks::logging {

struct BundleInput {
  std::string log_dir;
  std::string file_stem;  // the brand's log file stem: "<stem>.jsonl" and its rotated copies
  std::string product;    // the brand's product name, for MANIFEST.txt
  std::string lower;      // date range bound texts as the caller gave them; empty: no bound
  std::string upper;
  // One object per audit row (column name to value); absent leaves out audit_log.csv.
  std::optional<std::vector<nlohmann::json>> audit_rows;
  std::string case_id;
  nlohmann::json extra = nlohmann::json::object();  // more manifest fields
};

// The archive's bytes. Throws InvalidArgument "not a date or timestamp: %q" for an unreadable
// bound before anything is read, IoError when the archive cannot be written.
std::string BuildLogBundle(const BundleInput& input, const Clock& clock);

// "kestrane_<case>_<yyyymmdd>_<hhmmss>.tar.gz" with the case id cut to its first 32 letters,
// digits, "_" and "-"; "kestrane_logs_<stamp>.tar.gz" when nothing of it is left.
std::string BundleFileName(std::string_view case_id, absl::Time at);

// A bound text read by the loose ISO forms; nullopt for an empty text. Throws InvalidArgument
// "not a date or timestamp: %q" otherwise. An upper bound given as a date alone covers that
// whole day.
enum class BoundSide { kLower, kUpper };
std::optional<absl::Time> ParseBundleTime(std::string_view text,
                                          BoundSide side = BoundSide::kLower);

// The twelve accepted forms of a time text (dates, "T" or blank, optional fraction and
// offset; no offset reads as UTC); nullopt when none reads the whole text.
std::optional<absl::Time> ParseIsoLoose(std::string_view text);

// The log file patterns in their order and the files they match in `dir`: regular files once
// links are followed, each once, sorted by name.
std::vector<std::string> LogGlobs(std::string_view file_stem);
std::vector<std::string> LogFiles(const std::string& dir, std::string_view file_stem);

// Hands `line` each trimmed non-empty line of the file, through a 64 KiB buffer with no limit
// on a line's length. Returns the error text of a failed open or read; empty when the whole
// file was read.
std::string EachLine(const std::string& path, const std::function<void(std::string_view)>& line);

// A line with its secrets redacted. A JSON line that held one is written again compact with
// sorted keys and "<", ">" and "&" unescaped; every number keeps its original text.
std::string RedactLine(std::string_view line);

// The audit rows as CSV: the seven fixed columns, then the first row's other keys sorted; each
// cell redacted and guarded against formulas; CRLF line ends. No rows: the fixed header alone,
// ended by a line feed.
std::string AuditCsv(const std::vector<nlohmann::json>& rows);

// A value as a CSV cell: integers in decimal, "True"/"False", floats in their shortest digits
// with ".0" added to whole numbers (3.0, 1e-05, 1.5e+06), texts unchanged, null empty.
std::string CellText(const nlohmann::json& value);

}  // namespace ks::logging
