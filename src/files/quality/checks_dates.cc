// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

void DateIssues(const ColumnCheck&, Issues&) {}
std::pair<std::string, std::string> OrderFromOtherColumns(std::string_view,
                                                          const std::vector<std::string_view>&,
                                                          const Mask&, const Internals&,
                                                          const std::vector<core::ColumnGuess>&) {
  return {"day_first", ""};
}
std::pair<std::string, std::string> OrderLabels() { return {"Day first", "Month first"}; }

}  // namespace ks::files::quality
