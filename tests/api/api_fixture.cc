/*
 * Sends requests straight to a server's handler, with no socket, and gathers the reply, the
 * streamed chunks and the log lines for a test to read. Rebuild makes a new server from the chosen
 * options over the fixture's existing store, clock and keys, so users and sessions survive it.
 * Post, SignIn and AcceptTerms all end in Send, which builds the call, runs the handler and then
 * plays out a streamed body. Log handlers share one locked list of lines, which LogLines copies.
 */
#include "api/api_fixture.h"

#include <absl/strings/str_join.h>

#include "api/stream_reply.h"
#include "base/strings.h"
#include "legal/legal.h"
#include "store/sessions.h"

namespace ks::api::testing {
namespace {

// Kinds without a case become "?", so a test cannot match on the value of such an attribute.
std::string Text(const slog::Value& value) {
  switch (value.kind()) {
    case slog::Value::Kind::kString:
      return value.string();
    case slog::Value::Kind::kInt64:
      return std::to_string(value.int64());
    case slog::Value::Kind::kBool:
      return value.boolean() ? "true" : "false";
    case slog::Value::Kind::kError:
      return value.error();
    default:
      return "?";
  }
}

// Gathers a streamed reply's chunks, as a client would.
class StringSink : public ChunkSink {
 public:
  // Keeps references to both arguments, so the text and the callback must outlive the sink.
  StringSink(std::string& out, const std::function<void(std::string_view)>& on_chunk)
      : out_(out), on_chunk_(on_chunk) {}
  void Send(std::string_view bytes) override {
    out_.append(bytes);
    // The callback is optional, and calling an empty std::function would throw. The bytes are
    // appended first, so they are already in the text when the callback runs.
    if (on_chunk_) on_chunk_(bytes);
  }

 private:
  std::string& out_;
  const std::function<void(std::string_view)>& on_chunk_;
};

}  // namespace

// Flattens a record to one line: the message, then the logger's own attributes, then the record's.
// For example, the message "saved" with id 7 gives "saved id=7". The line is built before the lock
// is taken, so the lock covers just the append.
std::error_code CaptureLog::Handle(const slog::Record& record) const {
  std::string line = record.message;
  for (const auto* attrs : {&attrs_, &record.attrs}) {
    for (const slog::Attr& attr : *attrs) StrAppend(&line, " ", attr.key, "=", Text(attr.value));
  }
  std::lock_guard lock(lines_->mu);
  lines_->lines.push_back(std::move(line));
  return {};
}

slog::HandlerPtr CaptureLog::WithAttrs(std::vector<slog::Attr> attrs) const {
  std::vector<slog::Attr> all = attrs_;
  all.insert(all.end(), attrs.begin(), attrs.end());
  // The new handler shares the same list of lines, so what a derived logger writes is seen by the
  // test as well.
  return std::make_shared<CaptureLog>(lines_, std::move(all));
}

std::string Reply::Code() const {
  try {
    nlohmann::json j = Json();
    // On a reply without an error, the missing keys read as null and get throws, which ends in the
    // empty string below.
    return j["error"]["code"].get<std::string>();
  } catch (const std::exception&) {
    return "";
  }
}

std::string Reply::SessionCookie() const {
  for (const auto& field : response) {
    if (field.name() != http::field::set_cookie) continue;
    std::string value(field.value());
    if (!value.starts_with("ks3_session=")) continue;
    // The prefix "ks3_session=" is 12 characters long. In "ks3_session=abc; Path=/" the semicolon
    // is at 15, so 15 - 12 = 3 characters, "abc", are returned. Without a semicolon the count is
    // huge and substr stops at the end of the text.
    return value.substr(12, value.find(';') - 12);
  }
  return "";
}

ApiTest::ApiTest() { Rebuild({}); }
ApiTest::~ApiTest() = default;

void ApiTest::Rebuild(Build build) {
  // Parsed into a member before the view is filled, because the view keeps a pointer to it.
  settings_ = settings::Parse(
      {{"KS_DATA_DIR", (dir_ / "data").string()}, {"KS_TRUSTED_PROXIES", build.trusted_proxies}});
  AppView view;
  view.generation = NextGeneration();
  view.desktop = build.desktop;
  view.settings = &settings_;
  view.store = &store();
  view.sign_in_codes = &codes_;
  view.tab_keys = &tabs_;
  view.throttle = &throttle_;
  view.mfa_steps = &steps_;
  view.version = "9.9.9-test";
  view.opened_at = clock_.Now();
  view.clock = &clock_;
  view.backups = build.backups;
  view.restore_in_app = build.restore_in_app;
  // Set on the store, which outlives the server, so each rebuild has to set it again for its own
  // edition.
  store().set_session_idle(build.desktop ? absl::ZeroDuration() : absl::Hours(2));
  server_ = std::make_unique<Server>(ServerOptions{
      .app = view,
      .log = slog::Logger(std::make_shared<CaptureLog>(log_lines_)),
      .web = build.web,
      .help = build.help,
      .tls = false,
      .manager_token = build.manager_token,
  });
  handler_ = server_->BuildHandler();
}

Reply ApiTest::Send(std::string_view method, std::string_view target, std::string body,
                    SendOptions options) {
  HttpRequest request(http::string_to_verb(method), target, 11);
  // A method the library does not know maps to unknown; setting the text keeps the name the test
  // asked for.
  if (request.method() == http::verb::unknown) request.method_string(method);
  request.set(http::field::host, options.host);
  // insert, unlike set, keeps earlier fields of the same name, so a test can send a header twice.
  for (const auto& [name, value] : options.headers) request.insert(name, value);
  if (!options.cookie.empty()) request.insert(http::field::cookie, "ks3_session=" + options.cookie);
  request.body() = std::move(body);
  Call call(request, Peer{options.peer, false});
  call.body_too_large = options.body_too_large;
  call.context = Context(options.stop);
  handler_(call);
  Reply reply;
  reply.status = call.status();
  reply.body = call.response.body();
  // A streamed body is produced after the handler has returned. If the producer throws, the chunks
  // received so far stay in the body and the reply is marked as aborted.
  if (call.body_producer) {
    StringSink sink(reply.body, options.on_chunk);
    try {
      call.body_producer(sink);
    } catch (const std::exception&) {
      reply.aborted = true;
    }
  }
  reply.response = std::move(call.response);
  return reply;
}

Reply ApiTest::Post(std::string_view target, const nlohmann::json& body, SendOptions options) {
  options.headers.emplace_back("X-KS", "1");
  return Send("POST", target, body.dump(), std::move(options));
}

// Uses a short session made directly in the store, so no password is needed, and ends it
// afterwards so that the user starts the test without it. The function returns void because
// ASSERT_EQ requires that.
void ApiTest::AcceptTerms(const store::User& user) {
  nlohmann::json versions = nlohmann::json::object();
  for (const auto& [id, version] : legal::Versions()) versions[id] = version;
  std::string token = store::NewSession(store(), user.id, absl::Hours(1), "127.0.0.1", "test");
  std::string key = tabs_.Bind(token);  // read only on the desktop
  Reply reply = Post("/api/legal/accept", {{"agree", true}, {"versions", versions}},
                     {.headers = {{"X-KS-Tab", key}}, .cookie = token});
  ASSERT_EQ(reply.status, 200) << reply.body;
  store::EndSession(store(), token);
}

store::User ApiTest::AddReadyUser(std::string name, std::string role) {
  store::User user = AddUser(std::move(name), std::move(role));
  AcceptTerms(user);
  return user;
}

std::string ApiTest::SignIn(std::string_view name, std::string_view password, std::string peer) {
  Reply reply =
      Post("/api/auth/login", {{"username", name}, {"password", password}}, {.peer = peer});
  EXPECT_EQ(reply.status, 200) << reply.body;
  return reply.SessionCookie();
}

std::vector<std::string> ApiTest::LogLines() {
  // Returns a copy made under the lock, so the caller can loop over it while the server goes on
  // logging.
  std::lock_guard lock(log_lines_->mu);
  return log_lines_->lines;
}

bool ApiTest::Logged(std::string_view fragment) {
  for (const std::string& line : LogLines()) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ks::api::testing
