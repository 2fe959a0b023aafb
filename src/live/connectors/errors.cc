#include "live/connectors/errors.h"

#include <absl/strings/str_cat.h>

#include "base/strings.h"

namespace ks::live::connectors {
namespace {

bool HoldsAny(std::string_view text, const std::vector<std::string>& markers) {
  for (const std::string& marker : markers) {
    if (text.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string NotQueryText() {
  return ks::StrCat(kReadOnlyText,
                    ": the statement returned no result set, so it was not a query; everything "
                    "it did has been rolled back");
}

std::exception_ptr Classify(const Context& ctx, std::exception_ptr error,
                            const ErrorMarkers& markers) {
  if (error == nullptr) return nullptr;
  std::string text;
  bool wraps_timeout = false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Any driver failure is classified by its text.
    text = e.what();
    wraps_timeout = Is<Timeout>(e);
  } catch (...) {
    // Not an exception with a text: nothing to classify it by.
    return error;
  }
  // A server that stopped the statement for its own time limit is a time-out too, unless the
  // caller cancelled the call (then the server's "canceling statement" is the caller's doing).
  const bool timed_out =
      ctx.Expired() || wraps_timeout || (!ctx.Canceled() && HoldsAny(text, markers.timeout));
  if (timed_out) {
    return NestedIn<TimeoutError>(error, ks::StrCat(kTimeoutText, " (", text, ")"));
  }
  if (HoldsAny(text, markers.read_only)) {
    return NestedIn<ReadOnlyError>(error, ks::StrCat(kReadOnlyText, ": ", text));
  }
  if (HoldsAny(text, markers.permission)) {
    return NestedIn<PermissionError>(error, ks::StrCat(kPermissionText, ": ", text));
  }
  return error;
}

}  // namespace ks::live::connectors
