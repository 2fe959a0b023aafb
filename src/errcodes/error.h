// File: errcodes/error.h
//
// `ks::Error` is the failure a person sees: a code of the table
// (errcodes/errcodes.h), an optional detail for the case at hand, an optional
// cause kept for the log only, and optional named values for the client.
//
// Its text is the identifier, ": " and the detail, or the meaning when there
// is no detail ("KS3-1001: not signed in, or the session has expired").
// It travels as an ordinary exception: Wrap() may add context on the way up,
// As<Error>() finds it anywhere in a wrap chain, and Is<Kind>() sees through
// it to its cause.
//
// Thread-safety: an Error belongs to whoever caught it; it is not changed
// after it is thrown.
//
// Example:
//   throw ks::Fail("KS3-3010", absl::StrFormat("the limit is %d MB", limit));
//
//   catch (...) {  // keep what went wrong for the log
//     throw ks::Error(errcodes::Get("KS3-2004")).WithCause(std::current_exception());
//   }
#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "errcodes/errcodes.h"

namespace ks {

class Error : public std::exception, public std::nested_exception {
 public:
  // An Error with `code` and `detail`, no cause and no extra values, even
  // when made inside a catch block.
  explicit Error(const errcodes::Code& code, std::string detail = {});

  // Sets the underlying cause (null for none). Returns *this for chaining.
  Error& WithCause(std::exception_ptr cause);
  // Sets one named value for the client, e.g. WithExtra("field", "name").
  Error& WithExtra(const std::string& key, nlohmann::json value);

  const errcodes::Code& code() const { return code_; }
  std::string_view id() const { return code_.id; }
  int status() const { return code_.status; }
  std::string_view meaning() const { return code_.meaning; }
  const std::string& detail() const { return detail_; }
  // The cause, or null. Never shown to users.
  std::exception_ptr cause() const { return nested_ptr(); }
  // An object; empty when there are no extra values.
  const nlohmann::json& extra() const { return extra_; }

  // Whether this error carries the code `id`, whatever its detail.
  bool Is(errcodes::CodeId id) const { return code_.id == id.str(); }

  const char* what() const noexcept override { return text_.c_str(); }

 private:
  errcodes::Code code_;
  std::string detail_;
  nlohmann::json extra_ = nlohmann::json::object();
  std::string text_;
};

// A new Error with that code and detail, no cause and no extra values.
Error Fail(errcodes::CodeId id, std::string detail = {});

// The first Error in the wrap chain of `e`, or null.
const Error* FindError(const std::exception& e);

// Whether `e`, or anything it wraps, is an Error with the code `id`.
bool HasCode(const std::exception& e, errcodes::CodeId id);

}  // namespace ks
