// The console's log and audit pages and their downloads.
#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "api/reply.h"
#include "api/stream_reply.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "logging/recent.h"
#include "logging/redact.h"
#include "manager/console_internal.h"

namespace ks::manager {
namespace {

// Turns log files and audit rows into JSON pages and streamed downloads. The two page handlers
// gather at most PageLimit entries and answer in one go. The two download handlers do their
// preparation first, record the download in the audit trail, set status and headers, and then give
// StreamReply a callback that writes the body piece by piece. Downloaded log lines pass through
// SendRedacted; downloaded audit entries pass through AuditCsvRow, which sends each cell through
// AuditCsvCell.
constexpr int64_t kMaxDownloadRows = 1000000;

struct ChosenLog {
  std::string dir;
  std::string name;  // "app" or "manager"
};

// Anything but "manager", a missing parameter included, selects the app's log. The name is thus
// one of two fixed words, so it can go into the download's file name without escaping.
ChosenLog LogDir(const Manager& m, const api::Call& call) {
  if (call.Query("log") == "manager") return {m.cfg().ManagerDir(), "manager"};
  return {m.cfg().log_dir, "app"};
}

// Sends each line of the file at `path` redacted, up to a line longer than the reader takes.
void SendRedacted(const std::string& path, api::ReplyWriter& out) {
  std::ifstream in(path, std::ios::binary);
  // A log copy that does not exist adds nothing to the download, so LogsDownload can list every
  // possible copy without checking first.
  if (!in) return;
  std::string line;
  std::string block(64 << 10, '\0');
  // The last read usually comes up short and sets the stream's fail state, but gcount still gives
  // the bytes that arrived; they are handled below before the loop condition ends the loop.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    std::string_view got(block.data(), static_cast<size_t>(in.gcount()));
    while (!got.empty()) {
      const size_t nl = got.find('\n');
      // A line can span blocks: "ab\ncd" sends "ab" and keeps "cd" in line until a later block
      // brings its newline. Redaction therefore sees whole lines, not halves of a secret cut at a
      // block edge.
      line.append(got.substr(0, nl));
      if (line.size() > logging::kMaxLogLineBytes) return;
      if (nl == std::string_view::npos) break;
      out.Write(logging::RedactText(line));
      out.Write("\n");
      line.clear();
      got.remove_prefix(nl + 1);
    }
  }
  // The file's last line may lack a newline; it is sent with one, so that the next file starts on
  // a line of its own.
  if (!line.empty()) {
    out.Write(logging::RedactText(line));
    out.Write("\n");
  }
}

}  // namespace

// A cell of the audit CSV: guarded against formulas (every cell, numbers too), then quoted.
std::string AuditCsvCell(std::string_view cell) {
  std::string out;
  // The guard must come before the quoting, which then wraps the apostrophe too: =A1,B1 becomes
  // '=A1,B1 and then "'=A1,B1". Only the first character counts, so a-b stays as it is while -5
  // becomes '-5.
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos) {
    out = "'";
  }
  out += cell;
  const bool quote = out.find_first_of(",\"\r\n") != std::string::npos ||
                     (!out.empty() && absl::ascii_isspace(static_cast<unsigned char>(out[0]))) ||
                     out == "\\.";
  if (!quote) return out;
  return StrCat("\"", absl::StrReplaceAll(out, {{"\"", "\"\""}}), "\"");
}

std::string AuditCsvRow(const AuditEntry& e) {
  const std::string detail =
      absl::StrReplaceAll((e.detail.is_object() ? e.detail : nlohmann::json::object())
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          {{"<", "\\u003c"}, {">", "\\u003e"}, {"&", "\\u0026"}});
  const std::string cells[] = {absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", e.at, absl::UTCTimeZone()),
                               e.actor,
                               e.action,
                               e.target,
                               detail,
                               e.ip};
  std::string row;
  // An empty row marks the first cell. This works because the first cell is the time, which is
  // never empty; an empty first cell would lose its comma.
  for (const std::string& c : cells) StrAppend(&row, row.empty() ? "" : ",", AuditCsvCell(c));
  return row + "\n";
}

void Console::Logs(api::Call& call) const {
  std::string level = absl::AsciiStrToUpper(call.Query("level"));
  if (level != "DEBUG" && level != "INFO" && level != "WARN" && level != "ERROR") level = "INFO";
  const ChosenLog log = LogDir(m_, call);
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const logging::LogLine& l : logging::RecentLog(log.dir, brand::Current().file_stem, level,
                                                      static_cast<size_t>(PageLimit(call)))) {
    lines.push_back(l.ToJson());
  }
  api::WriteJson(call, 200,
                 {{"log", log.name}, {"level", level}, {"dir", log.dir}, {"lines", lines}});
}

void Console::LogsDownload(api::Call& call, const Account& who) const {
  const ChosenLog log = LogDir(m_, call);
  const brand::Brand& b = brand::Current();
  const std::string current = (std::filesystem::path(log.dir) / b.LogFile()).string();
  std::vector<std::string> files;
  // Highest number first and the current file last, so that rotated copies come out in order of
  // age.
  for (int copy = 5; copy >= 1; --copy) files.push_back(StrCat(current, ".", copy));
  files.push_back(current);
  Record(call, who.username, "logs.download", log.name);
  call.response.result(200);
  call.response.set(api::http::field::content_type, "application/x-ndjson; charset=utf-8");
  call.response.set(
      api::http::field::content_disposition,
      StrCat("attachment; filename=\"", b.file_prefix, "-", log.name, "-log-",
             absl::FormatTime("%Y%m%d-%H%M%S", absl::Now(), absl::UTCTimeZone()), ".jsonl\""));
  api::StreamReply(call, m_.log(), "log download failed",
                   [files = std::move(files)](api::ReplyWriter& out) {
                     for (const std::string& f : files) SendRedacted(f, out);
                   });
}

void Console::AuditPage(api::Call& call) const {
  try {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const AuditEntry& e : store_.AuditRows(call.Query("q"), "", PageLimit(call))) {
      entries.push_back(e.ToJson());
    }
    api::WriteJson(call, 200, {{"entries", entries}});
  } catch (const std::exception& e) {  // the general error, logged
    WriteError(call, e);
  }
}

void Console::AuditDownload(api::Call& call, const Account& who) const {
  const std::string words = call.Query("q");
  // A first pass counts the rows (and proves the trail readable before anything is sent);
  // the file then holds exactly those rows, read again a page at a time.
  int64_t rows = 0;
  int64_t below = 0;
  try {
    rows = store_.EachAuditRow(words, "", kMaxDownloadRows, [&](const AuditEntry& e) {
      // Keeps one more than the first id visited: 41 gives 42. This relies on EachAuditRow
      // visiting the highest id first. The second pass uses it as its bound, so entries added
      // meanwhile, such as the one Record writes below for this very download, stay out.
      if (below == 0) below = e.id + 1;
    });
  } catch (const std::exception& e) {  // the general error, logged; nothing sent yet
    return WriteError(call, e);
  }
  Record(call, who.username, "audit.download", "", {{"entries", rows}});
  call.response.result(200);
  call.response.set(api::http::field::content_type, "text/csv; charset=utf-8");
  call.response.set(
      api::http::field::content_disposition,
      StrCat("attachment; filename=\"manager-audit-",
             absl::FormatTime("%Y-%m-%d", absl::Now(), absl::LocalTimeZone()), ".csv\""));
  // The callback holds copies of words, rows and below but only a reference to the store, which
  // must outlive the download.
  api::StreamReply(call, m_.log(), "audit download failed",
                   [&store = store_, words, rows, below](api::ReplyWriter& out) {
                     out.Write("when,who,action,target,detail,ip\n");
                     // With no rows, below is still 0 and is no usable bound; the file is then the
                     // header line alone.
                     if (rows == 0) return;
                     store.EachAuditRow(
                         words, "", rows, [&](const AuditEntry& e) { out.Write(AuditCsvRow(e)); },
                         below);
                   });
}

}  // namespace ks::manager
