/*
 * Checks the forwarding settings and turns a log text into one bounded syslog message.
 * Config::Format builds the header first, because its length decides how much room FitText has for
 * the text; FitText tries CutJson, which shortens string values so the text stays JSON, and falls
 * back to a plain cut at the end. Config::frame then adds the byte count for stream transports.
 * Check rejects a wrong setting by name, whereas FacilityCode and SlogLevel quietly fall back to
 * defaults. Nothing here keeps state between calls.
 */
#include "syslogfwd/config.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "syslogfwd/tls.h"

namespace ks::syslogfwd {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 12> kFacilities = {{
    {"local0", 16},
    {"local1", 17},
    {"local2", 18},
    {"local3", 19},
    {"local4", 20},
    {"local5", 21},
    {"local6", 22},
    {"local7", 23},
    {"user", 1},
    {"daemon", 3},
    {"auth", 4},
    {"authpriv", 10},
}};
constexpr std::array<std::string_view, 3> kTransports = {"tls", "tcp", "udp"};
constexpr std::array<std::string_view, 3> kLevels = {"info", "warn", "error"};

constexpr std::string_view kCutMarker = "\xE2\x80\xA6[cut]";  // U+2026 and "[cut]": 8 bytes

template <class Range>
std::string JoinNames(const Range& names) {
  std::vector<std::string> out;
  for (const auto& n : names) {
    if constexpr (std::is_same_v<std::decay_t<decltype(n)>, std::string_view>) {
      out.emplace_back(n);
    } else {
      out.emplace_back(n.first);
    }
  }
  return absl::StrJoin(out, ", ");
}

template <class Range>
bool Contains(const Range& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

std::string HostName() {
  // The buffer is zeroed and its last byte is not offered to gethostname, so a name cut to fit
  // still ends in a null byte.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
  return std::string(buf);
}

// A JSON string's contents inside a text: [begin, end) between its quotes.
struct Span {
  size_t begin;
  size_t end;
};

// The strings of a JSON text, or nothing when the text does not look like
// one JSON object or array with closed strings.
std::vector<Span> JsonStrings(std::string_view text) {
  std::vector<Span> spans;
  if (text.empty() || (text.front() != '{' && text.front() != '[')) return {};
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '"') continue;
    const size_t begin = pos + 1;
    size_t k = begin;
    while (k < text.size() && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
    // An escape advances two bytes, so an escaped quote does not close the string; reaching the
    // end without a closing quote rejects the whole text rather than giving partial spans.
    if (k >= text.size()) return {};
    spans.push_back(Span{begin, k});
    pos = k;
  }
  return spans;
}

// The longest prefix of the JSON string contents `s` of at most `max_bytes`
// that ends neither inside an escape sequence nor inside a character.
size_t SafeJsonCut(std::string_view s, size_t max_bytes) {
  size_t safe = 0;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t step = 1;
    if (s[pos] == '\\') {
      // A Unicode escape (backslash, u, four digits) is six bytes and other escapes two; each is
      // kept or dropped as a whole.
      step = (pos + 1 < s.size() && s[pos + 1] == 'u') ? 6 : 2;
    } else if (static_cast<unsigned char>(s[pos]) >= 0xC0) {
      const auto lead = static_cast<unsigned char>(s[pos]);
      step = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    }
    if (pos + step > max_bytes) break;
    pos += step;
    safe = pos;
  }
  return std::min(safe, s.size());
}

// Shortens the strings of a JSON text, longest first, until the text fits
// `room`; each shortened string ends in the cut marker. The cuts are planned
// on the original text and applied in one rebuild, so the work stays
// proportional to the text. Returns nothing when the text is no JSON or
// cannot be made to fit this way.
std::optional<std::string> CutJson(std::string_view text, size_t room) {
  const std::vector<Span> spans = JsonStrings(text);
  if (spans.empty() || text.size() <= room) return std::nullopt;
  std::vector<size_t> order(spans.size());
  for (size_t idx = 0; idx < order.size(); ++idx) order[idx] = idx;
  auto length = [&](size_t idx) { return spans[idx].end - spans[idx].begin; };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return length(a) > length(b); });
  // Marks a string to copy whole; 0 cannot serve, since a string may be cut down to the marker
  // alone.
  constexpr size_t kUntouched = std::string_view::npos;
  std::vector<size_t> keep(spans.size(), kUntouched);
  size_t excess = text.size() - room;
  for (size_t idx : order) {
    const size_t len = length(idx);
    // Strings are visited longest first, so once one is no longer than the 8-byte marker, no later
    // one can save anything either.
    if (excess == 0 || len <= kCutMarker.size()) break;
    // Takes the whole excess from this string if it can. With len 100 and excess 20, keep_max is
    // 72 and saved is 20; with excess 95, keep_max is 0, saved is 92, and the next string has to
    // give the remaining 3. A cut moved back to a character boundary saves more than asked, which
    // is why excess is clamped at 0 below.
    const size_t keep_max = len > excess + kCutMarker.size() ? len - excess - kCutMarker.size() : 0;
    keep[idx] = SafeJsonCut(text.substr(spans[idx].begin, len), keep_max);
    const size_t saved = len - keep[idx] - kCutMarker.size();
    excess = saved >= excess ? 0 : excess - saved;
  }
  if (excess > 0) return std::nullopt;
  std::string out;
  out.reserve(room);
  size_t copied = 0;
  for (size_t idx = 0; idx < spans.size(); ++idx) {
    // Spans run in text order, so a skipped string is copied later together with the text around
    // it.
    if (keep[idx] == kUntouched) continue;
    out.append(text.substr(copied, spans[idx].begin + keep[idx] - copied));
    out.append(kCutMarker);
    // Resumes at the closing quote, leaving out the cut tail.
    copied = spans[idx].end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

slog::Level Config::SlogLevel() const {
  if (level == "warn") return slog::Level::kWarn;
  if (level == "error") return slog::Level::kError;
  return slog::Level::kInfo;
}

std::string Config::EffectiveTransport() const {
  return transport.empty() ? std::string("tls") : transport;
}

size_t Config::max() const {
  return EffectiveTransport() == "udp" ? kMaxUdpMessage : kMaxTlsTcpMessage;
}

bool SplitHostPort(std::string_view addr, std::string* host, std::string* port) {
  const size_t colon = addr.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view h;
  if (!addr.empty() && addr.front() == '[') {
    const size_t close = addr.find(']');
    // The closing bracket must sit directly before the last colon: in [::1]:6514 they are at 4 and
    // 5, and the host is ::1.
    if (close == std::string_view::npos || close + 1 != colon) return false;
    h = addr.substr(1, close - 1);
  } else {
    h = addr.substr(0, colon);
    // A bare IPv6 address is refused, since its last colon could belong to the address.
    if (h.find(':') != std::string_view::npos) return false;
  }
  const std::string_view p = addr.substr(colon + 1);
  if (h.find_first_of("[]") != std::string_view::npos ||
      p.find_first_of("[]") != std::string_view::npos) {
    return false;
  }
  if (host != nullptr) *host = std::string(h);
  if (port != nullptr) *port = std::string(p);
  return true;
}

int FacilityCode(std::string_view name) {
  for (const auto& [n, code] : kFacilities) {
    if (n == name) return code;
  }
  return 16;
}

void Config::Check() const {
  if (addr.empty()) return;
  if (!SplitHostPort(addr, nullptr, nullptr)) {
    Errorf<InvalidArgument>(
        "KS_SYSLOG_ADDR=%s must be host:port (for example siem.example.org:6514)", Quote(addr));
  }
  if (!Contains(kTransports, EffectiveTransport())) {
    Errorf<InvalidArgument>("KS_SYSLOG_TRANSPORT=%s: one of %s", Quote(transport),
                            JoinNames(kTransports));
  }
  // Tested here because FacilityCode turns an unknown name into local0 without reporting it.
  if (!facility.empty()) {
    bool known = false;
    for (const auto& f : kFacilities) known = known || f.first == facility;
    if (!known) {
      Errorf<InvalidArgument>("KS_SYSLOG_FACILITY=%s: one of %s", Quote(facility),
                              JoinNames(kFacilities));
    }
  }
  if (!level.empty() && !Contains(kLevels, level)) {
    Errorf<InvalidArgument>("KS_SYSLOG_LEVEL=%s: one of %s", Quote(level), JoinNames(kLevels));
  }
  if (cert_file.empty() != key_file.empty()) {
    throw InvalidArgument("KS_SYSLOG_CERT and KS_SYSLOG_KEY must be set together");
  }
  // key_file needs no test of its own: the check above lets it be set only along with cert_file.
  if (EffectiveTransport() != "tls" && (!ca_file.empty() || !cert_file.empty())) {
    throw InvalidArgument(
        "KS_SYSLOG_CA, KS_SYSLOG_CERT and KS_SYSLOG_KEY are for KS_SYSLOG_TRANSPORT=tls");
  }
  (void)TlsConfig(*this);
}

std::string Field(std::string_view in, size_t limit) {
  std::string out;
  for (char c : in) {
    // The limit counts kept bytes, so dropped ones use none of it. Spaces are dropped too, which
    // keeps a value from splitting into two header fields.
    if (out.size() >= limit) break;
    const auto b = static_cast<unsigned char>(c);
    if (b >= 33 && b <= 126) out.push_back(c);
  }
  return out.empty() ? std::string("-") : out;
}

std::string Timestamp(absl::Time t, absl::TimeZone zone) {
  std::string out = absl::FormatTime("%Y-%m-%dT%H:%M:%E6S", t, zone);
  if (zone.At(t).offset == 0) {
    out.push_back('Z');
  } else {
    out += absl::FormatTime("%Ez", t, zone);
  }
  return out;
}

std::string Config::Format(absl::Time at, Severity sev, std::string_view msgid,
                           std::string_view msg, size_t largest) const {
  // Facility times 8 plus severity: local0 (16) with kWarning (4) gives 132.
  const int pri = FacilityCode(facility) * 8 + static_cast<int>(sev);
  const std::string host = hostname.empty() ? HostName() : hostname;
  std::string out = absl::StrFormat("<%d>1 %s %s %s %d %s - ", pri, Timestamp(at), Field(host, 255),
                                    Field(app, 48), static_cast<int>(::getpid()), Field(msgid, 32));
  // The header counts towards the largest size; the comparison keeps the unsigned subtraction from
  // wrapping.
  const size_t room = largest > out.size() ? largest - out.size() : 0;
  out.append(FitText(msg, room));
  return out;
}

std::string FitText(std::string_view msg, size_t room) {
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.remove_suffix(1);
  if (msg.size() <= room) return std::string(msg);
  // Below 8 bytes the subtraction in the last line would wrap.
  if (room < kCutMarker.size()) return std::string(kCutMarker);
  if (std::optional<std::string> cut = CutJson(msg, room)) return *std::move(cut);
  return StrCat(CutUtf8(msg, room - kCutMarker.size()), kCutMarker);
}

std::string Config::frame(std::string_view msg) const {
  if (EffectiveTransport() == "udp") return std::string(msg);
  // Octet counting: the text hello becomes "5 hello". The count is in bytes, not characters.
  return StrCat(msg.size(), " ", msg);
}

}  // namespace ks::syslogfwd
