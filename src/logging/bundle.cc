// Assembling the support log bundle: the manifest, the redacted log files, the audit CSV and the
// text summary, written as pax tar entries into one gzip stream held in memory.
#include "logging/bundle.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

// Deleters for unique_ptr, so the libarchive handles are released when a step throws.
// archive_write_free also closes an archive that is still open, which can flush more bytes through
// the write callback.
struct ArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// "2026-01-02T10:11:12+00:00", with ".ffffff" only when the microseconds are not zero.
std::string IsoUtc(absl::Time t) {
  // The remainder takes the sign of the dividend, so a time before 1970 gives a negative one. One
  // microsecond before the epoch gives -1, which becomes 999999 and fits the already floored
  // second 23:59:59.
  const int64_t micros = absl::ToUnixMicros(t) % 1000000;
  const int64_t fraction = micros < 0 ? micros + 1000000 : micros;
  std::string out = absl::FormatTime("%Y-%m-%dT%H:%M:%S", t, absl::UTCTimeZone());
  if (fraction != 0) out += absl::StrFormat(".%06d", fraction);
  return out + "+00:00";
}

// Writes tar entries through gzip into out_. Calls go in one order: construct, Add once per entry,
// then Finish once. Every libarchive status goes through Check, so a failure surfaces as IoError
// and no partial archive is returned.
class TarWriter {
 public:
  explicit TarWriter(absl::Time mtime) : mtime_(mtime), archive_(archive_write_new()) {
    if (!archive_) throw IoError("cannot start the bundle archive");
    // The gzip filter has to be added before its option can be set, and filter, option and format
    // all have to be in place before the archive is opened.
    Check(archive_write_add_filter_gzip(archive_.get()));
    // No name and no time in the gzip header: the same content gives the same bytes.
    Check(archive_write_set_options(archive_.get(), "gzip:!timestamp"));
    Check(archive_write_set_format_pax(archive_.get()));
    // libarchive keeps the address of out_ for its callback, so the writer must stay where it was
    // built.
    Check(archive_write_open(archive_.get(), &out_, nullptr, &TarWriter::Append, nullptr));
  }

  void Add(const std::string& name, std::string_view data) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), name.c_str());
    // The tar header precedes the data and states its length, so the size must be known here. That
    // is why callers pass an entry's whole content at once.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    // Split into whole seconds and the nanoseconds left over: 1500000000 becomes 1 and 500000000.
    const int64_t nanos = absl::ToUnixNanos(mtime_);
    archive_entry_set_mtime(entry.get(), nanos / 1000000000, nanos % 1000000000);
    Check(archive_write_header(archive_.get(), entry.get()));
    // The call returns the number of bytes taken or a negative status. Anything but the full
    // length is a failure, and passing ARCHIVE_FATAL to Check throws with the archive's own error
    // text.
    if (!data.empty() && archive_write_data(archive_.get(), data.data(), data.size()) !=
                             static_cast<la_ssize_t>(data.size())) {
      Check(ARCHIVE_FATAL);
    }
  }

  // Closing writes the end of the tar and the gzip trailer through Append, so out_ is incomplete
  // until then. The string is moved out, which leaves the writer spent.
  std::string Finish() {
    Check(archive_write_close(archive_.get()));
    return std::move(out_);
  }

 private:
  // Write callback of libarchive: `out` is the address of out_ given at open, and returning
  // `length` reports the whole block as consumed.
  static la_ssize_t Append(archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
  }

  // A warning counts as success because the entry was still written; every other status throws.
  // The error text may be null, hence the fallback word.
  void Check(int status) {
    if (status == ARCHIVE_OK || status == ARCHIVE_WARN) return;
    const char* why = archive_error_string(archive_.get());
    throw IoError(StrCat("writing the bundle archive: ", why != nullptr ? why : "failed"));
  }

  absl::Time mtime_;
  std::string out_;  // declared before archive_: the writer's close may still append to it
  std::unique_ptr<archive, ArchiveFree> archive_;
};

std::string Manifest(const BundleInput& input, absl::Time started) {
  nlohmann::ordered_json manifest;
  const std::string_view case_id = TrimSpace(input.case_id);
  // A case id that is empty or only blanks is written as null, not as an empty string.
  manifest["case_id"] =
      case_id.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(case_id);
  manifest["generated_at"] = IsoUtc(started);
  // Extra fields are assigned after the two fixed ones, so an extra "case_id" or "generated_at"
  // replaces the value but keeps its place at the top.
  if (input.extra.is_object()) {
    // nlohmann::json holds its keys sorted by bytes.
    for (const auto& [key, value] : input.extra.items()) manifest[key] = value;
  }
  // Redaction runs after the merge so that it covers the case id and the extra fields too.
  RedactJsonValue(manifest);
  return ToJson(manifest, {.indent = 2});
}

// The kept lines of one file, each ended by a line feed, and the file's read error if any.
struct KeptLines {
  std::string text;
  // Can be set together with a non-empty text: lines read before the failure are kept.
  std::string error;
};

// Both ends are inclusive and a missing bound is open. An upper bound typed as a date alone
// arrives as the last nanosecond of that day, so the whole day passes.
bool InRange(absl::Time t, const std::optional<absl::Time>& lower,
             const std::optional<absl::Time>& upper) {
  return (!lower || t >= *lower) && (!upper || t <= *upper);
}

// Parses without exceptions; text that is not JSON gives a discarded value, which is no object and
// so has no time.
std::optional<absl::Time> LineTime(std::string_view line) {
  const nlohmann::json obj = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!obj.is_object()) return std::nullopt;
  for (const char* key : {"timestamp", "time"}) {
    auto it = obj.find(key);
    // The first of the two keys that holds a string decides. An unreadable "timestamp" text gives
    // no time even if "time" is valid, while a numeric "timestamp" falls through to "time".
    if (it != obj.end() && it->is_string()) return ParseIsoLoose(it->get_ref<const std::string&>());
  }
  return std::nullopt;
}

KeptLines FilterLogFile(const std::string& path, const std::optional<absl::Time>& lower,
                        const std::optional<absl::Time>& upper) {
  KeptLines kept;
  kept.error = EachLine(path, [&](std::string_view line) {
    // Without bounds every line is kept, JSON or not. With a bound, a line whose time cannot be
    // read is dropped, since it cannot be placed in the range.
    if (lower || upper) {
      const std::optional<absl::Time> t = LineTime(line);
      if (!t || !InRange(*t, lower, upper)) return;
    }
    StrAppend(&kept.text, RedactLine(line), "\n");
  });
  return kept;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the clock again, so "Generated" can be later than the manifest's generated_at. `files`
// counts every matched file, including those listed in `unread` and those with no line in the
// range.
std::string Summary(const BundleInput& input, const Clock& clock, size_t files,
                    const std::vector<std::string>& unread) {
  auto bound = [](const std::string& text) { return text.empty() ? std::string("(all)") : text; };
  std::string out = StrCat(input.product, " log bundle\n", "Generated: ", IsoUtc(clock.Now()), "\n",
                           "Date range: ", bound(input.lower), " to ", bound(input.upper), "\n",
                           "Log files included: ", files, "\n");
  for (const std::string& line : unread) StrAppend(&out, line, "\n");
  return out;
}

}  // namespace

std::vector<std::string> LogGlobs(std::string_view file_stem) {
  return {StrCat(file_stem, ".jsonl*"), "offline.jsonl*", "lumevale.jsonl*"};
}

std::vector<std::string> LogFiles(const std::string& dir, std::string_view file_stem) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.c_str()), &closedir);
  // A folder that cannot be opened counts as one without logs, so the bundle is still built.
  if (!folder) return {};
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder.get())) names.emplace_back(entry->d_name);
  // The set sorts the paths and drops repeats: with the stem "offline" two patterns are equal and
  // match the same files.
  std::set<std::string> paths;
  for (const std::string& pattern : LogGlobs(file_stem)) {
    for (const std::string& name : names) {
      if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
      const std::string path = StrCat(dir, "/", name);
      struct stat st;
      // A dangling link, or a file removed since the folder was listed, fails stat and is left
      // out.
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) paths.insert(path);
    }
  }
  return {paths.begin(), paths.end()};
}

std::string BuildLogBundle(const BundleInput& input, const Clock& clock) {
  const std::optional<absl::Time> lower = ParseBundleTime(input.lower, BoundSide::kLower);
  const std::optional<absl::Time> upper = ParseBundleTime(input.upper, BoundSide::kUpper);
  // One reading serves as the manifest's time and as the modification time of every entry.
  const absl::Time started = clock.Now();
  TarWriter tar(started);
  tar.Add("manifest.json", Manifest(input, started));
  const std::vector<std::string> files = LogFiles(input.log_dir, input.file_stem);
  std::vector<std::string> unread;
  for (const std::string& path : files) {
    const std::string name = StrCat("logs/", BaseName(path));
    KeptLines kept = FilterLogFile(path, lower, upper);
    if (!kept.error.empty()) unread.push_back(StrCat("Not read in full: ", name, ": ", kept.error));
    // Added even when no line was kept, so the archive has one entry for each file the summary
    // counts.
    tar.Add(name, kept.text);
  }
  if (input.audit_rows) tar.Add("audit_log.csv", AuditCsv(*input.audit_rows));
  // Comes last because `unread` is complete only once all log files have been read.
  tar.Add("MANIFEST.txt", Summary(input, clock, files.size(), unread));
  return tar.Finish();
}

std::string BundleFileName(std::string_view case_id, absl::Time at) {
  std::string cleaned;
  for (char c : case_id) {
    // The limit counts kept characters, not those read: "INC 42/7" becomes "INC427". Dropping "/"
    // and "." keeps path parts out of the file name.
    if (cleaned.size() == 32) break;
    if (absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
      cleaned.push_back(c);
    }
  }
  const std::string stamp = absl::FormatTime("%Y%m%d_%H%M%S", at, absl::UTCTimeZone());
  if (cleaned.empty()) return StrCat("kestrane_logs_", stamp, ".tar.gz");
  return StrCat("kestrane_", cleaned, "_", stamp, ".tar.gz");
}

}  // namespace ks::logging
