// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void PersonalIssue(const ColumnCheck&, Issues&) {}

}  // namespace ks::files::quality
