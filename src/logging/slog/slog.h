// File: logging/slog/slog.h
//
// A small structured logger: records with a time, a level, a message and
// ordered key-value attributes (attributes may nest in named groups), handed
// to a chain of handlers. A handler decides whether a level is wanted,
// handles records, and derives new handlers that carry extra attributes or
// an open group. Handlers are immutable once built, so one may be shared by
// any number of threads; a Logger is a cheap value over a handler.
//
// Example:
//   ks::slog::Logger log(std::make_shared<ks::slog::JsonHandler>(writer, Level::kInfo));
//   log.With({ks::slog::String("component", "store")})
//      .Info("opened", {ks::slog::Int("tables", 12)});
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace ks::slog {

// Levels are numbered like this so that levels between them stay orderable.
enum class Level : int { kDebug = -4, kInfo = 0, kWarn = 4, kError = 8 };

// "DEBUG", "INFO", "WARN", "ERROR"; a level between two named ones is the
// lower name with the difference ("INFO+2", "ERROR-1" never occurs).
std::string LevelName(Level level);

class Value;
struct Attr;

// An error, kept as its text.
struct ErrorText {
  std::string message;
};
// Raw bytes.
struct Bytes {
  std::string data;
};
// A value that describes itself as text.
struct Described {
  std::string text;
};
// A value that computes itself when logged (see Value::Resolve).
using Lazy = std::function<Value()>;

// One attribute value.
class Value {
 public:
  enum class Kind {
    kString,
    kInt64,
    kUint64,
    kFloat64,
    kBool,
    kDuration,
    kTime,
    kGroup,
    kError,
    kBytes,
    kDescribed,
    kJson,
    kLazy,
  };

  Value() : v_(std::string()) {}
  static Value String(std::string s) { return Value(std::move(s)); }
  static Value Int64(int64_t n) { return Value(n); }
  static Value Uint64(uint64_t n) { return Value(n); }
  static Value Float64(double f) { return Value(f); }
  static Value Bool(bool b) { return Value(b); }
  static Value Duration(absl::Duration d) { return Value(d); }
  static Value Time(absl::Time t) { return Value(t); }
  static Value Group(std::vector<Attr> attrs);
  static Value Error(std::string message) { return Value(ErrorText{std::move(message)}); }
  static Value FromBytes(std::string data) { return Value(Bytes{std::move(data)}); }
  static Value Describe(std::string text) { return Value(Described{std::move(text)}); }
  static Value Json(nlohmann::ordered_json j) { return Value(std::move(j)); }
  static Value FromLazy(Lazy fn) { return Value(std::make_shared<const Lazy>(std::move(fn))); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }

  // REQUIRES for each accessor: kind() is the matching kind.
  const std::string& string() const { return std::get<std::string>(v_); }
  int64_t int64() const { return std::get<int64_t>(v_); }
  uint64_t uint64() const { return std::get<uint64_t>(v_); }
  double float64() const { return std::get<double>(v_); }
  bool boolean() const { return std::get<bool>(v_); }
  absl::Duration duration() const { return std::get<absl::Duration>(v_); }
  absl::Time time() const { return std::get<absl::Time>(v_); }
  const std::vector<Attr>& group() const {
    return *std::get<std::shared_ptr<const std::vector<Attr>>>(v_);
  }
  const std::string& error() const { return std::get<ErrorText>(v_).message; }
  const std::string& bytes() const { return std::get<Bytes>(v_).data; }
  const std::string& described() const { return std::get<Described>(v_).text; }
  const nlohmann::ordered_json& json() const { return std::get<nlohmann::ordered_json>(v_); }

  // The value a lazy value computes (repeatedly, up to a small depth);
  // any other value as it is.
  Value Resolve() const;

 private:
  using Storage =
      std::variant<std::string, int64_t, uint64_t, double, bool, absl::Duration, absl::Time,
                   std::shared_ptr<const std::vector<Attr>>, ErrorText, Bytes, Described,
                   nlohmann::ordered_json, std::shared_ptr<const Lazy>>;
  template <class T>
  explicit Value(T v) : v_(std::move(v)) {}
  Storage v_;
};

struct Attr {
  std::string key;
  Value value;
};

inline Attr String(std::string key, std::string v) {
  return {std::move(key), Value::String(std::move(v))};
}
inline Attr Int(std::string key, int64_t v) { return {std::move(key), Value::Int64(v)}; }
inline Attr Uint64(std::string key, uint64_t v) { return {std::move(key), Value::Uint64(v)}; }
inline Attr Float64(std::string key, double v) { return {std::move(key), Value::Float64(v)}; }
inline Attr Bool(std::string key, bool v) { return {std::move(key), Value::Bool(v)}; }
inline Attr Duration(std::string key, absl::Duration v) {
  return {std::move(key), Value::Duration(v)};
}
inline Attr Time(std::string key, absl::Time v) { return {std::move(key), Value::Time(v)}; }
inline Attr Group(std::string key, std::vector<Attr> attrs) {
  return {std::move(key), Value::Group(std::move(attrs))};
}
inline Attr Err(std::string key, std::string message) {
  return {std::move(key), Value::Error(std::move(message))};
}
inline Attr Err(std::string key, const std::exception& e) { return Err(std::move(key), e.what()); }
inline Attr Any(std::string key, nlohmann::ordered_json j) {
  return {std::move(key), Value::Json(std::move(j))};
}

// One log event.
struct Record {
  absl::Time time;
  Level level = Level::kInfo;
  std::string message;
  std::vector<Attr> attrs;
};

class Handler;
using HandlerPtr = std::shared_ptr<const Handler>;

// The handler interface. Implementations are immutable after construction
// and safe to call from any thread.
class Handler {
 public:
  virtual ~Handler() = default;
  // Whether records of `level` would be handled. Records below every
  // handler's least level are dropped before any work is done on them.
  virtual bool Enabled(Level level) const = 0;
  // Handles one record; returns the error of the final write, if any.
  virtual std::error_code Handle(const Record& record) const = 0;
  // A handler whose records carry `attrs` first.
  virtual HandlerPtr WithAttrs(std::vector<Attr> attrs) const = 0;
  // A handler that nests every later attribute under the group `name`.
  virtual HandlerPtr WithGroup(std::string_view name) const = 0;
};

// A logger over a handler. The default logger drops everything.
class Logger {
 public:
  Logger() = default;
  explicit Logger(HandlerPtr handler) : handler_(std::move(handler)) {}

  const HandlerPtr& handler() const { return handler_; }
  bool Enabled(Level level) const { return handler_ != nullptr && handler_->Enabled(level); }

  // Makes a record stamped with the current time and hands it to the
  // handler when its level is enabled. Write errors are not reported.
  void Log(Level level, std::string_view message, std::vector<Attr> attrs = {}) const;
  void Debug(std::string_view message, std::vector<Attr> attrs = {}) const {
    Log(Level::kDebug, message, std::move(attrs));
  }
  void Info(std::string_view message, std::vector<Attr> attrs = {}) const {
    Log(Level::kInfo, message, std::move(attrs));
  }
  void Warn(std::string_view message, std::vector<Attr> attrs = {}) const {
    Log(Level::kWarn, message, std::move(attrs));
  }
  void Error(std::string_view message, std::vector<Attr> attrs = {}) const {
    Log(Level::kError, message, std::move(attrs));
  }

  // A logger whose records carry `attrs`; the same logger for none.
  Logger With(std::vector<Attr> attrs) const;
  // A logger that nests later attributes under `name`; the same for "".
  Logger WithGroup(std::string_view name) const;

 private:
  HandlerPtr handler_;
};

// Formats a time like the log's "time": RFC 3339 in the local zone with as
// many fraction digits as needed (up to nine), "Z" for a zero offset.
std::string FormatLogTime(absl::Time t, absl::TimeZone zone = absl::LocalTimeZone());

}  // namespace ks::slog
