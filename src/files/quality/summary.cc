// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

Json Summarise(const core::Parsed&) { return Json::object(); }
Comparison Compare(const Json&, const Json&) { return {}; }

}  // namespace ks::files::quality
