// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

Issues RuleIssues(const Json&, const std::vector<core::ColumnGuess>&, const Internals&, int64_t,
                  const std::vector<std::string>&) {
  return {};
}

}  // namespace ks::files::quality
