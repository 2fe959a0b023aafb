#include "base/errors.h"

#include "base/strings.h"

namespace ks {

void Wrap(std::string_view context) {
  std::string cause;
  try {
    throw;
  } catch (const std::exception& e) {  // only reads the text; the error itself is rethrown nested
    cause = e.what();
  } catch (...) {  // not a std::exception: no text to read
    cause = "unknown error";
  }
  // Still inside the caller's handler, so the original exception is the one nested.
  std::throw_with_nested(WrappedError(StrCat(context, ": ", cause)));
}

void Wrap(std::string_view context, std::exception_ptr cause) {
  try {
    std::rethrow_exception(std::move(cause));
  } catch (...) {  // Wrap needs the cause as the exception being handled
    Wrap(context);
  }
}

std::string RootMessage(const std::exception& e) {
  const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
  if (nested == nullptr || nested->nested_ptr() == nullptr) return e.what();
  try {
    std::rethrow_exception(nested->nested_ptr());
  } catch (const std::exception& inner) {  // only looks inside the wrapped error
    return RootMessage(inner);
  } catch (...) {  // a cause that is not a std::exception has no text
    return e.what();
  }
}

}  // namespace ks
