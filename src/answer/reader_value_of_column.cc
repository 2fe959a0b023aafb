// A value said with the words of its own column: "customers with an owner as contact" (Owner is
// a ContactTitle), "a contact title of owner". The column's words only say which column the
// value is of, so they are no grouping: where "contact" names ContactName and ContactTitle
// alike, the value picks the column.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The words of `column`'s name, each padded with spaces for a whole-word search.
bool AllWordsOf(std::string_view said, const VColumn& column) {
  const std::string name = StrCat(" ", Words(column.name), " ");
  size_t start = 0;
  bool any = false;
  while (start < said.size()) {
    const size_t space = std::min(said.find(' ', start), said.size());
    if (space > start) {
      if (name.find(StrCat(" ", said.substr(start, space - start), " ")) == std::string::npos) {
        return false;
      }
      any = true;
    }
    start = space + 1;
  }
  return any;
}

// The words said at `at`, as long as each is a word of `column`'s name: "contact" of "contact
// title" in "as contact?".
std::string_view ColumnWordsAt(const Road& road, size_t at, const VColumn& column) {
  static const RE2 kWords(R"(^([a-z]+(?:\s+[a-z]+)*))");
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  re2::StringPiece run;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kWords, &run)) return {};
  std::string_view said(run.data(), run.size());
  while (!said.empty() && !AllWordsOf(said, column)) {
    const size_t space = said.rfind(' ');
    said = space == std::string_view::npos ? std::string_view() : said.substr(0, space);
  }
  return said;
}

// The size of the words said at `at` when they are the column words beside the value of
// `filter`, with "as" or "of" between them ("owner as contact", "contact title of owner"); 0
// otherwise.
size_t SaidBesideValue(const Road& road, const VTable& table, const Filter& filter, size_t at) {
  const VColumn* column = table.Column(filter.column);
  if (filter.from != "user" || column == nullptr || column->kind != "text" || filter.op != "=" ||
      filter.values.size() != 1 || !filter.values.front().is_string()) {
    return 0;
  }
  const std::string value = Lower(filter.values.front().get<std::string>());
  const std::string_view said = ColumnWordsAt(road, at, *column);
  if (said.empty()) return 0;
  static const RE2 kAs(R"((\s+as\s+(?:the\s+|their\s+|its\s+|an?\s+)?)$)");
  const re2::StringPiece before(road.lowered.data(), at);
  re2::StringPiece gap;
  if (RE2::PartialMatch(before, kAs, &gap)) {
    const size_t value_end = road.OffsetOf(gap);
    if (value_end >= value.size() &&
        road.lowered.compare(value_end - value.size(), value.size(), value) == 0) {
      return said.size();
    }
  }
  const std::string of_value = StrCat(" of ", value);
  return road.lowered.compare(at + said.size(), of_value.size(), of_value) == 0 ? said.size() : 0;
}

}  // namespace

void ReadValueNamingItsColumn(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.filters.empty()) return;
  const Grouping& grouping = choices.groupings.front();
  const auto place = road.out.group_at.find(grouping.column);
  if (!grouping.grain.empty() || place == road.out.group_at.end()) return;
  const size_t at = place->second;
  size_t said = 0;
  for (const Filter& filter : choices.filters) {
    if (said == 0) said = SaidBesideValue(road, *table, filter, at);
  }
  if (said == 0) return;
  road.out.hints.push_back(
      StrCat("“", road.question.substr(at, said), "” says which column the value is of"));
  road.out.group_at.erase(place);
  choices.groupings.clear();
}

}  // namespace ks::answer::internal
