/*
 * Splits log records over two paths, the caller's own handler and a JSON handler whose finished
 * lines LineWriter queues on the Forwarder, with the syslog severity read back out of the line's
 * text.
 */
#include "syslogfwd/handler.h"

namespace ks::syslogfwd {

bool TeeHandler::Enabled(slog::Level level) const {
  return next_->Enabled(level) || fwd_->Enabled(level);
}

std::error_code TeeHandler::Handle(const slog::Record& record) const {
  // Enabled passes a record that only one side wants, so the level is tested again for each side.
  if (fwd_->Enabled(record.level)) (void)fwd_->Handle(record);
  if (next_->Enabled(record.level)) return next_->Handle(record);
  return {};
}

slog::HandlerPtr TeeHandler::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<TeeHandler>(next_->WithAttrs(attrs), fwd_->WithAttrs(attrs));
}

slog::HandlerPtr TeeHandler::WithGroup(std::string_view name) const {
  return std::make_shared<TeeHandler>(next_->WithGroup(name), fwd_->WithGroup(name));
}

std::error_code LineWriter::Write(std::string_view line) {
  f_->Send(SeverityOf(line), "log", line);
  return {};
}

slog::HandlerPtr Handler(slog::HandlerPtr next, std::shared_ptr<Forwarder> f) {
  // Read before f is moved into the LineWriter on the next line; afterwards f is null.
  const slog::Level least = f->config().SlogLevel();
  auto fwd = std::make_shared<slog::JsonHandler>(std::make_shared<LineWriter>(std::move(f)), least);
  return std::make_shared<TeeHandler>(std::move(next), std::move(fwd));
}

Severity SeverityOf(std::string_view line) {
  constexpr std::string_view kLevel = "\"level\":\"";
  const size_t at = line.find(kLevel);
  if (at == std::string_view::npos) return Severity::kInfo;
  // Only the start of the value is compared, so a level with a suffix such as ERROR+2 still gives
  // kError.
  const std::string_view rest = line.substr(at + kLevel.size());
  if (rest.starts_with("ERROR")) return Severity::kError;
  if (rest.starts_with("WARN")) return Severity::kWarning;
  if (rest.starts_with("DEBUG")) return Severity::kDebug;
  return Severity::kInfo;
}

}  // namespace ks::syslogfwd
