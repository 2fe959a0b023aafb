/*
 * Builds the texts of the module's errors, cutting quoted replies short and putting the sentinel's
 * sentence first.
 */
#include "llm/errors.h"

#include <absl/strings/str_format.h>

#include "base/strings.h"

namespace ks::llm {

// The base is built first, so the message reads provider and body before they are moved into the
// members; body_ keeps the uncut reply.
HttpError::HttpError(std::string provider, int status, std::string body)
    : ks::KindError(absl::StrFormat("%s returned HTTP %d: %s", provider, status, Truncate(body))),
      provider_(std::move(provider)),
      status_(status),
      body_(std::move(body)) {}

std::string Truncate(std::string_view text) {
  constexpr size_t kMaxBytes = 300;
  if (text.size() <= kMaxBytes) return std::string(text);
  return StrCat(text.substr(0, kMaxBytes), "…");
}

void ThrowUnavailable(std::string_view detail) {
  throw Unavailable(StrCat(kUnavailableText, ": ", detail));
}

void ThrowInvalid(std::string_view detail) {
  throw InvalidSettings(StrCat(kInvalidSettingsText, ": ", detail));
}

}  // namespace ks::llm
