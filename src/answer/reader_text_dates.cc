// A month said of a table whose only dates are days and months written without a year
// ("October 3", "3 Mar"): "how many games were in august" keeps the days of that month. The
// texts name their month in words, so the month is a condition on the words they hold. A
// year said of such a table stays unread: the texts hold none. A day said of it ("on October 3",
// "3 Oct", "Oct. 3rd") keeps the texts that write that day, in the column's own form.
#include <absl/strings/ascii.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/month_day.h"
#include "answer/reader_days_said.h"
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

bool Digit(char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }

// The day number of 1-2 digits at `at`, with its "st"/"nd"/"rd"/"th"; moves `at` past it. 0
// when none stands there or more digits follow.
int DayNumberAt(std::string_view text, size_t& at) {
  size_t end = at;
  while (end < text.size() && end - at < 3 && Digit(text[end])) ++end;
  if (end == at || end - at > 2) return 0;
  const int day = std::stoi(std::string(text.substr(at, end - at)));
  for (const std::string_view suffix : {"st", "nd", "rd", "th"}) {
    if (text.substr(end, suffix.size()) == suffix) {
      end += suffix.size();
      break;
    }
  }
  // "oct 3-5" and "3:30" are a span and a time, not a day.
  if (end < text.size() && std::string_view(" ,.?!;)").find(text[end]) == std::string_view::npos) {
    return 0;
  }
  at = end;
  return day;
}

// The day said with a month word: after it ("october 3", "oct. 3rd") or before it ("3 oct",
// "3rd of october"); 0 when none.
int DayBesideMonth(std::string_view text, const MonthWord& word, size_t& start, size_t& end) {
  size_t at = word.end;
  if (at < text.size() && text[at] == '.') ++at;
  if (at < text.size() && text[at] == ' ') {
    ++at;
    if (const int day = DayNumberAt(text, at)) {
      start = word.start;
      end = at;
      return day;
    }
  }
  for (const std::string_view between : {" of ", " "}) {
    if (word.start < between.size() ||
        text.substr(word.start - between.size(), between.size()) != between) {
      continue;
    }
    size_t first = word.start - between.size();
    while (first > 0 && absl::ascii_isalnum(static_cast<unsigned char>(text[first - 1]))) --first;
    size_t at = first;
    const int day = DayNumberAt(text, at);
    if (day != 0 && at == word.start - between.size()) {
      start = first;
      end = word.end;
      return day;
    }
  }
  return 0;
}

// True when a year follows the day ("october 3, 2012", "3 oct 1984"): the texts hold none.
bool YearAfter(std::string_view text, size_t end) {
  while (end < text.size() && (text[end] == ' ' || text[end] == ',')) ++end;
  return end < text.size() && Digit(text[end]);
}

// Words before a day that make it a bound of a range, which a list of days does not hold.
bool BoundBefore(std::string_view text, size_t start) {
  for (const std::string_view bound : {"after ", "before ", "since ", "until ", "till ", "from ",
                                       "between ", "to ", "through ", "and ", "by "}) {
    if (start >= bound.size() && text.substr(start - bound.size(), bound.size()) == bound) {
      if (bound == "and ") return text.find("between ") != std::string_view::npos;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<DaySaid> DaysSaid(const Road& road) {
  const std::string_view text = road.lowered;
  std::vector<MonthWord> words = MonthWords(text);
  // "sept" is as common as "sep" in written days.
  for (size_t at = text.find("sept"); at != std::string_view::npos;
       at = text.find("sept", at + 1)) {
    const size_t end = at + 4;
    if ((at == 0 || !Letter(text[at - 1])) && (end == text.size() || !Letter(text[end]))) {
      words.push_back({at, end, 9});
    }
  }
  std::vector<DaySaid> said;
  for (const MonthWord& word : words) {
    DaySaid one{.month = word.month};
    one.day = DayBesideMonth(text, word, one.start, one.end);
    if (one.day == 0) continue;
    if (!MonthDayOf(MonthDayText(word.month, one.day)) || YearAfter(text, one.end) ||
        BoundBefore(text, one.start)) {
      return {};
    }
    // A day the samples held is read already, as a value of the column.
    if (road.Free(one.start, one.end)) said.push_back(one);
  }
  return said;
}

namespace {

// The month's name as the column writes it: in the case of its samples' month words.
std::string MonthAsStored(int month, std::string_view form, const VColumn& column) {
  std::string name = MonthAsWritten(month, form);
  const std::vector<MonthWord> stored = MonthWords(column.samples.front());
  if (stored.empty()) return name;
  const std::string_view word =
      std::string_view(column.samples.front())
          .substr(stored.front().start, stored.front().end - stored.front().start);
  if (std::all_of(word.begin(), word.end(), [](char c) { return absl::ascii_isupper(c); })) {
    return absl::AsciiStrToUpper(name);
  }
  if (absl::ascii_isupper(static_cast<unsigned char>(word.front()))) {
    name[0] = absl::ascii_toupper(static_cast<unsigned char>(name[0]));
  }
  return name;
}

// The texts that write the day in `form`: with the day as said and, below 10, zero-padded.
std::vector<nlohmann::json> DayAsStored(const DaySaid& day, std::string_view form,
                                        const VColumn& column) {
  const std::string month = MonthAsStored(day.month, form, column);
  const bool day_first = form.front() == '%' && form[1] == 'd';
  std::vector<nlohmann::json> texts;
  for (const std::string& number : {std::to_string(day.day), StrCat("0", day.day)}) {
    if (number.size() > 2) continue;
    texts.emplace_back(day_first ? StrCat(number, " ", month) : StrCat(month, " ", number));
  }
  return texts;
}

}  // namespace

void ReadDayOfYearlessDays(Road& road, const VTable* table) {
  if (table == nullptr || road.out.choices.period || !road.out.choices.date_column.empty()) return;
  std::string_view form;
  const VColumn* days = YearlessDays(*table, form);
  if (days == nullptr) return;
  const std::vector<DaySaid> said = DaysSaid(road);
  if (said.empty()) return;
  std::vector<Filter>& filters = road.out.choices.filters;
  // A day the samples held is already a value of the column: the others said join it.
  auto joined = std::find_if(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.column == days->name && (filter.op == "=" || filter.op == "in");
  });
  if (joined == filters.end()) {
    filters.push_back(Filter{.column = days->name, .op = "in", .from = "user"});
    joined = filters.end() - 1;
  }
  joined->op = "in";
  for (const DaySaid& day : said) {
    road.Take(day.start, day.end);
    for (nlohmann::json& text : DayAsStored(day, form, *days)) {
      joined->values.push_back(std::move(text));
    }
  }
}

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
