// Readers of what the time tools and resolv.conf say: pure functions over their text.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>

#include "base/strings.h"
#include "manager/host.h"

namespace ks::manager {
namespace {

// Each line holding `separator`, split at its first one, both sides trimmed.
template <class F>
void EachPair(std::string_view text, char separator, F f) {
  // Only the first separator splits: "Ref time (UTC) : Thu 10:20:30" gives the name "Ref time
  // (UTC)" and the value "Thu 10:20:30", colons kept. Trimming also removes the carriage return of
  // Windows line ends.
  for (absl::string_view line : absl::StrSplit(ToAbsl(text), '\n')) {
    const size_t at = line.find(separator);
    if (at == absl::string_view::npos) continue;
    f(std::string(absl::StripAsciiWhitespace(line.substr(0, at))),
      std::string(absl::StripAsciiWhitespace(line.substr(at + 1))));
  }
}

// Any other text gives no value, which the page leaves out and the warnings take as unknown.
std::optional<bool> YesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

}  // namespace

// Matches the English field names exactly; a field that is absent or named otherwise leaves its
// member unset.
NtpView W32timeFrom(std::string_view output) {
  NtpView n;
  n.service = "w32time";
  if (absl::StripAsciiWhitespace(ToAbsl(output)).empty()) {
    n.detail = "the Windows Time service did not answer (w32tm /query /status)";
    n.enabled = false;
    return n;
  }
  EachPair(output, ':', [&](const std::string& name, std::string value) {
    if (name == "Source") {
      n.server = value;
      // These two sources are the computer's own clock, so the service runs but takes its time
      // from no server.
      n.enabled = !(value.starts_with("Local CMOS Clock") ||
                    value.starts_with("Free-running System Clock"));
    } else if (name == "Phase Offset") {
      // The unit must go before the number is parsed: "0.0015s" becomes 0.0015 and is stored as
      // 1.5 ms.
      if (value.ends_with('s')) value.pop_back();
      double seconds = 0;
      if (absl::SimpleAtod(value, &seconds)) n.offset_ms = seconds * 1000;
    } else if (name == "Leap Indicator") {
      // Leap indicator 3 is NTP's mark for a clock that is not synchronised; the tool prints the
      // digit first.
      n.synchronized = !value.starts_with("3");
    } else if (name == "Last Successful Sync Time") {
      n.last_sync = value;
    }
  });
  return n;
}

// Accepts the lines of both timedatectl commands in one text, since their keys differ. No offset
// is read here, so this path never leads to the offset warning.
NtpView TimedatectlFrom(std::string_view output) {
  NtpView n;
  n.service = "systemd-timesyncd";
  EachPair(output, '=', [&](const std::string& name, const std::string& value) {
    if (name == "NTP") n.enabled = YesNo(value);
    if (name == "NTPSynchronized") n.synchronized = YesNo(value);
    if (name == "ServerName" && !value.empty()) n.server = value;
  });
  return n;
}

NtpView ChronyFrom(std::string_view output) {
  NtpView n;
  n.service = "chronyd";
  // An answer from chronyc means that the daemon is running, so this needs no line of its own.
  n.enabled = true;
  EachPair(output, ':', [&](const std::string& name, const std::string& value) {
    if (name == "Reference ID") {
      // Takes what stands between the first opening and the last closing bracket: in "A1B2C3D4
      // (ntp1)" they are at 9 and 14, and substr(10, 4) gives "ntp1". Empty brackets leave the
      // server empty.
      const size_t open = value.find('('), close = value.rfind(')');
      if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        n.server = value.substr(open + 1, close - open - 1);
      }
    } else if (name == "System time") {
      // "0.000012345 seconds fast of NTP time": fast is ahead of the server.
      std::vector<std::string> words = absl::StrSplit(value, ' ', absl::SkipEmpty());
      double seconds = 0;
      if (words.size() >= 3 && absl::SimpleAtod(words[0], &seconds)) {
        // Behind the server counts as negative: "0.5 seconds slow of NTP time" gives -500 ms, and
        // the same with "fast" gives 500.
        n.offset_ms = (words[2] == "slow" ? -seconds : seconds) * 1000;
      }
    } else if (name == "Leap status") {
      // Only this exact text means no; each other leap status counts as synchronised.
      n.synchronized = value != "Not synchronised";
    } else if (name == "Ref time (UTC)") {
      n.last_sync = value;
    }
  });
  return n;
}

DnsView ResolvConfFrom(std::string_view text) {
  DnsView out;
  for (absl::string_view line : absl::StrSplit(ToAbsl(text), '\n')) {
    line = absl::StripAsciiWhitespace(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::vector<std::string> words =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    // A keyword without a value is skipped, so words[1] below exists.
    if (words.size() < 2) continue;
    if (words[0] == "nameserver") {
      // A server named twice is kept once, at its first place, because the order is the order of
      // use.
      if (std::find(out.servers.begin(), out.servers.end(), words[1]) == out.servers.end()) {
        out.servers.push_back(words[1]);
      }
    } else if (words[0] == "search" || words[0] == "domain") {
      out.search.assign(words.begin() + 1, words.end());  // the last such line counts
    }
  }
  return out;
}

}  // namespace ks::manager
