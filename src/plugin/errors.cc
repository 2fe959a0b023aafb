/*
 * Gives the plug-in errors their texts: two of them also keep details as fields, and the rest pass
 * a text to their base class. A refusal's stage and rule are not part of what(), so a caller has
 * to read them through the accessors. The product name in the read-only text is taken from the
 * brand when that error is first made.
 */
#include "plugin/errors.h"

#include <absl/strings/str_cat.h>

#include <utility>

#include "brand/brand.h"

namespace ks::plugin {
namespace {

std::string InvalidText(const std::string& field, const std::string& reason) {
  return field.empty() ? reason : absl::StrCat(field, ": ", reason);
}

// Made once: the brand never changes while the program runs.
const std::string& NotReadOnlyText() {
  static const std::string kText =
      absl::StrCat("the account can change data; ", brand::Current().product,
                   " needs a read-only account: use Create a read-only login on the data "
                   "source's page, then test again");
  return kText;
}

}  // namespace

Refused::Refused(std::string stage, std::string rule, std::string reason)
    : KindError(reason),
      stage_(std::move(stage)),
      rule_(std::move(rule)),
      reason_(std::move(reason)) {}

// Bases are initialised before members, so InvalidText reads `field` and `reason` while they are
// still whole; the moves that empty them run afterwards.
Invalid::Invalid(std::string field, std::string reason)
    : InvalidArgument(InvalidText(field, reason)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

NotTestedError::NotTestedError() : Conflict("the source has not been tested yet") {}

PersonalColumnError::PersonalColumnError()
    : PermissionDenied("this column holds personal data; its values are not shown") {}

QueryTimeoutError::QueryTimeoutError()
    : Timeout("the query ran past the time allowed and was stopped") {}

SourceBusyError::SourceBusyError(std::string_view detail)
    : Unavailable(detail.empty()
                      ? std::string("the source is already running as many queries as allowed")
                      : absl::StrCat("the source is already running as many queries as allowed: ",
                                     std::string(detail))) {}

NotReadOnlyError::NotReadOnlyError() : PermissionDenied(NotReadOnlyText()) {}

}  // namespace ks::plugin
