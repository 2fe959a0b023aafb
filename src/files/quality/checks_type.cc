// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void TypeDecidedIssue(const ColumnCheck&, Issues&) {}
void InvalidValuesIssue(const ColumnCheck&, Issues&) {}
void ExcelSerialIssue(const ColumnCheck&, Issues&) {}
void TimeDroppedIssue(const ColumnCheck&, Issues&) {}

}  // namespace ks::files::quality
