// File: plugin/errors.h
//
// The errors that sources give and callers tell apart. `Refused` (a check refused a query
// before it ran) and `Invalid` (a setting is wrong) carry fields; the five shared errors are
// one type each with a fixed text, recognised through any wrapping with ks::Is<T>(e).
//
// Example:
//   try {
//     result = source.Query(ctx, sql, {});
//   } catch (const std::exception& e) {
//     if (const auto* refused = ks::As<ks::plugin::Refused>(e)) ShowRefusal(*refused);
//     if (ks::Is<ks::plugin::QueryTimeoutError>(e)) ...
//   }
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

namespace ks::plugin {

// A source refused a query before running it. what() is the reason alone.
class Refused : public KindError {
 public:
  Refused(std::string stage, std::string rule, std::string reason);

  const std::string& stage() const { return stage_; }  // "gate", "guard" or "cost"
  const std::string& rule() const { return rule_; }
  const std::string& reason() const { return reason_; }
  bool IsCost() const { return stage_ == "cost"; }

 private:
  std::string stage_;
  std::string rule_;
  std::string reason_;
};

// A setting is wrong. what() is "field: reason", or the reason alone when the field is empty.
class Invalid : public InvalidArgument {
 public:
  Invalid(std::string field, std::string reason);

  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string field_;
  std::string reason_;
};

// Query of a source that has no snapshot: "the source has not been tested yet".
class NotTestedError : public Conflict {
 public:
  NotTestedError();
};

// Sample of a personal column: "this column holds personal data; its values are not shown".
class PersonalColumnError : public PermissionDenied {
 public:
  PersonalColumnError();
};

// A query ran past the source's time limit: "the query ran past the time allowed and was stopped".
class QueryTimeoutError : public Timeout {
 public:
  QueryTimeoutError();
};

// No free query slot: "the source is already running as many queries as allowed", followed by
// ": " and `detail` when one is given (the slot error's text).
class SourceBusyError : public Unavailable {
 public:
  explicit SourceBusyError(std::string_view detail = {});
};

// A live account that can change data. The text names the brand's product.
class NotReadOnlyError : public PermissionDenied {
 public:
  NotReadOnlyError();
};

}  // namespace ks::plugin
