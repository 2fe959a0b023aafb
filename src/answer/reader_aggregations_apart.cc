// Aggregation words that stand apart from the figure they apply to: "the average share price"
// (a word read already between), "the median yearly average temperature" over a file named for
// its yearly average temperature (the second "average" is part of the figure's name), "which
// country is the coldest on average" (the ranking's extreme taken as an average) and "the lowest
// rate among Florida counties" (the rows the extreme is over).
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The most words read already that may stand between an aggregation and its figure.
constexpr int kMostWordsBetween = 3;

bool IsAverageWord(std::string_view word) {
  return word == "average" || word == "avg" || word == "mean";
}

std::vector<std::string_view> SplitOnSpaces(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The start of the word that ends right before `at` (blanks passed over), or npos at the
// question's start or where a sign other than a blank stands between.
size_t WordStartBefore(const Road& road, size_t at) {
  while (at > 0 && road.lowered[at - 1] == ' ') --at;
  if (at == 0) return std::string::npos;
  size_t start = at;
  while (start > 0 && road.lowered[start - 1] != ' ') --start;
  const std::string_view word = std::string_view(road.lowered).substr(start, at - start);
  const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '\'' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  return plain ? start : std::string::npos;
}

// True when the table's own name holds `word` ("average" of yearly-average-temperature).
bool NameHolds(const VTable& table, std::string_view word) {
  const std::string name = absl::AsciiStrToLower(Words(table.name));
  const std::vector<std::string_view> words = SplitOnSpaces(name);
  return std::find(words.begin(), words.end(), word) != words.end();
}

// "yearly average" before "temperature" over country-by-yearly-average-temperature: the words
// the table's own name says right before the figure's name, an average word among them, name
// the figure as the file does; they ask for no aggregation of their own.
void TakeAverageOfTheFileName(Road& road, const VTable& table, const VColumn& column,
                              size_t figure_at) {
  const std::string name = absl::AsciiStrToLower(Words(table.name));
  const std::vector<std::string_view> name_words = SplitOnSpaces(name);
  const std::string figure = Words(column.name);
  const std::vector<std::string_view> figure_words = SplitOnSpaces(figure);
  if (figure_words.empty()) return;
  for (size_t last = 0; last < name_words.size(); ++last) {
    if (!std::equal(figure_words.begin(), figure_words.end(), name_words.begin() + last,
                    name_words.begin() + std::min(name_words.size(), last + figure_words.size()))) {
      continue;
    }
    // Walk back over the question's words and the name's words before the figure together.
    size_t span_start = figure_at;
    bool averaged = false;
    size_t take_from = figure_at;
    for (size_t i = last; i > 0; --i) {
      const size_t start = WordStartBefore(road, span_start);
      if (start == std::string::npos) break;
      const std::string_view said =
          std::string_view(road.lowered).substr(start, span_start - start);
      const std::string_view trimmed = said.substr(0, said.find(' '));
      if (trimmed != name_words[i - 1]) break;
      span_start = start;
      if (IsAverageWord(trimmed) && road.Free(start, start + trimmed.size())) {
        averaged = true;
        take_from = start;
      }
    }
    if (!averaged) continue;
    size_t take_end = figure_at;
    while (take_end > take_from && road.lowered[take_end - 1] == ' ') --take_end;
    road.Take(take_from, take_end);
    if (!road.grain.empty() && take_from <= road.grain_at && road.grain_end <= figure_at) {
      road.grain.clear();
      road.grain_word.clear();
      road.out.wants_trend = AsksForTrend(road);
    }
    road.out.hints.push_back(StrCat("“", road.question.substr(take_from, take_end - take_from),
                                    "” is part of the name ", table.name, " gives ", column.name));
    return;
  }
}

// A free word right before the figure that names what it is of: "share" asks for a percentage
// elsewhere, but "share price" is the price of a share. True when the question says no other
// word of a percentage.
bool NamesWhatTheFigureIsOf(const Road& road, size_t start, size_t end) {
  static const RE2 kOtherShareWord(
      R"(\b(?:share|shares|percent|percentage|proportion|fraction|ratio)\b|%)");
  while (end > start && road.lowered[end - 1] == ' ') --end;
  if (std::string_view(road.lowered).substr(start, end - start) != "share") return false;
  const std::string_view before = std::string_view(road.lowered).substr(0, start);
  const std::string_view after = std::string_view(road.lowered).substr(end);
  return !RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kOtherShareWord) &&
         !RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kOtherShareWord);
}

// True when the words in [start, end) are all one value a condition keeps ("manufacturing" for
// the series Manufacturing).
bool KeptValueSaid(const Road& road, size_t start, size_t end) {
  const std::string_view said =
      TrimAsciiSpace(std::string_view(road.lowered).substr(start, end - start));
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_string() &&
               EqualFold(filter.values.front().get_ref<const std::string&>(), said);
      });
}

// "the average share price", "the median 2011 population": an aggregation said before words
// read already that stand right before the one figure asked applies to that figure. With
// `same_only` it is read only where it is the aggregation the figure has already and the words
// between are a value kept.
void ReadAggregationBeforeReadWords(Road& road, const VTable& table, size_t figure_at,
                                    bool same_only = false) {
  Measure& measure = road.out.choices.measures.front();
  const Marks taken_before = road.taken;
  size_t at = figure_at;
  for (int words = 0; words < kMostWordsBetween; ++words) {
    const size_t start = WordStartBefore(road, at);
    if (start == std::string::npos) return;
    bool share_of_figure = false;
    if (road.Free(start, at)) {
      if (!NamesWhatTheFigureIsOf(road, start, at)) return;
      share_of_figure = true;
    }
    at = start;
    // A total or a count between says its own aggregation ("the average total cost").
    const std::string_view word = std::string_view(road.lowered).substr(start, figure_at - start);
    const std::string_view first = word.substr(0, word.find(' '));
    if (first == "total" || (IsAggregationWord(first) && !NameHolds(table, first))) return;
    const std::string agg = TakeAggregationBefore(road, at);
    if (agg.empty()) continue;
    if (same_only && (agg != measure.agg || !KeptValueSaid(road, at, figure_at))) {
      road.taken = taken_before;
      return;
    }
    road.Take(at, figure_at);
    if (share_of_figure) road.out.wants_share = false;
    measure.agg = agg;
    measure.from = "user";
    road.out.hints.push_back(StrCat("the ", agg, " of ", measure.column, " is asked for"));
    return;
  }
}

// "which country is the coldest on average", "which month was hottest on average": the rows of
// each group are ranked by the average of the figure, not by its single extreme. A count or a
// total is left as read: its average over what is not said.
void ReadRankingOnAverage(Road& road, const VTable& table) {
  static const RE2 kOnAverage(R"(\b(on\s+(?:the\s+)?average)\b)");
  std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || road.out.choices.groupings.empty() ||
      !road.out.choices.top.has_value() ||
      (measures.front().agg != "min" && measures.front().agg != "max")) {
    return;
  }
  const VColumn* column = table.Column(measures.front().column);
  re2::StringPiece words;
  if (column == nullptr || column->kind != "number" ||
      !RE2::PartialMatch(road.lowered, kOnAverage, &words)) {
    return;
  }
  const size_t start = road.OffsetOf(words);
  if (!road.Free(start, start + words.size())) return;
  road.Take(start, start + words.size());
  measures.front().agg = "avg";
  road.out.hints.push_back(StrCat("“", road.question.substr(start, words.size()),
                                  "” ranks by the average ", column->name));
}

// True when every byte from `from` up to `to` is taken or blank.
bool AllTaken(const Road& road, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

// "the lowest percent vaccinated among Florida counties": "among" before words all read as a
// condition and the rows kept says only that the one largest or smallest is over them. An average
// or a total is left as read: over the rows or over the things they name is then not sure.
void ReadAmongAtExtreme(Road& road) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.measures.front().column == "*" ||
      (choices.measures.front().agg != "min" && choices.measures.front().agg != "max")) {
    return;
  }
  static const RE2 kAmong(R"(\b(among(?:st)?)\s+(?:all\s+)?(?:(?:the|those|these)\s+)?()\w)");
  re2::StringPiece rest(road.lowered), word, next;
  while (RE2::FindAndConsume(&rest, kAmong, &word, &next)) {
    const size_t start = road.OffsetOf(word);
    const size_t next_at = road.OffsetOf(next);
    const size_t clause_end =
        std::min(road.lowered.find_first_of(",;?.!", next_at), road.lowered.size());
    // A column's noun alone ("among sectors") may ask for its groups: a condition must be said.
    const std::string_view clause =
        std::string_view(road.lowered).substr(next_at, clause_end - next_at);
    const bool conditioned =
        !choices.filters.empty() && clause.find(' ') < clause.find_last_not_of(' ');
    if (!road.Free(start, start + word.size()) || road.Free(next_at, next_at + 1) ||
        !AllTaken(road, next_at, clause_end) || !conditioned) {
      continue;
    }
    road.Take(start, start + word.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                    "” says which rows the ", choices.measures.front().agg,
                                    " is over"));
  }
}

}  // namespace

void ReadAverageOfTheFileName(Road& road, const VTable* table) {
  if (table == nullptr) return;
  for (const Road::Figure& figure : road.figures) {
    const VColumn* column = table->Column(figure.column);
    if (column != nullptr && column->kind == "number") {
      TakeAverageOfTheFileName(road, *table, *column, figure.start);
    }
  }
}

void ReadAggregationsApart(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadRankingOnAverage(road, *table);
  ReadAmongAtExtreme(road);
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || measures.front().column == "*" || road.measure_at.size() != 1 ||
      road.measure_at.front().first != measures.front().column) {
    return;
  }
  const VColumn* column = table->Column(measures.front().column);
  if (column == nullptr || column->kind != "number") return;
  // Over groups or a grain ("in which year was the average manufacturing rate the highest") the
  // word may say how each group's figure is made of its periods; it is read only where it says
  // the aggregation already read, which it then leaves as it is.
  const bool grouped = !road.out.choices.groupings.empty() || !road.grain.empty();
  ReadAggregationBeforeReadWords(road, *table, road.measure_at.front().second, grouped);
}

}  // namespace ks::answer::internal
