// Placeholder until the report profile lands.
#include "files/quality/report_profile.h"

namespace ks::files::quality {

Mask RepeatedRows(const core::Rows&, int64_t data_rows) {
  return Mask(static_cast<size_t>(data_rows), false);
}
std::string KeyColumn(const Json&, const std::vector<core::ColumnGuess>&) { return ""; }
std::set<std::string, std::less<>> PersonalColumns(const Json&) { return {}; }
void MaskPersonalExamples(Issues&, const Json&) {}
Json ProfileForReport(const Json&) { return Json::array(); }

}  // namespace ks::files::quality
