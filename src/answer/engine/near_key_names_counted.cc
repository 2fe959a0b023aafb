// "How many accounts are listed" over a list with one account a row, read as the different
// names of its account column: where nearly every row holds a name of its own but a few names
// stand on two rows, those may be one thing listed twice or two things of one name (two accounts
// called alike, a name in capitals beside the same name in small letters). Asked of what is
// listed, the entries and the different names then give two counts a person may mean either of,
// and the question is not answered. Asked of the things themselves ("the total number of
// events"), and over a name column far from one name a row ("how many countries" over medals by
// year), the different names are counted as read.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <re2/re2.h>

#include <optional>

#include "answer/engine/histogram_writer.h"
#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/figure_names.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

// Names on at least this share of the rows holding one make a column one name a row but for a
// few repeats.
constexpr double kNearlyOneNameARow = 0.9;

// True for one count of a text column's different values shown as one number.
bool CountsNames(const Choices& choices) {
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.compare ||
      choices.top || choices.having) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  return measure.agg == "count_distinct" && measure.column != "*" && measure.grain.empty() &&
         measure.pair.empty() && measure.per.empty();
}

// True when the question asks of the things as the list holds them ("how many accounts are
// listed", "in the list"): its entries, which may repeat a name, or the things they name.
bool SaysListed(const std::string& question) {
  static const RE2 kListed(R"(\b(?:listed|(?:in|on)\s+(?:the|this)\s+list)\b)");
  return RE2::PartialMatch(absl::AsciiStrToLower(question), kListed);
}

}  // namespace

std::optional<int64_t> Engine::Road::RowsOfNearKeyNames(const Choices& choices,
                                                        const std::string& column,
                                                        int64_t names) const {
  // The rows that hold a name, over the same conditions.
  Choices held = choices;
  held.output = "number";
  held.share_of.clear();
  held.measures = {{.name = "Rows", .column = "*", .agg = "count", .format = "number"}};
  held.filters.push_back({.column = column, .op = "not_null", .from = "default"});
  const int64_t named_rows = CountOver(held);
  if (named_rows <= names ||
      static_cast<double>(names) < kNearlyOneNameARow * static_cast<double>(named_rows)) {
    return std::nullopt;
  }
  return named_rows;
}

std::string Engine::Road::NearKeyNamesCountedFails(const Choices& choices,
                                                   const std::vector<plugin::Row>& rows) const {
  if (!CountsNames(choices) || rows.size() != 1 || rows[0].empty() || SaysCountedOnce() ||
      !SaysListed(request.question)) {
    return "";
  }
  const VTable* table = vocab->Table(choices.table);
  const VColumn* column =
      table == nullptr ? nullptr : table->Column(choices.measures.front().column);
  if (column == nullptr || column->kind != "text" || column->personal) return "";
  const int64_t names = CountOf(rows[0][0]);
  if (names <= 0) return "";
  const std::optional<int64_t> named_rows = RowsOfNearKeyNames(choices, column->name, names);
  if (!named_rows) return "";
  return absl::StrCat("Nearly every row has its own value of ", ChatOf(table, column->name),
                      ", but a few values stand on more than one row (", *named_rows, " rows, ",
                      names,
                      " different), so it is unsure whether the rows or the different values "
                      "are meant; say \u201cdifferent\u201d to count each value once.");
}

}  // namespace ks::answer
