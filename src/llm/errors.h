// File: llm/errors.h
//
// The failures the model module reports. Callers test the sentinel kinds through any wrapping
// with ks::Is<...>: Unavailable for every failure to reach or use a model, InvalidSettings for
// refused model settings, NoEmbeddings and CannotList for what a provider cannot do. Each
// message begins with the sentinel's own sentence, as in "the language model is not available:
// OpenAI refused the API key (HTTP 401) — ...".
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

namespace ks::llm {

inline constexpr std::string_view kUnavailableText = "the language model is not available";
inline constexpr std::string_view kInvalidSettingsText = "invalid model settings";
inline constexpr std::string_view kNoEmbeddingsText = "this provider has no embedding model";
inline constexpr std::string_view kCannotListText = "this provider cannot list its models";

class Unavailable : public ks::Unavailable {
  using ks::Unavailable::Unavailable;
};
class InvalidSettings : public ks::InvalidArgument {
  using ks::InvalidArgument::InvalidArgument;
};
class NoEmbeddings : public ks::KindError {
  using ks::KindError::KindError;
};
class CannotList : public ks::KindError {
  using ks::KindError::KindError;
};

// A reply that could not be read, or a failure that wraps none of the sentinels above.
class ModelError : public ks::KindError {
  using ks::KindError::KindError;
};

// A refusal by status that has no sentence of its own: "<label> returned HTTP <status>: <reply>".
class HttpError : public ks::KindError {
 public:
  HttpError(std::string provider, int status, std::string body);
  const std::string& provider() const { return provider_; }
  int status() const { return status_; }
  // The reply text, key removed and reduced to its reason when a key was in use.
  const std::string& body() const { return body_; }

 private:
  std::string provider_;
  int status_;
  std::string body_;
};

// A reply text cut for a message: at most 300 bytes, else its first 300 bytes and "…".
std::string Truncate(std::string_view text);

// "<sentinel text>: <detail>" thrown as the sentinel kind.
[[noreturn]] void ThrowUnavailable(std::string_view detail);
[[noreturn]] void ThrowInvalid(std::string_view detail);

}  // namespace ks::llm
