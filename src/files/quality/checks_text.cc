// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void HiddenCharsIssue(const ColumnCheck&, Issues&) {}
void WhitespaceIssue(const ColumnCheck&, Issues&) {}
void MissingWordsIssue(const ColumnCheck&, Issues&) {}
void EmptyColumnIssue(const ColumnCheck&, Issues&) {}

}  // namespace ks::files::quality
