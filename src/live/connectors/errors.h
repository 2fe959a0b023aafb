// File: live/connectors/errors.h
//
// The failures every connector reports the same way, so that callers can test for them
// through any wrapping (ks::Is<BusyError>(e)). Each error's text starts with its fixed sentence
// (the k*Text constants); a connector adds detail after it, and where a driver failure is
// behind it, that failure stays nested inside.
//
// Classify turns a driver failure into one of them: a time-out, an attempted change or a
// missing permission, recognised by marker texts that each engine supplies.
//
// Example:
//   try { ... } catch (...) {
//     std::rethrow_exception(Classify(ctx, std::current_exception(), kPostgresMarkers));
//   }
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/errors.h"

namespace ks::live::connectors {

inline constexpr std::string_view kBusyText =
    "the connection is already running as many queries as it is allowed to";
inline constexpr std::string_view kTimeoutText =
    "the query took longer than the time allowed and was stopped";
inline constexpr std::string_view kReadOnlyText =
    "the database refused a change because the session is read-only";
inline constexpr std::string_view kPermissionText = "the database login does not have permission";
inline constexpr std::string_view kDriverFailedText =
    "the database driver failed on the server's reply";
inline constexpr std::string_view kNoPlanText =
    "the cost check is unavailable on this connection; the time limit still applies";

// No query slot came free.
class BusyError : public Unavailable {
  using Unavailable::Unavailable;
};
// The query passed its time limit.
class TimeoutError : public Timeout {
  using Timeout::Timeout;
};
// The statement tried to change data.
class ReadOnlyError : public PermissionDenied {
  using PermissionDenied::PermissionDenied;
};
// The login may not read what was asked.
class PermissionError : public PermissionDenied {
  using PermissionDenied::PermissionDenied;
};
// The driver stopped abnormally (its process ended); the connection it was on is lost.
class DriverFailedError : public Unavailable {
  using Unavailable::Unavailable;
};
// The connection cannot estimate plans; the query may still run under its time limit.
class NoPlanError : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};
// A statement returned no result set; it is also a ReadOnlyError.
class NotQueryError : public ReadOnlyError {
  using ReadOnlyError::ReadOnlyError;
};

// The message of NotQueryError.
std::string NotQueryText();

// The plan cost check refused a statement; the text is the reason, shown to the user.
class CostRefusal : public InvalidArgument {
  using InvalidArgument::InvalidArgument;
};

// `error` rethrown inside a `Kind` whose text is `message`, handed back as a value: the
// classified error that keeps the driver's failure nested inside.
template <class Kind>
std::exception_ptr NestedIn(std::exception_ptr error, std::string message) {
  try {
    try {
      std::rethrow_exception(error);
    } catch (...) {  // any failure, so that it can be nested
      std::throw_with_nested(Kind(std::move(message)));
    }
  } catch (...) {  // the nesting just thrown, handed back as a value
    return std::current_exception();
  }
}

// The marker texts by which an engine's failures are recognised (plain, case-sensitive
// substrings of the failure's text).
struct ErrorMarkers {
  std::vector<std::string> timeout;  // checked first: the server stopped the statement for time
  std::vector<std::string> read_only;
  std::vector<std::string> permission;
};

// The failure `error` of a call made under `ctx`, classified:
// - the context's deadline passed, or the failure wraps ks::Timeout, or (while the caller has
//   not cancelled) its text holds a time-out marker: TimeoutError "<kTimeoutText> (<text>)";
// - else a read-only marker: ReadOnlyError "<kReadOnlyText>: <text>";
// - else a permission marker: PermissionError "<kPermissionText>: <text>";
// - else `error` unchanged. The driver failure stays nested inside what is returned.
// A null `error` is returned as null.
std::exception_ptr Classify(const Context& ctx, std::exception_ptr error,
                            const ErrorMarkers& markers);

}  // namespace ks::live::connectors
