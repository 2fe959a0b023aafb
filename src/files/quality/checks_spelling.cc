// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void VariantsIssue(const ColumnCheck&, Issues&) {}
void FuzzyVariantsIssue(const ColumnCheck&, Issues&) {}

}  // namespace ks::files::quality
