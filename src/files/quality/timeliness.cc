// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

Json TimelinessOf(const Json&, const std::vector<core::ColumnGuess>&, const Internals&,
                  const Json&) {
  return nullptr;
}

}  // namespace ks::files::quality
