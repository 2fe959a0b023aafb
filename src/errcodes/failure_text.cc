/*
 * Builds the text from the coded error's own fields, so context added by outer wrappers is
 * dropped.
 */
#include "errcodes/failure_text.h"

#include "base/strings.h"
#include "errcodes/error.h"

namespace ks {

std::string FailureText(const std::exception& e) {
  if (const Error* coded = FindError(e)) {
    const std::string_view said = coded->detail().empty() ? coded->meaning() : coded->detail();
    return StrCat(coded->id(), ": ", said);
  }
  return e.what();
}

}  // namespace ks
