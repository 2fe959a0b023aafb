// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void DuplicatesIssue(const FileCheck&, Issues&) {}
void KeyNotUniqueIssue(const FileCheck&, Issues&) {}
void TotalRowsIssue(const FileCheck&, const Json&, Issues&) {}
void RaggedRowsIssue(const FileCheck&, const std::vector<int64_t>&, Issues&) {}

}  // namespace ks::files::quality
