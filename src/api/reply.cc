#include "api/reply.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "store/disk_reserve.h"

namespace ks::api {
namespace {

constexpr std::string_view kCsp =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
    "font-src 'self'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'self'";

// The text of the cause an Error wraps, or its detail when it wraps nothing.
std::string CauseText(const Error& error) {
  if (error.cause()) {
    try {
      std::rethrow_exception(error.cause());
    } catch (const std::exception& e) {
      // Only rethrown to read its text for the log.
      return e.what();
    } catch (...) {
      // A cause that is not an exception still gets a log line.
      return "unknown failure";
    }
  }
  return error.detail();
}

}  // namespace

void WriteJson(Call& call, int status, const nlohmann::ordered_json& value) {
  call.response.result(static_cast<unsigned>(status));
  call.response.set(http::field::content_type, "application/json; charset=utf-8");
  call.response.body() = ToJson(value) + "\n";
}

void WriteAttachment(Call& call, std::string_view file_name, std::string_view content_type,
                     std::string body) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, content_type);
  call.response.set(http::field::content_disposition,
                    StrCat("attachment; filename=\"", file_name, "\""));
  call.response.body() = std::move(body);
}

void WriteError(const slog::Logger& log, Call& call, const std::exception& error) {
  const Error* coded = FindError(error);
  Error unexpected = Fail("KS3-5001", error.what());
  if (coded == nullptr) coded = &unexpected;
  // A write the full disk refused is no fault of the program: the person hears what to do,
  // the log keeps the cause.
  std::optional<Error> disk_full;
  if (coded->Is("KS3-5001") && store::FailedForSpace(error)) {
    disk_full = Fail("KS3-5023");
    disk_full->WithCause(std::make_exception_ptr(Internal(error.what())));
    coded = &*disk_full;
  }
  std::string path = LogPath(call.path());
  if (coded->status() >= 500 && !coded->Is("KS3-5007")) {
    log.Error("request failed",
              {slog::String("request_id", call.request_id),
               slog::String("error_code", std::string(coded->id())), slog::String("path", path),
               slog::String("err", CauseText(*coded))});
  } else {
    log.Info("request refused",
             {slog::String("request_id", call.request_id),
              slog::String("error_code", std::string(coded->id())), slog::String("path", path),
              slog::String("detail", coded->detail())});
  }
  nlohmann::ordered_json body = {{"code", coded->id()}, {"message", coded->meaning()}};
  if (!coded->detail().empty() && !coded->Is("KS3-5001")) body["detail"] = coded->detail();
  body["request_id"] = call.request_id;
  if (!coded->extra().empty()) body["extra"] = nlohmann::ordered_json(coded->extra());
  WriteJson(call, coded->status(), {{"error", body}});
}

void WriteError(const slog::Logger& log, Call& call, errcodes::CodeId id, std::string detail) {
  WriteError(log, call, Fail(id, std::move(detail)));
}

Error BadBody(std::string_view reason) {
  return Fail("KS3-5002", StrCat("the request body is not valid JSON for this endpoint: ", reason));
}

namespace {

// Builds the value as nlohmann's own reader does, but stops at the first array or object
// nested deeper than kMaxJsonDepth: copies, dump() and the handlers walk values recursively,
// so a deeper body would exhaust the stack. A syntax error keeps only its byte position, as
// the parser's own message quotes the text it last read, which may be a typed password.
class BoundedReader : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  explicit BoundedReader(nlohmann::json& root) : json_sax_dom_parser(root, false) {}

  bool start_object(std::size_t size) { return Enter() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return Enter() && json_sax_dom_parser::start_array(size); }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const Exception& /*error*/) {
    refusal_ = StrCat("syntax error at byte ", position);
    return false;
  }

  // Why reading stopped; empty when it did not.
  const std::string& refusal() const { return refusal_; }

 private:
  bool Enter() {
    if (++depth_ <= kMaxJsonDepth) return true;
    refusal_ = StrCat("nested deeper than ", kMaxJsonDepth, " levels");
    return false;
  }

  int depth_ = 0;
  std::string refusal_;
};

// Reads the first JSON value of `in`; throws BadBody when it is malformed or too deep.
template <class Input>
nlohmann::json ReadBounded(Input&& in, bool whole) {
  nlohmann::json value;
  BoundedReader reader(value);
  if (!nlohmann::json::sax_parse(std::forward<Input>(in), &reader,
                                 nlohmann::json::input_format_t::json, whole)) {
    throw BadBody(reader.refusal().empty() ? "syntax error" : reader.refusal());
  }
  return value;
}

}  // namespace

nlohmann::json DecodeText(std::string_view text) { return ReadBounded(text, true); }

nlohmann::json Decode(const Call& call, std::initializer_list<std::string_view> known) {
  const std::string& body = call.request().body();
  // Only the first value counts, so whatever follows it is not read.
  nlohmann::json value = ReadBounded(std::string_view(body).substr(0, kMaxJsonBodyBytes), false);
  if (value.is_null()) return nlohmann::json::object();
  if (!value.is_object()) {
    throw BadBody(StrCat("json: cannot unmarshal ", value.type_name(), " into an object"));
  }
  for (const auto& [key, member] : value.items()) {
    bool listed = false;
    for (std::string_view name : known) listed = listed || name == key;
    if (!listed) throw BadBody(StrCat("json: unknown field \"", key, "\""));
  }
  return value;
}

namespace {
const nlohmann::json* Member(const nlohmann::json& body, std::string_view key) {
  auto it = body.find(std::string(key));
  return it == body.end() || it->is_null() ? nullptr : &*it;
}
[[noreturn]] void WrongType(std::string_view key, std::string_view want,
                            const nlohmann::json& got) {
  throw BadBody(StrCat("json: cannot unmarshal ", got.type_name(), " into field \"", key,
                       "\" of type ", want));
}
}  // namespace

std::string TextField(const nlohmann::json& body, std::string_view key) {
  const nlohmann::json* member = Member(body, key);
  if (member == nullptr) return {};
  if (!member->is_string()) WrongType(key, "string", *member);
  return member->get<std::string>();
}

bool BoolField(const nlohmann::json& body, std::string_view key) {
  const nlohmann::json* member = Member(body, key);
  if (member == nullptr) return false;
  if (!member->is_boolean()) WrongType(key, "bool", *member);
  return member->get<bool>();
}

int64_t IntField(const nlohmann::json& body, std::string_view key) {
  const nlohmann::json* member = Member(body, key);
  if (member == nullptr) return 0;
  if (!member->is_number_integer()) WrongType(key, "int", *member);
  return member->get<int64_t>();
}

int64_t QueryInt(const Call& call, std::string_view key) {
  int64_t value = 0;
  return absl::SimpleAtoi(call.Query(key), &value) ? value : 0;
}

int ToInt(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int64_t PathId(const Call& call, std::string_view name) {
  std::string text = call.Param(name);
  int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id <= 0) {
    throw Fail("KS3-5002", "bad id");
  }
  return id;
}

std::string LogPath(std::string_view path) {
  // The browser's page of an opened link carries the token too.
  if (path.starts_with("/s/")) return "/s/{token}";
  constexpr std::string_view kShares = "/api/shares/";
  if (!path.starts_with(kShares)) return std::string(path);
  std::string_view rest = path.substr(kShares.size());
  bool digits = !rest.empty();
  for (char c : rest) digits = digits && absl::ascii_isdigit(static_cast<unsigned char>(c));
  if (rest.empty() || rest == "people" || digits) return std::string(path);
  return "/api/shares/{token}";
}

void SecurityHeaders(HttpResponse& response) {
  response.set("X-Content-Type-Options", "nosniff");
  response.set("X-Frame-Options", "DENY");
  response.set("Referrer-Policy", "no-referrer");
  response.set("Content-Security-Policy", kCsp);
  response.set(http::field::cache_control, "no-store");
  response.set("Cross-Origin-Opener-Policy", "same-origin");
  response.set("Cross-Origin-Embedder-Policy", "require-corp");
  response.set("Cross-Origin-Resource-Policy", "same-origin");
  response.set("Permissions-Policy",
               "microphone=(self), camera=(), geolocation=(), payment=(), usb=()");
}

}  // namespace ks::api
