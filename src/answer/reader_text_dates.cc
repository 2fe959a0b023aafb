// A month said of a table whose only dates are days and months written without a year
// ("October 3", "3 Mar"): "how many games were in august" keeps the days of that month. The
// texts name their month in words, so the month is a condition on the words they hold. A
// year said of such a table stays unread: the texts hold none.
#include <absl/strings/ascii.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/reader_road.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct MonthSaid {
  size_t start = 0;  // where "in" begins
  size_t end = 0;    // where the month's word ends
  int month = 0;
};

bool Letter(char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); }

// Every free "in <month>" or "during <month>" of the question; the word before the month keeps
// "may" and "march" said as verbs out.
std::vector<MonthSaid> MonthsSaid(const Road& road) {
  std::vector<MonthSaid> said;
  const std::string_view text = road.lowered;
  for (const MonthWord& word : MonthWords(text)) {
    if (!road.Free(word.start, word.end)) continue;
    const size_t at = word.start;
    for (const std::string_view before : {"in ", "during "}) {
      if (at >= before.size() && text.substr(at - before.size(), before.size()) == before &&
          (at == before.size() || !Letter(text[at - before.size() - 1]))) {
        said.push_back({at - before.size(), word.end, word.month});
      }
    }
  }
  return said;
}

// The one visible text column whose samples are days and months without a year; null when
// there is none or more than one.
const VColumn* YearlessDays(const VTable& table, std::string_view& form) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    const std::string_view its_form = YearlessDateForm(column.samples);
    if (its_form.empty()) continue;
    if (found != nullptr) return nullptr;
    found = &column;
    form = its_form;
  }
  return found;
}

}  // namespace

void ReadMonthOfYearlessDays(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.period || !choices.date_column.empty()) return;
  std::string_view form;
  const VColumn* days = YearlessDays(*table, form);
  if (days == nullptr) return;
  const std::vector<MonthSaid> said = MonthsSaid(road);
  // Two months are a list or a range, which one condition on the words does not hold.
  if (said.size() != 1) return;
  const MonthSaid& one = said.front();
  road.Take(one.start, one.end);
  choices.filters.push_back(Filter{.column = days->name,
                                   .op = "contains",
                                   .values = {MonthAsWritten(one.month, form)},
                                   .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(one.start, one.end - one.start),
                                  "” is read on ", days->name,
                                  ", whose days and months have no year"));
}

}  // namespace ks::answer::internal
