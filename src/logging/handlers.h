// File: logging/handlers.h
//
// The log handlers that stand in front of the JSON handler: `RedactingHandler`
// replaces secrets by "[REDACTED]", `PersonalHandler` then masks personal
// values and credential words in every record, and `ScrubHandler` is the
// outermost handler that runs the two and also keeps the unmasked inner
// handler so that syslog forwarding can be slipped in beneath the masking
// later.
//
// All handlers are immutable once built and safe to share between threads.
#pragma once

#include <string>
#include <vector>

#include "logging/slog/slog.h"

namespace ks::logging {

// The text form of a value that is neither text, number, boolean, duration,
// time nor group: bytes as text, an error's text, a described value's text,
// a structured value's compact JSON.
std::string AnyText(const slog::Value& value);

// One attribute masked by its own key (see MaskFor); identity keys keep
// their texts; errors are always masked as text.
slog::Attr MaskAttr(const slog::Attr& attr);

// One attribute redacted: numbers, booleans, durations and times are kept;
// any other value under a sensitive key, or inside a group with a sensitive
// name, becomes "[REDACTED]"; texts, bytes,
// errors and described values go through RedactText; structured values
// through RedactJson.
slog::Attr RedactAttr(const slog::Attr& attr);

// Masks the message (never as free text) and every attribute, then hands the
// record to `h`.
class PersonalHandler : public slog::Handler {
 public:
  explicit PersonalHandler(slog::HandlerPtr h) : h_(std::move(h)) {}
  bool Enabled(slog::Level level) const override { return h_->Enabled(level); }
  std::error_code Handle(const slog::Record& record) const override;
  slog::HandlerPtr WithAttrs(std::vector<slog::Attr> attrs) const override;
  slog::HandlerPtr WithGroup(std::string_view name) const override;

 private:
  slog::HandlerPtr h_;
};

// Redacts the message and every attribute, then hands the record to `h`.
class RedactingHandler : public slog::Handler {
 public:
  explicit RedactingHandler(slog::HandlerPtr h, std::vector<std::string> groups = {});
  bool Enabled(slog::Level level) const override { return h_->Enabled(level); }
  std::error_code Handle(const slog::Record& record) const override;
  slog::HandlerPtr WithAttrs(std::vector<slog::Attr> attrs) const override;
  slog::HandlerPtr WithGroup(std::string_view name) const override;

 private:
  slog::HandlerPtr h_;
  std::vector<std::string> groups_;  // open group names, outermost first
  bool in_secret_ = false;           // one of groups_ names a secret
};

// A `redacting` over `h`.
slog::HandlerPtr Redacting(slog::HandlerPtr h);

// The outermost handler: records go through `h` (the masking chain); `next`
// is the same inner handler without masking, kept in step with `h` so that
// the chain can be rebuilt over a new inner handler.
class ScrubHandler : public slog::Handler {
 public:
  ScrubHandler(slog::HandlerPtr next, slog::HandlerPtr h)
      : next_(std::move(next)), h_(std::move(h)) {}
  bool Enabled(slog::Level level) const override { return h_->Enabled(level); }
  std::error_code Handle(const slog::Record& record) const override { return h_->Handle(record); }
  slog::HandlerPtr WithAttrs(std::vector<slog::Attr> attrs) const override;
  slog::HandlerPtr WithGroup(std::string_view name) const override;

  const slog::HandlerPtr& next() const { return next_; }

 private:
  slog::HandlerPtr next_;
  slog::HandlerPtr h_;
};

// The full masking chain over `inner`: ScrubHandler{next = inner,
// h = RedactingHandler(PersonalHandler(inner))}, so secrets are redacted
// before personal values are masked.
slog::HandlerPtr MaskingChain(slog::HandlerPtr inner);

}  // namespace ks::logging
