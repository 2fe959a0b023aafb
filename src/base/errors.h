// File: base/errors.h
//
// Error kinds and wrapping. Failures travel as exceptions. A sentinel kind (NotFound, Timeout,
// ...) says what went wrong in a way callers can test; Wrap() adds context on the way up
// ("loading settings: open app.env: not found") while keeping the inner exception reachable,
// so Is<NotFound>(e) still answers through any depth of wrapping.
//
// Example:
//   try {
//     store.Load(id);
//   } catch (...) {
//     ks::Wrap(absl::StrCat("loading answer ", id));   // rethrows, wrapped
//   }
//   if (row_count == 0) ks::Wrap(absl::StrCat("user ", id), ks::NotFound("not found"));
//   ...
//   catch (const std::exception& e) {
//     if (ks::Is<ks::NotFound>(e)) return NotFoundPage();
//   }
#pragma once

#include <absl/strings/str_format.h>

#include <concepts>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace ks {

// Base of the sentinel kinds; catch it to handle any of them.
class KindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NotFound : public KindError {
  using KindError::KindError;
};
class AlreadyExists : public KindError {
  using KindError::KindError;
};
class Timeout : public KindError {
  using KindError::KindError;
};
class Canceled : public KindError {
  using KindError::KindError;
};
class InvalidArgument : public KindError {
  using KindError::KindError;
};
class PermissionDenied : public KindError {
  using KindError::KindError;
};
class Unavailable : public KindError {
  using KindError::KindError;
};
class Closed : public KindError {
  using KindError::KindError;
};
class Conflict : public KindError {
  using KindError::KindError;
};
// The system is not in the state the operation needs (no vault configured, data written by a
// newer program); retrying will not help until something else changes.
class FailedPrecondition : public KindError {
  using KindError::KindError;
};
// Reading or writing a file, an archive or the network failed.
class IoError : public KindError {
  using KindError::KindError;
};
// A library or the operating system failed in a way the caller cannot act on (a random source,
// a hash, a codec), or data built into the program is damaged.
class Internal : public KindError {
  using KindError::KindError;
};

// The exception Wrap() throws: what() is "context: cause"; the cause is nested inside it.
class WrappedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rethrows the exception being handled, wrapped with `context`.
// REQUIRES: called inside a catch block.
[[noreturn]] void Wrap(std::string_view context);

// Throws `cause` wrapped with `context`; callable anywhere, so a caller that decides a failure
// need not throw it first to wrap it: Wrap("user 7", NotFound("not found")).
[[noreturn]] void Wrap(std::string_view context, std::exception_ptr cause);
template <std::derived_from<std::exception> E>
[[noreturn]] void Wrap(std::string_view context, E cause) {
  Wrap(context, std::make_exception_ptr(std::move(cause)));
}

// Throws `Kind` with a printf-style message.
template <class Kind, class... Args>
[[noreturn]] void Errorf(const absl::FormatSpec<Args...>& format, const Args&... args) {
  throw Kind(absl::StrFormat(format, args...));
}

// Returns the first exception of type E in the wrap chain of `e` (e itself first), or null.
// The pointer stays valid while `e` lives.
template <class E>
const E* As(const std::exception& e) {
  if (const auto* hit = dynamic_cast<const E*>(&e)) return hit;
  const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
  if (nested == nullptr || nested->nested_ptr() == nullptr) return nullptr;
  try {
    std::rethrow_exception(nested->nested_ptr());
  } catch (const std::exception& inner) {  // only looks inside the wrapped error
    return As<E>(inner);
  } catch (...) {  // a cause that is not a std::exception holds no E
    return nullptr;
  }
}

// Whether `e` or anything it wraps is an E.
template <class E>
bool Is(const std::exception& e) {
  return As<E>(e) != nullptr;
}

// The innermost exception's message (the cause without its context).
std::string RootMessage(const std::exception& e);

}  // namespace ks
