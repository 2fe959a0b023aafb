// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void LeadingZerosIssue(const ColumnCheck&, Issues&) {}
void CodeAsTextIssue(const ColumnCheck&, Issues&) {}

}  // namespace ks::files::quality
