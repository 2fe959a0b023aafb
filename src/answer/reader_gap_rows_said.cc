#include "answer/reader_gap_rows_said.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/ordinal_words.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kOrdinal =
    R"((first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
    R"(\d{1,3}(?:st|nd|rd|th)))";
constexpr std::string_view kPlaceWord = R"((place|position|rank|spot|standing)s?)";

using Span = std::pair<size_t, size_t>;

bool Overlap(Span a, Span b) { return a.first < b.second && b.first < a.second; }

// The bytes of a piece of `road.lowered` that a pattern matched.
Span SpanOf(const Road& road, re2::StringPiece piece) {
  const size_t start = road.OffsetOf(piece);
  return {start, start + piece.size()};
}

// The one visible number column a word names whole ("position" of Position); else, for a place
// word, the table's one place column ("place" of Pos.). Null when none, or several could be.
const VColumn* KeyColumnNamed(const VTable& table, std::string_view word) {
  static const RE2 kPlace{std::string(kPlaceWord)};
  const VColumn* named = OnlyColumnWhere(table, [&](const VColumn& column) {
    return column.kind == "number" && !column.hidden && Words(column.name) == word;
  });
  if (named == nullptr && RE2::FullMatch(word, kPlace)) named = PlaceColumn(table);
  return named == nullptr || YearNumber(*named) ? nullptr : named;
}

// The gap word read as the last word of a number column's name ("difference" of Goal
// Difference) while the question names another figure for the gap ("the difference in points
// between A and B"): the figure named is the gap's, and a grouping by it goes. False, nothing
// changed, unless every figure read is one of those two and no other figure is named.
bool FigureOverGapWord(Road& road, const VTable& table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  const auto figure_of = [&](const Hit& hit) -> const VColumn* {
    if (hit.term == nullptr || hit.term->col == nullptr ||
        (hit.term->kind != "column" && hit.term->kind != "measure") || hit.b <= hit.a ||
        hit.b > road.lowered.size()) {
      return nullptr;
    }
    const VColumn* column = table.Column(hit.term->col->name);
    return column != nullptr && column->kind == "number" ? column : nullptr;
  };
  const VColumn* gap_read = nullptr;
  Span gap_word;
  for (const Hit& hit : accepted) {
    const VColumn* column = figure_of(hit);
    if (column == nullptr || !GapWordReadAsColumn(road, hit)) continue;
    if (gap_read != nullptr && gap_read != column) return false;
    gap_read = column;
    gap_word = {hit.a, hit.b};
  }
  if (gap_read == nullptr) return false;
  const auto conditioned = [&](const VColumn& column) {
    return std::any_of(choices.filters.begin(), choices.filters.end(),
                       [&](const Filter& filter) { return EqualFold(filter.column, column.name); });
  };
  const VColumn* named = nullptr;
  size_t named_at = 0;
  for (const Hit& hit : accepted) {
    const VColumn* column = figure_of(hit);
    if (column == nullptr || column == gap_read || Overlap({hit.a, hit.b}, gap_word) ||
        conditioned(*column)) {
      continue;
    }
    if (named != nullptr && named != column) return false;
    named = column;
    named_at = hit.a;
  }
  if (named == nullptr) return false;
  const auto on = [](const VColumn* column) {
    return [column](const auto& choice) { return EqualFold(choice.column, column->name); };
  };
  const bool figures_of_two =
      std::all_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        return measure.measure_id == 0 && measure.per.empty() && measure.over.empty() &&
               (on(gap_read)(measure) || on(named)(measure));
      });
  const bool gap_read_so =
      std::any_of(choices.measures.begin(), choices.measures.end(), on(gap_read)) ||
      std::any_of(choices.groupings.begin(), choices.groupings.end(), on(gap_read));
  // A grouping by the column the two rows are named in may stay: the gap groups by it.
  const auto grouped_apart = [&](const Grouping& grouping) {
    return on(named)(grouping) || on(gap_read)(grouping) ||
           std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
             return filter.op == "in" && EqualFold(filter.column, grouping.column);
           });
  };
  if (!figures_of_two || !gap_read_so ||
      !std::all_of(choices.groupings.begin(), choices.groupings.end(), grouped_apart)) {
    return false;
  }
  choices.measures = {Measure{.column = named->name, .agg = "sum", .from = "user"}};
  std::erase_if(choices.groupings, [&](const Grouping& grouping) {
    return on(named)(grouping) || on(gap_read)(grouping);
  });
  // The column's last word was read as the gap, as "total" may be read as the adding up of
  // another figure: the column is not named.
  road.names_read_as_aggregation.push_back(gap_read);
  road.measure_at = {{named->name, named_at}};
  road.out.hints.push_back(
      StrCat("“", road.question.substr(gap_word.first, gap_word.second - gap_word.first),
             "” asks for the gap in ", named->name));
  return true;
}

// One of the two rows named by a number or a place of a key column ("position 20", "third
// place"), perhaps after the rows' noun ("the team in").
struct KeySaid {
  const VColumn* column = nullptr;
  int64_t value = 0;
  Span value_at;
  std::vector<Span> words;  // the key's words beside the value, and the noun's
  Span noun{0, 0};          // the rows' noun said before it; empty when none
};

// True when the bytes `noun` hold a noun the reading took as the table's rows, or read as a
// column it groups by, which a key beside it then stands in for.
bool RowsNoun(const Road& road, const std::vector<Hit>& accepted, Span noun) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const Span& span) { return Overlap(span, noun); }) ||
         std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
           return hit.term != nullptr && hit.term->col != nullptr &&
                  Overlap({hit.a, hit.b}, noun) &&
                  std::any_of(groupings.begin(), groupings.end(), [&](const Grouping& grouping) {
                    return EqualFold(grouping.column, hit.term->col->name);
                  });
         });
}

// The rows' noun said right before the key ("the team in position 1") or right after it ("the
// third place team"). Adds its bytes, and those of the word joining it before, to `key`.
void NounBeside(const Road& road, const std::vector<Hit>& accepted, KeySaid& key,
                size_t key_start) {
  static const RE2 kNounIn(R"(\b([a-z]+)\s+(in|at|with)\s+(?:the\s+)?$)");
  static const RE2 kNounAfter(R"(^\s+([a-z]+)\b)");
  re2::StringPiece noun, joining;
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), key_start), kNounIn, &noun,
                        &joining) &&
      RowsNoun(road, accepted, SpanOf(road, noun))) {
    key.noun = SpanOf(road, noun);
    key.words.push_back(key.noun);
    key.words.push_back(SpanOf(road, joining));
    return;
  }
  size_t key_end = key.value_at.second;
  for (const Span& word : key.words) key_end = std::max(key_end, word.second);
  const re2::StringPiece after(road.lowered.data() + key_end, road.lowered.size() - key_end);
  if (RE2::PartialMatch(after, kNounAfter, &noun) && RowsNoun(road, accepted, SpanOf(road, noun))) {
    key.noun = SpanOf(road, noun);
  }
}

// Every key said in the question, in the order said.
std::vector<KeySaid> KeysSaid(const Road& road, const VTable& table,
                              const std::vector<Hit>& accepted) {
  // "position 20", "rank no. 3"; four digits at most, as places and numbers of rows are.
  static const RE2 kNumbered(R"(\b([a-z]+)\s+(?:no\.?\s*|number\s+|#\s*)?(\d{1,4})\b)");
  static const RE2 kOrdinalPlace(StrCat(R"(\b)", kOrdinal, R"(\s+)", kPlaceWord, R"(\b)"));
  // "first and third place": the place word said once for both.
  static const RE2 kOrdinalsJoined(StrCat(R"(\b)", kOrdinal,
                                          R"(\s*,?\s+(?:and|or|&)\s+(?:the\s+)?)", kOrdinal,
                                          R"(\s+)", kPlaceWord, R"(\b)"));
  std::vector<KeySaid> keys;
  const auto add = [&](const VColumn* column, int64_t value, re2::StringPiece said,
                       std::vector<Span> words, size_t start) {
    if (column == nullptr || value <= 0) return;
    const Span at = SpanOf(road, said);
    if (std::any_of(keys.begin(), keys.end(),
                    [&](const KeySaid& key) { return key.value_at == at; })) {
      return;
    }
    KeySaid key{.column = column, .value = value, .value_at = at, .words = std::move(words)};
    NounBeside(road, accepted, key, start);
    keys.push_back(std::move(key));
  };
  re2::StringPiece rest(road.lowered), word, digits, ordinal, other, place;
  while (RE2::FindAndConsume(&rest, kNumbered, &word, &digits)) {
    int64_t value = 0;
    if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &value)) continue;
    add(KeyColumnNamed(table, std::string_view(word.data(), word.size())), value, digits,
        {SpanOf(road, word)}, road.OffsetOf(word));
  }
  const auto place_column = [&](re2::StringPiece said) {
    std::string_view text(said.data(), said.size());
    if (text.back() == 's') text.remove_suffix(1);
    return KeyColumnNamed(table, text);
  };
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kOrdinalPlace, &ordinal, &place)) {
    add(place_column(place), OrdinalPlace(std::string_view(ordinal.data(), ordinal.size())),
        ordinal, {SpanOf(road, place)}, road.OffsetOf(ordinal));
  }
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kOrdinalsJoined, &ordinal, &other, &place)) {
    add(place_column(place), OrdinalPlace(std::string_view(ordinal.data(), ordinal.size())),
        ordinal, {}, road.OffsetOf(ordinal));
  }
  std::sort(keys.begin(), keys.end(),
            [](const KeySaid& a, const KeySaid& b) { return a.value_at.first < b.value_at.first; });
  return keys;
}

// Two rows each named by a value of one key column, the question's conditions on that column
// being those two places or numbers, are kept as one condition on both, in the order said; a
// grouping the rows' noun was read as goes. Adds the words read to `words`; false, nothing
// changed, when the question names no such two.
bool RowsByKeySaid(Road& road, const VTable& table, const std::vector<Hit>& accepted,
                   std::vector<Span>& words) {
  const std::vector<KeySaid> keys = KeysSaid(road, table, accepted);
  if (keys.size() != 2 || keys[0].column != keys[1].column || keys[0].value == keys[1].value) {
    return false;
  }
  const VColumn& column = *keys[0].column;
  Choices& choices = road.out.choices;
  std::vector<int64_t> conditioned;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, column.name)) continue;
    // A condition on the column other than one of the two ("places 1 to 3") is no row named.
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number_integer()) {
      return false;
    }
    const int64_t value = filter.values.front().get<int64_t>();
    if (value != keys[0].value && value != keys[1].value) return false;
    conditioned.push_back(value);
  }
  for (const KeySaid& key : keys) {
    const bool read_as_condition =
        std::find(conditioned.begin(), conditioned.end(), key.value) != conditioned.end();
    if (!read_as_condition && !road.Free(key.value_at.first, key.value_at.second)) return false;
  }
  std::erase_if(choices.filters,
                [&](const Filter& filter) { return EqualFold(filter.column, column.name); });
  choices.filters.push_back(Filter{
      .column = column.name, .op = "in", .values = {keys[0].value, keys[1].value}, .from = "user"});
  // The rows' noun read as a column grouped by ("team" of Club) only says what the rows are.
  for (const KeySaid& key : keys) {
    if (key.noun.second == 0) continue;
    std::erase_if(choices.groupings, [&](const Grouping& grouping) {
      return std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
        return hit.term != nullptr && hit.term->col != nullptr &&
               Overlap({hit.a, hit.b}, key.noun) && EqualFold(grouping.column, hit.term->col->name);
      });
    });
  }
  for (const KeySaid& key : keys) {
    words.push_back(key.value_at);
    words.insert(words.end(), key.words.begin(), key.words.end());
  }
  road.out.hints.push_back(StrCat("the rows at ", column.name, " ", keys[0].value, " and ",
                                  keys[1].value, " are the two set against each other"));
  return true;
}

}  // namespace

bool GapWordReadAsColumn(const Road& road, const Hit& hit) {
  static const RE2 kGapWord(R"((?:difference|gap|margin)s?)");
  if (hit.term == nullptr || hit.term->col == nullptr || hit.b <= hit.a ||
      hit.b > road.lowered.size()) {
    return false;
  }
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  return RE2::FullMatch(said, kGapWord) && Words(hit.term->col->name) != said;
}

std::optional<GapRowsSaid> SayRowsOfGap(Road& road, const VTable* table,
                                        const std::vector<Hit>& accepted) {
  if (table == nullptr || road.two_rows_read || AsksForGap(road) == GapAsked::kNone) {
    return std::nullopt;
  }
  const Choices& choices = road.out.choices;
  GapRowsSaid said{.filters = choices.filters,
                   .groupings = choices.groupings,
                   .measures = choices.measures,
                   .measure_at = road.measure_at,
                   .hints = road.out.hints.size(),
                   .names_read_as_aggregation = road.names_read_as_aggregation.size()};
  // The rows first: a key column named beside its number is then a condition, no figure.
  const bool rows = RowsByKeySaid(road, *table, accepted, said.words);
  const bool figure = FigureOverGapWord(road, *table, accepted) ||
                      FigureBeforeGapWord(road, *table, accepted, said.words);
  if (!figure && !rows) return std::nullopt;
  return said;
}

void SettleRowsOfGap(Road& road, const std::optional<GapRowsSaid>& said) {
  if (!said) return;
  if (!road.two_rows_read) {
    Choices& choices = road.out.choices;
    choices.filters = said->filters;
    choices.groupings = said->groupings;
    choices.measures = said->measures;
    road.measure_at = said->measure_at;
    road.out.hints.resize(said->hints);
    road.names_read_as_aggregation.resize(said->names_read_as_aggregation);
    return;
  }
  for (const auto& [start, end] : said->words) {
    if (road.Free(start, end)) road.Take(start, end);
  }
}

}  // namespace ks::answer::internal
