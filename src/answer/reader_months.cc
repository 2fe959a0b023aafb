// A month named without its year ("average temperature in July", "how many hours in December
// had wind above 4") over a table with one date: the rows of that month in every year the data
// spans. Over data of one year that is the month of that year; over several it is the month of
// each, which is what people mean by "in July" of daily weather or hourly normals. Either way
// it is one condition on the month of the date.
#include <absl/strings/ascii.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_date_part_of.h"
#include "answer/reader_road.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct MonthSaid {
  size_t start = 0;  // where the preposition before the month begins, else the month
  size_t end = 0;    // where the month's word ends
  int month = 0;
};

bool Letter(char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); }
bool Digit(char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }

// The words that put a month to a question as the time of what is asked; "may" and "march" are
// read only after one of them, where they cannot be verbs.
constexpr std::string_view kBefore[] = {"in the month of ", "in ", "during ", "for ",
                                        "throughout "};

// The preposition that stands right before `at` ("in "), as the length it takes; 0 when none.
size_t PrepositionBefore(std::string_view text, size_t at) {
  for (const std::string_view before : kBefore) {
    if (at < before.size() || text.substr(at - before.size(), before.size()) != before) continue;
    const size_t start = at - before.size();
    if (start == 0 || !Letter(text[start - 1])) return before.size();
  }
  return 0;
}

// True when a number stands right before or after the month's word ("4 July", "July 4th",
// "July 2010"): it then names a day or a year, which is another reading.
bool NumberBeside(std::string_view text, size_t start, size_t end) {
  size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == ',')) ++after;
  if (after < text.size() && Digit(text[after])) return true;
  size_t before = start;
  while (before > 0 && text[before - 1] == ' ') --before;
  return before > 0 && Digit(text[before - 1]);
}

// Every free month word of the question put as the time of what is asked: after a
// preposition, or opening the question ("July temperatures"), a full name only there.
std::vector<MonthSaid> MonthsSaid(const Road& road) {
  std::vector<MonthSaid> said;
  const std::string_view text = road.lowered;
  for (const MonthWord& word : MonthWords(text)) {
    const std::string_view name = text.substr(word.start, word.end - word.start);
    const size_t preposition = PrepositionBefore(text, word.start);
    const bool opens =
        text.find_first_not_of(' ') == word.start && name.size() > 3 && name != "march";
    // A month already read as part of a date, a value or a column is not said again.
    if (!road.Free(word.start, word.end) || (preposition == 0 && !opens) ||
        NumberBeside(text, word.start, word.end)) {
      return {};
    }
    said.push_back({word.start - preposition, word.end, word.month});
  }
  return said;
}

}  // namespace

void ReadMonthOfEveryYear(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  const VColumn* date = DateOfDatePart(choices, *table);
  if (date == nullptr) return;
  const std::vector<MonthSaid> said = MonthsSaid(road);
  // Two months are a list or a range, which one month of the year does not hold.
  if (said.size() != 1) return;
  const MonthSaid& one = said.front();
  road.Take(one.start, one.end);
  choices.filters.push_back(
      Filter{.column = date->name, .op = "month", .values = {int64_t{one.month}}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(one.start, one.end - one.start),
                                  "” keeps the rows of ", date->name,
                                  " in that month of any year"));
}

}  // namespace ks::answer::internal
