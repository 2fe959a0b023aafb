/*
 * Receives the browser's redirect at the end of a sign-in through a small one-shot HTTP listener
 * on the loopback address. The constructor binds a port, uri gives the address to put in the
 * sign-in request, and AwaitCode then accepts connections one after another. Each goes through
 * ReadTarget, which extracts the request target, and FieldsOf, which decodes its query, before
 * Answer sends a page back. Requests without a code or an error are answered and the wait goes on;
 * the first one that has either ends it with a code or an exception.
 */
#include "live/entra/loopback_redirect.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/errors.h"

namespace ks::live::entra {
namespace {

// Checked before each read rather than after, so a request may end up larger by almost one
// 2048-byte buffer.
constexpr size_t kMaxRequestBytes = 8 * 1024;
// How often a wait looks at the context's cancellation.
constexpr int kPollSliceMillis = 200;

// Closes the socket when it goes out of scope.
class Socket {
 public:
  // Takes ownership of the descriptor. A negative one, from a failed accept, is allowed and never
  // closed.
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice, and the second close could hit an unrelated file
  // that had since been given the number.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until `fd` is readable; false when the context ended first.
bool WaitReadable(const Context& ctx, int fd) {
  while (!ctx.Done()) {
    const absl::Duration left = std::min(ctx.Remaining(), absl::Milliseconds(kPollSliceMillis));
    pollfd entry{fd, POLLIN, 0};
    // The conversion drops fractions of a millisecond, so 0.4 ms left would become 0 and the loop
    // would spin without sleeping; the added 1 makes it wait 1 ms. A full slice waits 201 ms.
    const int ready = poll(&entry, 1, static_cast<int>(absl::ToInt64Milliseconds(left)) + 1);
    // poll also counts a hang-up or socket error as ready; the accept or recv that follows then
    // finds out which it was.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR)
      Errorf<IoError>("waiting for the browser: %s", strerror(errno));
  }
  return false;
}

// The request target of one browser request ("/?code=..."), or nothing when it was cut short.
std::optional<std::string> ReadTarget(const Context& ctx, int fd) {
  std::string request;
  char buffer[2048];
  // Only the headers are awaited, up to their blank line; a body is not needed because the answer
  // is in the request target.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    if (!WaitReadable(ctx, fd)) return std::nullopt;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // 0 means the browser closed the connection before the headers ended, a negative value that
    // the read failed; both count as cut short.
    if (got <= 0) return std::nullopt;
    request.append(buffer, static_cast<size_t>(got));
  }
  // The target lies between the first two spaces: in "GET /?code=a HTTP/1.1" they are at 3 and 12,
  // which gives the 8 characters "/?code=a".
  const size_t start = request.find(' ');
  const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  if (request.rfind("GET ", 0) != 0 || end == std::string::npos) return std::nullopt;
  return request.substr(start + 1, end - start - 1);
}

// Title and text go into the page without HTML escaping, so pass fixed wording only. The
// directory's own error text goes into the exception instead.
void Answer(int fd, int status, std::string_view title, std::string_view text) {
  const std::string page = absl::StrFormat(
      "<!doctype html><meta charset=\"utf-8\"><title>%s</title><p>%s</p>", title, text);
  const std::string reply = absl::StrFormat(
      "HTTP/1.1 %d %s\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %d\r\n"
      "Connection: close\r\n\r\n%s",
      status, status == 200 ? "OK" : "Bad Request", page.size(), page);
  // Best effort: the browser may already have gone; the sign-in's outcome does not depend on it.
  (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

struct RedirectFields {
  std::string code, state, error, description;
};

// Names and values arrive percent-decoded, so "code=a%2Fb" gives "a/b". When a name is repeated
// the last value wins, and the path is not looked at.
std::optional<RedirectFields> FieldsOf(std::string_view target) {
  const auto parsed = boost::urls::parse_origin_form(target);
  if (!parsed) return std::nullopt;
  RedirectFields fields;
  for (const auto& param : parsed->params()) {
    if (param.key == "code") fields.code = param.value;
    if (param.key == "state") fields.state = param.value;
    if (param.key == "error") fields.error = param.value;
    if (param.key == "error_description") fields.description = param.value;
  }
  if (fields.code.empty() && fields.error.empty()) return std::nullopt;
  return fields;
}

}  // namespace

// The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname then
// reads back which it was.
LoopbackRedirect::LoopbackRedirect() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // The reason is copied before close, which may overwrite errno. The socket is closed by hand
    // because a destructor does not run for an object whose constructor throws.
    const std::string reason = strerror(errno);
    if (listener_ >= 0) close(listener_);
    Errorf<IoError>("listening for the browser's sign-in on 127.0.0.1: %s", reason);
  }
  port_ = ntohs(address.sin_port);
}

LoopbackRedirect::~LoopbackRedirect() { close(listener_); }

std::string LoopbackRedirect::uri() const { return absl::StrCat("http://localhost:", port_); }

std::string LoopbackRedirect::AwaitCode(const Context& ctx, std::string_view state) {
  while (WaitReadable(ctx, listener_)) {
    const Socket client(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    if (client.fd() < 0) continue;
    const std::optional<std::string> target = ReadTarget(ctx, client.fd());
    const std::optional<RedirectFields> fields =
        target ? FieldsOf(*target) : std::optional<RedirectFields>();
    if (!fields) {
      Answer(client.fd(), 400, "Not a sign-in", "This address only receives a sign-in.");
      continue;
    }
    // Compared before the error or the code is used, so nothing from a foreign answer is reported
    // or returned. A mismatch ends the wait, unlike a request with no answer in it.
    if (fields->state != state) {
      Answer(client.fd(), 400, "Sign-in refused", "This sign-in was not started here.");
      throw PermissionDenied("the browser's answer did not belong to this sign-in (state differs)");
    }
    if (!fields->error.empty()) {
      Answer(client.fd(), 400, "Sign-in failed", "The sign-in did not complete.");
      Errorf<PermissionDenied>("the sign-in was refused: %s%s", fields->error,
                               fields->description.empty() ? "" : ": " + fields->description);
    }
    Answer(client.fd(), 200, "Signed in", "You are signed in. You can close this window.");
    return fields->code;
  }
  // Reached only once the context has ended. Check throws its Canceled or Timeout; the throw after
  // it keeps the function from ending without a value.
  ctx.Check();
  throw Timeout("context deadline exceeded");
}

}  // namespace ks::live::entra
