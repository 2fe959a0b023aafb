// File: manager/password.h
//
// The Manager account's password rules, its one-time passwords and the owner-only file that
// hands a one-time password to whoever runs the Manager. Stateless; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

namespace ks::manager {

inline constexpr size_t kMinPasswordChars = 14;

// A password the rules refuse; its text is the rule broken.
class WeakPassword : public InvalidArgument {
 public:
  explicit WeakPassword(const std::string& reason) : InvalidArgument(reason) {}
};

// Throws WeakPassword naming the first rule `next` breaks: length (code points), three of the
// four classes, the user name, a common word, and equality with `current`.
void CheckPasswordRules(std::string_view username, std::string_view current, std::string_view next);

// 20 characters from the secure random source, at least one of each class, shuffled.
std::string OneTimePassword();

// Writes `secret` and a newline to `path` (its folder made 0700), owner read and write only,
// also when the file existed with wider permissions.
void WriteSecretFile(const std::string& path, std::string_view secret);

}  // namespace ks::manager
