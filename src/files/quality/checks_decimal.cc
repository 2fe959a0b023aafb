// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

Issues DecimalIssues(int64_t, const core::ColumnDecimals&) { return {}; }
std::string NumberText(std::string_view text) { return std::string(text); }

}  // namespace ks::files::quality
