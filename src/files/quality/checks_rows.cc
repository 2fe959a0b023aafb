// The checks of whole rows: exact repeats, an identifier column that
// repeats, grand-total rows inside the data and rows of the wrong length.
#include <string>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"
#include "files/quality/report_profile.h"

namespace ks::files::quality {
namespace {

// A mask of the file's rows marking the listed positions within range.
Mask MarkPositions(const std::vector<int64_t>& positions, int64_t total_rows) {
  // A negative total is clamped to 0 first, because converting it to size_t would ask for an
  // enormous mask.
  Mask mask(static_cast<size_t>(std::max<int64_t>(total_rows, 0)), false);
  for (int64_t position : positions) {
    // Positions count from 0. Those outside the file are skipped, and one listed twice still marks
    // a single row.
    if (position >= 0 && position < total_rows) mask[static_cast<size_t>(position)] = true;
  }
  return mask;
}

// The first listed positions as {"row": position from 1}, in list order.
Json ListedRowExamples(const std::vector<int64_t>& positions) {
  Json out = Json::array();
  // Stops at kMaxIssueExamples, so a long list does not swell the report.
  for (size_t i = 0; i < positions.size() && i < kMaxIssueExamples; ++i) {
    // Positions count from 0 inside the program and from 1 in the report: position 0 is shown as
    // row 1.
    out.push_back({{"row", positions[i] + 1}});
  }
  return out;
}

}  // namespace

// The mask of repeated rows is the only source here: its marked rows give the count, the impact,
// the examples and the rows the issue carries. A file without repeats adds nothing.
void DuplicatesIssue(const FileCheck& check, Issues& out) {
  Mask mask = RepeatedRows(*check.internals.rows, check.total_rows);
  const int64_t count = Marked(mask);
  if (count == 0) return;
  IssueContent content;
  content.title = CountWords(count, "row", "are") + " exact repeats of an earlier row";
  content.detail =
      "Two identical lines can both be real — or the same line exported twice. Kept, every count "
      "and total includes them.";
  content.rows = count;
  content.total_rows = check.total_rows;
  // Impact and the examples read the mask, so both must come before it is moved into the content
  // below.
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = MaskRowExamples(mask);
  content.options = Json::array(
      {OptionRec("keep", "Keep them (they may be real)", "no change"),
       OptionRec("remove", "Remove the repeats, keeping the first (set aside for download)",
                 "rows set aside")});
  // Identical rows may be genuine, so removing them is left to the user's choice.
  content.recommended = "keep";
  content.mask = std::move(mask);
  out.push_back(
      NewIssue("rows.duplicates", "duplicates", "uniqueness", "medium", std::move(content)));
}

void KeyNotUniqueIssue(const FileCheck& check, Issues& out) {
  // An empty name means that no column qualifies as a key here, and there is nothing to report.
  const std::string key = KeyColumn(check.profile, check.columns);
  if (key.empty()) return;
  const Json& column_profile = ColumnProfile(check.profile, key);
  const int64_t filled = Count(column_profile, "filled");
  const int64_t distinct = Count(column_profile, "distinct");
  // Counts the surplus values, not the values that repeat: 1,000 filled cells with 990 distinct
  // values give 10, and one value found three times adds 2. Empty cells are in neither number.
  const int64_t repeats = filled - distinct;
  IssueContent content;
  content.title = key + ": " + Thousands(repeats) + " repeated values in what looks like an ID";
  content.detail = Thousands(distinct) + " distinct values across " + Thousands(filled) +
                   " rows. If each row should be one record, count distinct " + key +
                   " rather than rows.";
  content.column = key;
  content.rows = repeats;
  content.total_rows = check.total_rows;
  // The issue is advice on how to count, so it has no options and marks no rows.
  out.push_back(
      NewIssue(key + ".key", "key_not_unique", "uniqueness", "medium", std::move(content)));
}

void TotalRowsIssue(const FileCheck& check, const Json& findings, Issues& out) {
  // Also guards the front() calls below, which need at least one finding.
  if (!findings.is_array() || findings.empty()) return;
  std::vector<int64_t> positions;
  for (const Json& finding : findings) {
    // One position is added for each finding, in order, so positions.front() belongs to
    // findings.front() and the detail quotes a row together with its own amounts.
    positions.push_back(Count(finding, "row_index"));
  }
  const Json& first = findings.front();
  const int64_t count = static_cast<int64_t>(findings.size());
  Mask mask = MarkPositions(positions, check.total_rows);
  IssueContent content;
  content.title =
      std::to_string(count) + " grand-total row" + (count == 1 ? "" : "s") + " inside the data";
  // Only the first total row is explained with its figures; the title gives the number of rows and
  // the examples list more of them.
  content.detail = "Row " + Thousands(positions.front() + 1) +
                   " is, within 0.1%, the sum of all the other rows (" +
                   FmtAmount(Num(Field(first, "value"))) + " against " +
                   FmtAmount(Num(Field(first, "others_sum"))) +
                   "). Left in, every total, share and ranking is doubled.";
  content.rows = count;
  content.total_rows = check.total_rows;
  // Computed while the mask still holds its rows; it is moved away further down.
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = ListedRowExamples(positions);
  content.options =
      Json::array({OptionRec("exclude", "Leave them out", "rows excluded"),
                   OptionRec("keep", "Load them (only if they are real data)", "no change")});
  // Unlike the other row checks, this one recommends taking the rows out, because a grand total
  // repeats amounts that the other rows already hold.
  content.recommended = "exclude";
  content.control = "excludeTotalRows";
  content.mask = std::move(mask);
  out.push_back(
      NewIssue("rows.total_rows", "total_rows", "consistency", "high", std::move(content)));
}

// Takes the positions of the uneven rows as a list from the caller; an empty list adds no issue.
// The rows are not measured again here.
void RaggedRowsIssue(const FileCheck& check, const std::vector<int64_t>& ragged_indexes,
                     Issues& out) {
  if (ragged_indexes.empty()) return;
  const int64_t count = static_cast<int64_t>(ragged_indexes.size());
  // The same list gives both the mask and the examples, so the rows shown come from the rows
  // marked.
  Mask mask = MarkPositions(ragged_indexes, check.total_rows);
  IssueContent content;
  content.title =
      CountWords(count, "row", "have") + " a different number of values than the header";
  content.detail =
      "Short rows were padded and long rows cut. From the gap onward, values may sit under the "
      "wrong heading.";
  content.rows = count;
  content.total_rows = check.total_rows;
  // As in the checks above, the impact has to be taken before the mask is moved.
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = ListedRowExamples(ragged_indexes);
  content.options =
      Json::array({OptionRec("keep", "Load them as read", "no change"),
                   OptionRec("quarantine", "Set these rows aside", "rows set aside")});
  content.recommended = "keep";
  content.mask = std::move(mask);
  out.push_back(
      NewIssue("rows.ragged", "ragged_rows", "consistency", "medium", std::move(content)));
}

}  // namespace ks::files::quality
