// Reading the newest lines of a JSON-lines log, backwards from each file's end.
#include "logging/recent.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/strings.h"
#include "base/text.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

constexpr size_t kBlockBytes = 64 << 10;
constexpr size_t kMaxDetailChars = 400;
// The order here is the order of the parts in the detail text.
constexpr std::string_view kDetailKeys[] = {"path", "source", "detail", "err", "action", "file"};

// Very large and very small values get an exponent: 250000 stays "250000", while 1500000 becomes
// "1.5e+06". Zero is excepted, as it would otherwise count as very small. A failed conversion
// gives an empty string, which Detail leaves out.
std::string NumberText(double v) {
  char buf[64];
  const double a = std::fabs(v);
  const auto format =
      a != 0 && (a >= 1e6 || a < 1e-4) ? std::chars_format::scientific : std::chars_format::fixed;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string ValueText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return NumberText(v.get<double>());
  // The replace handler substitutes invalid UTF-8 in nested values, where the default handler
  // would throw.
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TextMember(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Joins the known members that are present, not null and not empty:
// {"path":"/a","file":null,"err":"x"} gives "path=/a · err=x".
std::string Detail(const nlohmann::json& obj) {
  std::string out;
  for (std::string_view key : kDetailKeys) {
    auto it = obj.find(std::string(key));
    if (it == obj.end() || it->is_null()) continue;
    const std::string text = ValueText(*it);
    if (text.empty()) continue;
    if (!out.empty()) out += " · ";
    StrAppend(&out, key, "=", text);
  }
  out = std::string(TrimSpace(out));
  if (CountRunes(out) > kMaxDetailChars) {
    size_t at = 0;
    // Steps over whole code points to find the byte offset of the cut, so that no multi-byte
    // character is split.
    for (size_t i = 0; i < kMaxDetailChars; ++i) {
      size_t n = 0;
      DecodeRune(std::string_view(out).substr(at), &n);
      at += n;
    }
    out = StrCat(out.substr(0, at), "…");
  }
  return out;
}

std::optional<LogLine> Parse(std::string_view text) {
  nlohmann::json obj = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Malformed input yields a discarded value instead of an exception, so this one test turns away
  // both bad JSON and JSON that is not an object.
  if (!obj.is_object()) return std::nullopt;
  LogLine line;
  absl::Time t;
  std::string err;
  // The time is assigned only after a successful parse; otherwise the epoch default stays, which
  // ToJson prints as year 0001.
  if (absl::ParseTime(absl::RFC3339_full, TextMember(obj, "time"), &t, &err)) line.time = t;
  line.level = TextMember(obj, "level");
  line.message = RedactText(TextMember(obj, "msg"));
  line.detail = RedactText(Detail(obj));
  line.code = TextMember(obj, "error_code");
  line.request_id = TextMember(obj, "request_id");
  return line;
}

}  // namespace

nlohmann::ordered_json LogLine::ToJson() const {
  nlohmann::ordered_json out = {
      // The zero time keeps its four-digit year, as readers of RFC 3339 expect.
      {"time", time == absl::UniversalEpoch()
                   ? std::string("0001-01-01T00:00:00Z")
                   : absl::FormatTime("%Y-%m-%dT%H:%M:%E*SZ", time, absl::UTCTimeZone())},
      {"level", level},
      {"message", message}};
  if (!detail.empty()) out["detail"] = detail;
  if (!code.empty()) out["code"] = code;
  if (!request_id.empty()) out["request_id"] = request_id;
  return out;
}

// The comparison is case-sensitive, so "warn" ranks 0. An unknown word used as the least level
// therefore lets all lines through.
int LevelRank(std::string_view level) {
  if (level == "INFO") return 1;
  if (level == "WARN") return 2;
  if (level == "ERROR") return 3;
  return 0;
}

void EachLineBackwards(const std::string& path, size_t max_line,
                       const std::function<bool(std::string_view)>& line) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Closes the descriptor on each of the early returns below, and if the callback throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  off_t pos = ::lseek(fd, 0, SEEK_END);
  if (pos < 0) return;
  std::string partial;  // the start of the file's earliest line seen so far, its front unread
  std::string buf;
  bool newest = true;  // the text after the file's last line end is no line
  while (pos > 0) {
    const size_t n = static_cast<size_t>(std::min<off_t>(pos, kBlockBytes));
    pos -= static_cast<off_t>(n);
    buf.resize(n);
    // A failed or short read, as when the file shrinks meanwhile, ends the walk; lines already
    // handed over stand.
    if (::pread(fd, buf.data(), n, pos) != static_cast<ssize_t>(n)) return;
    // The carried text follows this block in the file, so appending it rejoins a line that crosses
    // the block boundary.
    buf += partial;
    size_t end = buf.size();
    for (size_t i = buf.size(); i-- > 0;) {
      if (buf[i] != '\n') continue;
      const std::string_view text = std::string_view(buf).substr(i + 1, end - i - 1);
      if (text.size() > max_line) return;
      // For "a\nb\n" the empty text after the final line end is skipped, then "b" and "a" are
      // passed on. Other empty lines do reach the callback. The view points into `buf`, which the
      // next block overwrites, so the callback must copy what it keeps.
      if (!(newest && text.empty()) && !line(text)) return;
      newest = false;
      end = i;
    }
    partial.assign(buf, 0, end);
    // Stops a line without an end from growing the buffer block after block.
    if (partial.size() > max_line) return;
  }
  // The file's first line has no line end before it, so it is delivered here. An empty file leaves
  // `newest` true and calls nothing.
  if (!partial.empty() || !newest) line(partial);
}

std::vector<LogLine> RecentLog(const std::string& dir, std::string_view stem,
                               std::string_view least_level, size_t count) {
  std::vector<LogLine> out;
  const int least = LevelRank(least_level);
  const std::string current = (std::filesystem::path(dir) / StrCat(stem, ".jsonl")).string();
  // Copy 0 is the live file and higher numbers are older, which keeps the result newest first
  // across files. A missing copy adds nothing and the loop goes on; a count of 0 opens no file.
  for (int copy = 0; copy <= 5 && out.size() < count; ++copy) {
    const std::string path = copy == 0 ? current : StrCat(current, ".", copy);
    EachLineBackwards(path, kMaxLogLineBytes, [&](std::string_view text) {
      std::optional<LogLine> line = Parse(text);
      if (line && LevelRank(line->level) >= least) out.push_back(std::move(*line));
      return out.size() < count;
    });
  }
  return out;
}

}  // namespace ks::logging
