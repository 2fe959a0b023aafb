// The checks of time periods: months inside the file's date range that have
// no rows, and periods laid out as columns rather than rows.
#include <absl/strings/str_join.h>

#include <string>

#include "files/core/number_forms.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

// Words two findings about time periods that were worked out beforehand: months without rows, from
// the timeliness record, and periods spread over columns, from the layout record. Each function
// appends one issue, or nothing when its record has nothing to tell. Both concern the file as a
// whole, so neither marks rows. This constant caps the months named in the gap text.
constexpr size_t kMonthsShown = 6;

}  // namespace

void PeriodGapsIssue(const FileCheck& check, const Json& timeliness, Issues& out) {
  // A missing_months field that does not give a list and an empty list are treated alike: no
  // issue.
  const std::optional<std::vector<std::string>> missing =
      StrList(Field(timeliness, "missing_months"));
  if (!missing || missing->empty()) return;
  // The smaller of the two sizes keeps the end iterator inside the list when fewer than six months
  // are missing.
  std::string shown = absl::StrJoin(
      missing->begin(), missing->begin() + std::min(missing->size(), kMonthsShown), ", ");
  // With 8 missing months the text names six and ends in "…", while the title still says 8.
  if (missing->size() > kMonthsShown) shown += "…";
  const Json& column = Field(timeliness, "column");
  IssueContent content;
  content.title = std::to_string(missing->size()) + " month(s) have no rows";
  content.detail = core::ValueText(column) + " runs from " +
                   core::ValueText(Field(timeliness, "first")) + " to " +
                   core::ValueText(Field(timeliness, "last")) + ", but has nothing for " + shown +
                   ". A trend over this range will show those months as zero.";
  // content.column takes a string only; any other value is put on the finished record below.
  if (column.is_string()) content.column = column.get<std::string>();
  content.total_rows = check.total_rows;
  IssueRec rec =
      NewIssue("periods.gaps", "period_gaps", "timeliness", "medium", std::move(content));
  // The column is the timeliness record's value as it stands, whatever it holds.
  if (!column.is_string()) rec.j["column"] = column;
  out.push_back(std::move(rec));
}

void PeriodsInColumnsIssue(const FileCheck& check, const Json& layout, Issues& out) {
  // Null and empty both mean that no such layout was found.
  if (layout.is_null() || layout.empty()) return;
  const Json& periods = Field(layout, "period_columns");
  // Anything but an array counts as 0, so size() is never taken from a value of another kind.
  const size_t count = periods.is_array() ? periods.size() : 0;
  IssueContent content;
  content.title = std::to_string(count) + " time periods are columns";
  content.detail =
      "Trends, quarters and month-on-month questions need periods as rows. The file can be "
      "reshaped on the way in.";
  content.total_rows = check.total_rows;
  // The recommendation below has to stay one of these ids.
  content.options = Json::array({OptionRec("apply", "Turn them into rows", "reshaped"),
                                 OptionRec("keep", "Keep the columns", "no change")});
  content.recommended = "apply";
  content.control = "applyReshape";
  out.push_back(NewIssue("shape.periods_in_columns", "periods_in_columns", "consistency", "info",
                         std::move(content)));
}

}  // namespace ks::files::quality
