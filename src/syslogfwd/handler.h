// File: syslogfwd/handler.h
//
// The log handler that copies log lines into a forwarder: a `tee` of the
// file's own handler (`next`) and a JSON line handler (`fwd`) whose lines go
// to the forwarder with the message id "log", at the severity read from the
// line's "level". Records reach it after masking and redaction, so the file
// and the collector see the same line. Immutable; safe from any thread.
#pragma once

#include <memory>
#include <string_view>

#include "logging/slog/json_handler.h"
#include "syslogfwd/forwarder.h"

namespace ks::syslogfwd {

class TeeHandler : public slog::Handler {
 public:
  TeeHandler(slog::HandlerPtr next, slog::HandlerPtr fwd)
      : next_(std::move(next)), fwd_(std::move(fwd)) {}
  // True when either handler wants the level.
  bool Enabled(slog::Level level) const override;
  // Gives the record to `fwd` (ignoring its result) when it wants the level,
  // then to `next` when it wants it, and returns `next`'s result.
  std::error_code Handle(const slog::Record& record) const override;
  slog::HandlerPtr WithAttrs(std::vector<slog::Attr> attrs) const override;
  slog::HandlerPtr WithGroup(std::string_view name) const override;

 private:
  slog::HandlerPtr next_;
  slog::HandlerPtr fwd_;
};

// Sends each line it is given as one message; never fails.
class LineWriter : public slog::Writer {
 public:
  explicit LineWriter(std::shared_ptr<Forwarder> f) : f_(std::move(f)) {}
  std::error_code Write(std::string_view line) override;

 private:
  std::shared_ptr<Forwarder> f_;
};

// A tee of `next` and a JSON handler at f's configured level writing into f.
slog::HandlerPtr Handler(slog::HandlerPtr next, std::shared_ptr<Forwarder> f);

// The severity of a JSON log line from its "level" value: ERROR 3, WARN 4,
// DEBUG 7, anything else (or no level) 6.
Severity SeverityOf(std::string_view line);

}  // namespace ks::syslogfwd
