// Asking the application whether it answers, and which version its log says has started.
#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "llm/http_client.h"
#include "net/loopback_tls.h"
#include "upgrade/system.h"

namespace ks::upgrade {
namespace {

// Checks a running application from two sides: a request to its health address, and a search of
// its log for the latest start. Healthy builds the address with BaseUrl, returns quietly on a good
// answer and throws Unavailable on a bad one or none. StartedVersion reads the log through
// EachLine and hands back the version of the last matching entry. The two share no state, and a
// caller that wants to know which version is up needs both, because the health answer is not
// searched for a version.
constexpr size_t kHealthBodyLimit = 4096;
constexpr size_t kLogLineLimit = size_t{4} << 20;

// Host and port of "host:port" or "[v6]:port"; nullopt when the text does not split so.
std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view listen) {
  // "[::1]:8443" gives "::1" and "8443". "[::1]" alone fails the size test, and "::1:8443" fails
  // below because a second colon leaves the split unclear.
  if (listen.starts_with("[")) {
    const size_t close = listen.find(']');
    if (close == std::string_view::npos || close + 1 >= listen.size() || listen[close + 1] != ':') {
      return std::nullopt;
    }
    return std::pair{std::string(listen.substr(1, close - 1)),
                     std::string(listen.substr(close + 2))};
  }
  const size_t colon = listen.find(':');
  if (colon == std::string_view::npos || listen.find(':', colon + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::pair{std::string(listen.substr(0, colon)), std::string(listen.substr(colon + 1))};
}

bool HealthyBody(const std::string& body) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
  // object. The body must hold a real boolean: {"ok":true} passes, {"ok":1} and {"ok":"true"} do
  // not.
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object()) return false;
  const auto ok = doc.find("ok");
  return ok != doc.end() && ok->is_boolean() && ok->get<bool>();
}

// Calls `line` with each line of the file, up to the first line longer than the limit.
template <class OnLine>
void EachLine(int fd, OnLine&& line) {
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      if (end - start > kLogLineLimit) return;
      line(std::string_view(pending).substr(start, end - start));
    }
    // Keeps just the unfinished tail for the next read. The views given to `line` point into this
    // buffer, so a callback must copy what it wants to keep.
    pending.erase(0, start);
    if (pending.size() > kLogLineLimit) return;
  }
  if (!pending.empty()) line(pending);
}

}  // namespace

std::string BaseUrl(const settings::Settings& cfg) {
  std::string host = "127.0.0.1";
  std::string port = cfg.listen;
  if (const auto split = SplitHostPort(cfg.listen)) std::tie(host, port) = *split;
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::") host = "::1";
  if (host.find(':') != std::string::npos) host = StrCat("[", host, "]");
  return StrCat(cfg.tls_cert.empty() ? "http://" : "https://", host, ":", port);
}

void Healthy(const Context& ctx, const settings::Settings& cfg) {
  llm::HttpClient::Options options;
  // The caller's context is the only limit on the check.
  options.connect_timeout = absl::Hours(24);
  options.total_timeout = absl::Hours(24);
  options.direct = true;
  if (!cfg.tls_cert.empty()) options.verify_peer = net::LoopbackTls(cfg.tls_cert).verify;
  const llm::HttpClient client(std::move(options));
  const llm::HttpReply reply = client.Send(
      ctx, {.method = "GET", .url = StrCat(BaseUrl(cfg), "/api/health")}, kHealthBodyLimit);
  if (!reply.failure.empty()) Errorf<Unavailable>("it does not answer at %s", cfg.listen);
  if (reply.status == 200 && !reply.too_large && HealthyBody(reply.body)) return;
  Errorf<Unavailable>("%s answers at %s, but not as a healthy %s (HTTP %d)", cfg.listen, cfg.listen,
                      brand::Current().product, reply.status);
}

std::optional<std::string> StartedVersion(const std::string& path, absl::Time since) {
  UniqueFd fd;
  try {
    fd = OpenInLogDir(path, O_RDONLY);
  } catch (const KindError&) {
    return std::nullopt;
  }
  std::optional<std::string> found;
  EachLine(fd.get(), [&](std::string_view line) {
    // A cheap text search spares most lines the JSON parse; the real test is on "msg" below.
    if (line.find("\"listening\"") == std::string_view::npos) return;
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object()) return;
    const auto msg = entry.find("msg");
    const auto time = entry.find("time");
    const auto version = entry.find("version");
    if (msg == entry.end() || !msg->is_string() || *msg != "listening") return;
    if (time == entry.end() || !time->is_string()) return;
    const std::optional<absl::Time> at = ParseRFC3339(time->get<std::string>());
    if (!at || *at < since) return;
    // Later entries overwrite earlier ones, so the last start wins. An empty string means a start
    // was found without a version, which differs from nullopt, no start at all.
    found = version != entry.end() && version->is_string() ? version->get<std::string>() : "";
  });
  return found;
}

}  // namespace ks::upgrade
