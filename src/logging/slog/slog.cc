/*
 * Implements level names, lazy value resolution, the logger's hand-off to its handler and time
 * formatting. A Logger holds only a handler pointer, so With and WithGroup wrap a newly derived
 * handler and leave the original logger unchanged.
 */
#include "logging/slog/slog.h"

#include "base/strings.h"

namespace ks::slog {

// Picks the nearest named level at or below n, or DEBUG for anything lower: 5 gives "WARN+1", -6
// gives "DEBUG-2", whose minus comes from the number itself.
std::string LevelName(Level level) {
  const int n = static_cast<int>(level);
  auto named = [](std::string_view name, int delta) {
    return delta == 0 ? std::string(name) : ks::StrCat(name, delta > 0 ? "+" : "", delta);
  };
  if (n < static_cast<int>(Level::kInfo))
    return named("DEBUG", n - static_cast<int>(Level::kDebug));
  if (n < static_cast<int>(Level::kWarn)) return named("INFO", n - static_cast<int>(Level::kInfo));
  if (n < static_cast<int>(Level::kError)) return named("WARN", n - static_cast<int>(Level::kWarn));
  return named("ERROR", n - static_cast<int>(Level::kError));
}

Value Value::Group(std::vector<Attr> attrs) {
  return Value(std::make_shared<const std::vector<Attr>>(std::move(attrs)));
}

Value Value::Resolve() const {
  // A lazy value may return another lazy value; give up after a few rounds
  // rather than loop forever.
  constexpr int kMaxRounds = 100;
  Value v = *this;
  for (int round = 0; round < kMaxRounds && v.kind() == Kind::kLazy; ++round) {
    const auto& fn = *std::get<std::shared_ptr<const Lazy>>(v.v_);
    // An empty function counts as an empty string. The reference fn points into v, which is
    // replaced only after the call has returned.
    v = fn ? fn() : Value();
  }
  if (v.kind() == Kind::kLazy) return Value::Error("log value: too many rounds of resolving");
  return v;
}

void Logger::Log(Level level, std::string_view message, std::vector<Attr> attrs) const {
  // Also covers a null handler, so the call below can dereference it.
  if (!Enabled(level)) return;
  Record r{absl::Now(), level, std::string(message), std::move(attrs)};
  (void)handler_->Handle(r);
}

Logger Logger::With(std::vector<Attr> attrs) const {
  if (attrs.empty() || handler_ == nullptr) return *this;
  return Logger(handler_->WithAttrs(std::move(attrs)));
}

Logger Logger::WithGroup(std::string_view name) const {
  if (name.empty() || handler_ == nullptr) return *this;
  return Logger(handler_->WithGroup(name));
}

std::string FormatLogTime(absl::Time t, absl::TimeZone zone) {
  const absl::TimeZone::CivilInfo info = zone.At(t);
  std::string out = absl::FormatTime("%Y-%m-%dT%H:%M:%E*S", t, zone);
  // The offset is the one in force at t, so a zone with summer time may switch between "Z" and a
  // form like "+01:00".
  if (info.offset == 0) {
    out.push_back('Z');
  } else {
    ks::StrAppend(&out, absl::FormatTime("%Ez", t, zone));
  }
  return out;
}

}  // namespace ks::slog
