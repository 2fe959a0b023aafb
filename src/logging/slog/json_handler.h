// File: logging/slog/json_handler.h
//
// The JSON line handler: each record becomes one JSON object on one line,
// {"time":...,"level":...,"msg":...,<attributes>}, followed by a line feed,
// handed to a Writer in one call. Attributes appear in the order attached
// (the handler's own first, then the record's); a group is a nested object;
// a duration is a whole number of nanoseconds; an error is its text; a time
// is text in the same form as "time"; texts are JSON strings without escaping
// of "<", ">" and "&". Empty groups are left out.
//
// A JsonHandler and every handler derived from it share one lock around the
// writer, so lines from any thread never interleave.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "logging/slog/slog.h"

namespace ks::slog {

// Where JSON lines go. Write gets one whole line, line feed included.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual std::error_code Write(std::string_view line) = 0;
};

class JsonHandler : public Handler {
 public:
  // REQUIRES: writer is not null.
  JsonHandler(std::shared_ptr<Writer> writer, Level least);

  bool Enabled(Level level) const override;
  std::error_code Handle(const Record& record) const override;
  HandlerPtr WithAttrs(std::vector<Attr> attrs) const override;
  HandlerPtr WithGroup(std::string_view name) const override;

  // The line Handle would write for `record`, without writing it.
  std::string Format(const Record& record) const;

 private:
  struct Shared {
    std::mutex mu;  // guards writes through `writer`
    std::shared_ptr<Writer> writer;
  };

  std::shared_ptr<Shared> shared_;
  Level least_;
  std::vector<std::string> groups_;  // opened with WithGroup, outermost first
  size_t open_groups_ = 0;           // how many of groups_ `preformatted_` has opened
  std::string preformatted_;         // attributes from WithAttrs, as JSON members
};

// Appends `s` as a JSON string the way log lines write texts.
void AppendLogString(std::string& out, std::string_view s);

}  // namespace ks::slog
