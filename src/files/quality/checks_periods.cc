// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void PeriodGapsIssue(const FileCheck&, const Json&, Issues&) {}
void PeriodsInColumnsIssue(const FileCheck&, const Json&, Issues&) {}

}  // namespace ks::files::quality
