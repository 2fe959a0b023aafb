// The Manager's side of the link to the application: the start of a process (token, command
// line, environment), the port preflight, the readiness probe and the internal calls.
#include "manager/link.h"

#include <absl/strings/str_format.h>
#include <unistd.h>

#include "base/strings.h"
#include "manager/listen.h"
#include "manager/manager.h"
#include "store/random.h"
#include "syslogfwd/config.h"

extern char** environ;

namespace ks::manager {
namespace {

// Largest answer body ToApp accepts, 8 MiB. The same number is printed in its error text, so the
// limit and the message cannot drift apart.
constexpr size_t kAnswerBytes = 8 << 20;
constexpr size_t kErrorBodyBytes = 64 << 10;
constexpr absl::Duration kReadyLimit = absl::Seconds(2);
// Equal to the overall time limit of client_. A call allowed more than this has to go through
// long_client_, or the client's own limit would end it first.
constexpr absl::Duration kShortCall = absl::Seconds(10);

std::string AppErrorText(const std::string& path, const std::string& message,
                         const std::string& detail) {
  std::string text = StrCat(path, ": ", message);
  if (!detail.empty()) text += StrCat(": ", detail);
  return text;
}

// A transport failure as the client reported it.
[[noreturn]] void TransportFailed(const llm::HttpReply& reply) {
  // A call that ran out of time or whose context ended throws Timeout, any other transport failure
  // Unavailable, so callers can tell the two apart by type.
  if (reply.timed_out || reply.context_ended) throw Timeout(reply.failure);
  throw Unavailable(reply.failure);
}

// A missing key and a value that is not a string both give "", so an oddly shaped error body never
// raises a JSON type error here.
std::string Text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The coded failure in an error body, or the uncoded one.
[[noreturn]] void Failed(const std::string& path, const llm::HttpReply& reply) {
  // Parsing runs with exceptions off: bad JSON gives a discarded value, which fails is_object()
  // and ends in the plain "HTTP status" error. A body marked too large is not parsed at all.
  nlohmann::json body =
      reply.too_large ? nlohmann::json() : nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const nlohmann::json& error = body["error"];
    std::string code = Text(error, "code");
    // An error object without a code is treated as uncoded, so every AppError thrown here carries
    // a non-empty code.
    if (!code.empty()) {
      throw AppError(path, reply.status, code, Text(error, "message"), Text(error, "detail"));
    }
  }
  Errorf<Unavailable>("%s: HTTP %d", path, reply.status);
}

}  // namespace

// The base class is initialised before the members, so the text is built from path, message and
// detail before they are moved from.
AppError::AppError(std::string path, int status, std::string code, std::string message,
                   std::string detail)
    : std::runtime_error(AppErrorText(path, message, detail)),
      path_(std::move(path)),
      status_(status),
      code_(std::move(code)),
      message_(std::move(message)),
      detail_(std::move(detail)) {}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& inherited,
                                          std::string_view token) {
  std::vector<std::string> env;
  env.reserve(inherited.size() + 2);
  for (const std::string& entry : inherited) {
    // Inherited entries are dropped, not just followed by new ones: with a name present twice,
    // which value the child reads would depend on how it searches its environment.
    if (entry.starts_with("KS_MANAGER_TOKEN=") || entry.starts_with("KS_MANAGED=")) continue;
    env.push_back(entry);
  }
  env.push_back("KS_MANAGED=1");
  env.push_back(StrCat("KS_MANAGER_TOKEN=", token));
  return env;
}

std::string AppBaseOf(std::string_view listen, bool tls) {
  std::string host, port;
  if (!syslogfwd::SplitHostPort(listen, &host, &port)) return "";
  if (host.empty() || host == "0.0.0.0" || host == "::") host = "127.0.0.1";
  if (host.find(':') != std::string::npos) host = StrCat("[", host, "]");
  return StrCat(tls ? "https://" : "http://", host, ":", port);
}

Prepared Manager::Command() {
  // Drawn before any member changes: if this throws, the previous token and settings stay in
  // force.
  std::string token = store::NewToken();
  std::vector<std::string> inherited;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    inherited.emplace_back(*entry);
  }
  Prepared prepared;
  prepared.program = opt_.program;
  prepared.args = {"serve"};
  if (!opt_.config_file.empty())
    prepared.args.insert(prepared.args.end(), {"-config", opt_.config_file});
  prepared.env = ChildEnvironment(inherited, token);
  // The settings are read before mu_ is taken, so other threads asking for the token or the
  // settings do not wait on the file.
  std::optional<settings::Settings> loaded;
  try {
    loaded = settings::Load(opt_.config_file, {});
  } catch (const std::exception& e) {  // the previous settings stay; the application says why
    log_.Warn("the app's settings could not be read again", {slog::String("err", e.what())});
  }
  // Token, account and settings change under one lock. From here on ToApp sends the new token,
  // which only a process started with the returned environment knows.
  std::lock_guard lock(mu_);
  token_ = std::move(token);
  account_.clear();
  if (loaded) app_cfg_ = std::move(*loaded);
  return prepared;
}

void Manager::Preflight() const {
  // The returned server is a temporary that is destroyed at the end of the statement, which frees
  // the port for the application. Only the bind matters, so the handler is empty and no TLS files
  // are passed.
  Listen(
      {cfg().listen, "KS_LISTEN", SettingsFileName(cfg())}, [](api::Call&) {}, {}, std::nullopt);
}

void Manager::Ready(const Context& ctx) const {
  std::string base = AppBase();
  if (base.empty()) Errorf<Unavailable>("KS_LISTEN=%s is not host:port", cfg().listen);
  llm::HttpReply reply =
      client_.Send(ctx.WithTimeout(kReadyLimit), {.method = "GET", .url = base + "/api/health"},
                   kErrorBodyBytes);
  // A body over the limit still proves that the application answered, so it is not a transport
  // failure; the status below decides.
  if (!reply.failure.empty() && !reply.too_large) TransportFailed(reply);
  if (reply.status != 200) Errorf<Unavailable>("health: HTTP %d", reply.status);
}

std::optional<nlohmann::json> Manager::ToApp(const Context& ctx, const AppCall& call) const {
  std::string base = AppBase();
  if (base.empty()) Errorf<Unavailable>("KS_LISTEN=%s is not host:port", cfg().listen);
  llm::HttpRequestSpec request{.method = call.method, .url = base + call.path};
  // The token is read anew for each call, because every start of the application replaces it.
  request.headers.emplace_back("X-KS-Manager-Token", CurrentToken());
  if (call.method != "GET") {
    request.headers.emplace_back("X-KS", "1");
    request.headers.emplace_back("Content-Type", "application/json");
  }
  if (call.body) request.body = call.body->dump();
  // With the default limit of 8 s a call uses client_, as does one of exactly 10 s; a limit of 30
  // s selects long_client_. The context below applies the call's own limit in both cases.
  const llm::HttpClient& client = call.limit > kShortCall ? long_client_ : client_;
  llm::HttpReply reply = client.Send(ctx.WithTimeout(call.limit), request, kAnswerBytes);
  if (!reply.failure.empty() && !reply.too_large) TransportFailed(reply);
  if (reply.status != 200 && reply.status != 201) {
    // An error body may be far smaller than an answer. Past 64 KiB it is marked too large, which
    // makes Failed skip the parse and report just the status.
    if (reply.body.size() > kErrorBodyBytes) reply.too_large = true;
    Failed(call.path, reply);
  }
  // Comes before the size check, so a call that does not want the answer succeeds whatever its
  // length.
  if (!call.decode) return std::nullopt;
  if (reply.too_large) {
    Errorf<Unavailable>("%s: the answer is larger than %d bytes", call.path, kAnswerBytes);
  }
  // An empty body is not valid JSON and fails below, so a route that answers without one must be
  // called with decode off.
  nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
  if (answer.is_discarded()) Errorf<Unavailable>("%s: the answer is not JSON", call.path);
  return answer;
}

std::string Manager::CurrentToken() const {
  std::lock_guard lock(mu_);
  return token_;
}

// Uses the Manager's own settings, which are fixed for its lifetime, and not the copy that Command
// reads again.
std::string Manager::AppBase() const { return AppBaseOf(cfg().listen, tls_); }

}  // namespace ks::manager
