// "Which had more public holidays in 2025, China or Japan", "were there more rain days in 2013
// or in 2014": the direction word stands right before a value that sorts the rows into kinds,
// and no figure is named. The options are set against each other on how many rows of that kind
// each holds, which the readings of two options go on to read; where each row holds a count of
// what stands at it, on those counts added up.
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

// True when the value's column is kept to that one value: the hit was read as its filter.
bool KeptToTheValue(const Choices& choices, const Hit& hit) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
           EqualFold(filter.column, hit.term->col->name);
  });
}

// True when the value is said as things counted: in the plural ("public holidays" for
// public_holiday) or before a plural noun ("rain days"). "More rain" may ask for rainfall.
bool SaidAsCountable(const Road& road, const Hit& hit) {
  static const RE2 kPluralAfter(R"(^\s+[a-z]{2,}[^s\W]s\b)");
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  const std::string cell = AsciiLower(hit.term->value);
  if (said.ends_with('s') && !said.ends_with("ss") && !cell.ends_with('s')) return true;
  const re2::StringPiece after(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
  return RE2::PartialMatch(after, kPluralAfter);
}

}  // namespace

void ReadMoreOfAValue(Road& road, const VTable* table, const std::vector<Hit>& values) {
  static const RE2 kDirectionBefore(R"((?:^|\s)(?:more|fewer|less)\s+$)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kThan(R"(\bthan\b)");
  const Parsed& out = road.out;
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !out.shortcut.empty() || out.wants_share ||
      out.wants_list || out.wants_trend || !choices.share_of.empty() || choices.top ||
      !RE2::PartialMatch(road.lowered, kOr) || RE2::PartialMatch(road.lowered, kThan)) {
    return;
  }
  for (const Hit& hit : values) {
    if (hit.term == nullptr || hit.term->col == nullptr || hit.term->col->kind != "text" ||
        !KeptToTheValue(choices, hit)) {
      continue;
    }
    const re2::StringPiece before(road.lowered.data(), hit.a);
    if (!RE2::PartialMatch(before, kDirectionBefore) || !SaidAsCountable(road, hit)) continue;
    // Rows that each hold how many stand at them ("count" of nurses by year and sex) are
    // weighed by that number, as "how many nurses" adds it up.
    if (const VColumn* counts = CountColumn(*table)) {
      choices.measures = {Measure{.column = counts->name, .agg = "sum", .from = "user"}};
      road.out.hints.push_back(StrCat("the ", counts->name, " of the rows of “",
                                      road.question.substr(hit.a, hit.b - hit.a),
                                      "” are added up for each option"));
      return;
    }
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    road.out.hints.push_back(StrCat("the rows of “", road.question.substr(hit.a, hit.b - hit.a),
                                    "” are counted for each option"));
    return;
  }
}

}  // namespace ks::answer::internal
