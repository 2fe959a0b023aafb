// Superlatives that name their figure by what it measures: "which year was the warmest" ranks the
// years by temperature, "the tallest building" by height, "the heaviest player" by weight. Only
// when the table has exactly one figure of that kind and the reading names no other.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"
#include "answer/check.h"
#include "answer/quantity_names.h"
#include "answer/question_words.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/unit_words.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct Superlative {
  std::string_view words;    // the superlatives, as alternatives
  std::string_view columns;  // words of the names of the columns they rank by
  bool low = false;          // the smallest figure is the one asked for
  // The quantities whose unit may head the one column ranked, where no name says the kind.
  std::array<std::string_view, 2> quantities = {};
  // Said of a part of the thing ("the heaviest brain", "the longest tail"), which a table with
  // no figure of the kind may keep as a figure named by the part alone.
  bool of_parts = false;
  // Only said right before the figure it ranks by ("the best mpg"): alone, "best" says nothing
  // of which figure.
  bool figure_after = false;
};

// A direction ("furthest north") is looked for before a bare "furthest", which is a distance.
constexpr std::array<Superlative, 38> kSuperlatives = {{
    // Rated by the table's one rating: two ratings ("IMDB", "Rotten Tomatoes") leave it open.
    {"(?:highest|best|top)[- ]rated|most\\s+highly\\s+rated", "rating|rated", false},
    {"(?:lowest|worst)[- ]rated", "rating|rated", true},
    {"warmest|hottest", "temp|temperature|temperatures", false},
    {"coldest|coolest", "temp|temperature|temperatures", true},
    {"tallest", "height|tall", false, {}, true},
    {"longest",
     "length|long|distance|duration|runtime|running time|run time|span|range|reach|delay|wait",
     false,
     {"distance", "duration"},
     true},
    {"heaviest", "weight|mass", false, {"weight"}, true},
    {"lightest", "weight|mass", true, {"weight"}, true},
    {"oldest", "age", false},
    {"youngest", "age", true},
    {"fastest", "speed", false},
    {"slowest", "speed", true},
    {"wettest|rainiest", "precipitation|rain|rainfall", false},
    {"driest", "precipitation|rain|rainfall", true},
    {"windiest", "wind", false},
    {"deepest", "depth|deep", false, {}, true},
    {"widest", "width|wide", false, {}, true},
    {"strongest", "magnitude|strength|intensity", false},
    {"weakest", "magnitude|strength|intensity", true},
    {"cheapest", "price|cost", true},
    {"most\\s+expensive|priciest", "price|cost", false},
    {"most\\s+populous", "population", false},
    // The wealth of a place or a person: what it earns or owns.
    {"richest|wealthiest", "wealth|net worth|income|incomes", false},
    {"poorest", "wealth|net worth|income|incomes", true},
    // Said of a power or an accuracy of something else ("fling power"), only the bare name.
    {"most\\s+powerful", "^power$", false},
    {"most\\s+accurate", "^accuracy$", false},
    {"densest|most\\s+dense", "density", false},
    {"least\\s+dense", "density", true},
    {"brightest", "brightness|luminosity", false},
    {"(?:furthest|farthest|most)\\s+(?:to\\s+the\\s+)?north|northernmost", "lat|latitude", false},
    {"(?:furthest|farthest|most)\\s+(?:to\\s+the\\s+)?south|southernmost", "lat|latitude", true},
    {"(?:furthest|farthest|most)\\s+(?:to\\s+the\\s+)?east|easternmost", "lon|lng|longitude",
     false},
    {"(?:furthest|farthest|most)\\s+(?:to\\s+the\\s+)?west|westernmost", "lon|lng|longitude", true},
    {"furthest|farthest", "distance|dist", false, {"distance"}},
    {"shortest",
     "length|distance|duration|runtime|running time|run time|span|range|reach|delay|wait",
     true,
     {"distance", "duration"},
     true},
    {"highest\\s+above\\s+sea\\s+level", "elevation|altitude|elev", false},
    {"lowest\\s+above\\s+sea\\s+level", "elevation|altitude|elev", true},
    // A car's best fuel economy is its most miles to the gallon.
    {"best",
     "mpg|miles per gallon|fuel economy|fuel efficiency|gas mileage",
     false,
     {},
     false,
     true},
}};

struct Compiled {
  std::unique_ptr<RE2> words;
  std::unique_ptr<RE2> columns;
  // Each alternative of the columns' names alone, in the order they are preferred.
  std::vector<std::unique_ptr<RE2>> alternatives;
  // The same alternatives as written.
  std::vector<std::string> alternative_words;
};

const std::vector<Compiled>& CompiledSuperlatives() {
  static const std::vector<Compiled> kCompiled = [] {
    std::vector<Compiled> compiled;
    for (const Superlative& superlative : kSuperlatives) {
      Compiled one{
          .words = std::make_unique<RE2>(StrCat(R"(\b()", superlative.words, R"()\b)")),
          .columns = std::make_unique<RE2>(StrCat(R"(\b(?:)", superlative.columns, R"()\b)"))};
      for (const absl::string_view alternative : absl::StrSplit(
               absl::string_view(superlative.columns.data(), superlative.columns.size()), '|')) {
        one.alternatives.push_back(std::make_unique<RE2>(StrCat(R"(\b)", alternative, R"(\b)")));
        one.alternative_words.emplace_back(alternative);
      }
      compiled.push_back(std::move(one));
    }
    return compiled;
  }();
  return kCompiled;
}

// The one column of `found` whose name holds the first of the alternatives that any of them
// holds ("price" before "cost" for the most expensive); null when none or several do.
const VColumn* FirstNamedAlternative(const std::vector<const VColumn*>& found,
                                     const std::vector<std::unique_ptr<RE2>>& alternatives) {
  for (const std::unique_ptr<RE2>& word : alternatives) {
    const VColumn* holder = nullptr;
    for (const VColumn* column : found) {
      if (!RE2::PartialMatch(Words(column->name), *word)) continue;
      if (holder != nullptr) return nullptr;
      holder = column;
    }
    if (holder != nullptr) return holder;
  }
  return nullptr;
}

// The one visible number column of `table` where a word of the table's name is one the
// superlative ranks by ("precip" of precipitation counts as its start); null otherwise.
const VColumn* OnlyFigureOfTableNamedFor(const VTable& table, const Compiled& names) {
  constexpr size_t kShortestStart = 5;
  const std::vector<std::string> name = TableNameWords(table);
  const bool named = std::ranges::any_of(name, [&](const std::string& word) {
    if (RE2::FullMatch(word, *names.columns)) return true;
    // A name cut short ("precip", "temp") stands for the word it begins.
    return word.size() >= kShortestStart &&
           std::ranges::any_of(names.alternative_words, [&](const std::string& whole) {
             return whole.size() > word.size() && whole.starts_with(word);
           });
  });
  if (!named) return nullptr;
  return OnlyColumnWhere(table, [](const VColumn& column) {
    return column.kind == "number" && !column.hidden && column.role != "id";
  });
}

// True when the name of `column`, written tersely ("mag", "len", "wt"), is cut from the words of
// one of the alternatives `names` ranks by (magnitude, length, weight).
bool TerseNameOfAlternative(const VTable& table, const VColumn& column, const Compiled& names) {
  const std::vector<VColumn>& columns = table.Columns();
  const std::vector<AbbreviatedName>& terse = table.Terms().abbreviated;
  if (&column < columns.data() || &column >= columns.data() + columns.size()) return false;
  const size_t index = static_cast<size_t>(&column - columns.data());
  if (index >= terse.size() || terse[index].parts.empty()) return false;
  return std::ranges::any_of(names.alternative_words, [&](const std::string& alternative) {
    // Anchored alternatives ("^power$") name the column as written only.
    if (alternative.find_first_of("^$\\") != std::string::npos) return false;
    std::vector<SaidWord> said;
    for (const std::string_view word : SplitOnBlanks(alternative)) {
      said.push_back(SaidWord{.text = word, .singular = Singular(word)});
    }
    return SaysAbbreviated(terse[index].parts, said);
  });
}

// The one visible number column named by `names` (alternatives of words, in the order they are
// preferred), its name written in full or tersely ("mag"); where several are, the one whose name
// holds the first alternative alone, else the one named by an alternative alone ("price" beside
// "min price"), else the one whose name says the extreme asked ("temp_max" for the warmest,
// "temp_min" for the coldest); null otherwise.
const VColumn* FigureNamed(const VTable& table, const Compiled& names, bool low,
                           std::span<const std::string_view> quantities) {
  std::vector<const VColumn*> found;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id") continue;
    if (RE2::PartialMatch(Words(column.name), *names.columns) ||
        TerseNameOfAlternative(table, column, names)) {
      found.push_back(&column);
    }
  }
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    // "the driest city" over precip.csv (city, inches): the table's name says what its one
    // figure measures.
    if (const VColumn* only = OnlyFigureOfTableNamedFor(table, names)) return only;
    // "the heaviest diamond" over a carat column: the figure headed by its unit.
    if (const VColumn* of_unit = OnlyColumnOfQuantity(table, quantities)) return of_unit;
    // "the shortest event" over the one column of times kept as text ("1:22"), where no column
    // of any kind is named for the extent ("Length" in words keeps it unread).
    const bool of_duration = std::ranges::find(quantities, "duration") != quantities.end();
    const bool extent_named = std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
      return !column.hidden && RE2::PartialMatch(Words(column.name), *names.columns);
    });
    return of_duration && !extent_named ? OneColumnOfTimes(table) : nullptr;
  }
  if (const VColumn* preferred = FirstNamedAlternative(found, names.alternatives)) {
    return preferred;
  }
  // "the cheapest car" beside Min.Price, Price and Max.Price: the figure itself, named by the
  // word alone, not a bound of its range.
  const VColumn* bare = nullptr;
  for (const VColumn* column : found) {
    const std::string words = Words(column->name);
    if (std::ranges::find(names.alternative_words, words) == names.alternative_words.end()) {
      continue;
    }
    if (bare != nullptr) {
      bare = nullptr;
      break;
    }
    bare = column;
  }
  if (bare != nullptr) return bare;
  static const RE2 kHigh(R"(\b(?:max|maximum|high|highest)\b)");
  static const RE2 kLow(R"(\b(?:min|minimum|low|lowest)\b)");
  const VColumn* extreme = nullptr;
  for (const VColumn* column : found) {
    if (!RE2::PartialMatch(Words(column->name), low ? kLow : kHigh)) continue;
    if (extreme != nullptr) return nullptr;
    extreme = column;
  }
  return extreme;
}

// The word right after `at` and its singular when it is a word of `column`'s name but not the
// whole of it ("beaks" of beak_depth_mm, not "beak" of beak); nullopt otherwise.
std::optional<re2::StringPiece> PartOfNameAfter(const Road& road, const VColumn& column,
                                                size_t at) {
  static const RE2 kWord(R"(^\s+([a-z]{3,})\b)");
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kWord, &word)) {
    return std::nullopt;
  }
  const std::string_view said(word.data(), word.size());
  const std::string part = Singular(said);
  const std::string words = Words(column.name);
  const std::string padded = StrCat(" ", words, " ");
  if (words == said || words == part ||
      (padded.find(StrCat(" ", said, " ")) == std::string::npos &&
       padded.find(StrCat(" ", part, " ")) == std::string::npos)) {
    return std::nullopt;
  }
  return word;
}

// "the longest beak" over beak_length_mm beside flipper_length_mm: of several figures of the kind
// a superlative ranks by, the one whose name holds the part said right after it ("beak", or
// "flippers" for flipper); null when none or several do.
const VColumn* FigureOfPartAfter(const Road& road, const VTable& table, const Compiled& names,
                                 size_t at) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id" ||
        !RE2::PartialMatch(Words(column.name), *names.columns) ||
        !PartOfNameAfter(road, column, at)) {
      return false;
    }
    return true;
  });
}

// Takes the part of `figure`'s name said right after `at` ("flippers" in "the longest
// flippers"), which says no more than the figure does.
void TakePartOfNameAfter(Road& road, const VColumn& figure, size_t at) {
  const std::optional<re2::StringPiece> part = PartOfNameAfter(road, figure, at);
  if (!part) return;
  const size_t start = road.OffsetOf(*part);
  if (road.Free(start, start + part->size())) road.Take(start, start + part->size());
}

// The column named by the word right after `at` ("year" in "the coldest year"), or by its
// plural when `plural_too`, its bytes taken; null when the word names no column.
const VColumn* ColumnRightAfter(Road& road, const VTable& table, size_t at, bool plural_too) {
  static const RE2 kWord(R"(^\s+([a-z][a-z_]*)\b)");
  re2::StringPiece word;
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kWord, &word)) {
    return nullptr;
  }
  const std::string_view said(word.data(), word.size());
  const VColumn* column = table.Column(said);
  if (column == nullptr && plural_too && said.size() > 3 && said.ends_with('s')) {
    column = table.Column(Singular(said));
  }
  if (column == nullptr) return nullptr;
  const size_t start = road.OffsetOf(word);
  road.Take(start, start + word.size());
  return column;
}

// True when `superlative` is said of a piece of writing held as text ("the longest title", "the
// shortest name"): its length is meant, never a figure of the row.
bool LengthOfWriting(const Superlative& superlative, std::string_view word, const VTable& table) {
  static const RE2 kWriting(
      R"((?:name|names|title|titles|word|words|text|description|comment|comments|message|)"
      R"(label|address|sentence|line|lyrics|quote))");
  if (superlative.words != "longest" && superlative.words != "shortest") return false;
  if (!RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kWriting)) return false;
  const VColumn* column = table.Column(word);
  return column == nullptr || column->kind == "text";
}

// The word right after `at`, lower case; empty when none.
std::string_view WordAfter(const Road& road, size_t at) {
  static const RE2 kWord(R"(^\s+([a-z]+))");
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kWord, &word)) return {};
  return {word.data(), word.size()};
}

// The table's date column at the grain of the period noun right after `at` ("day" in "the
// windiest day", "months" in "the three wettest months"), the noun's bytes taken; nullopt when
// no such noun follows or the table has no one date column to take it from.
std::optional<Grouping> GrainRightAfter(Road& road, const VTable& table, size_t at) {
  static const RE2 kGrain(R"(^\s+((day|week|month|quarter|year)s?)\b)");
  re2::StringPiece said, grain;
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kGrain, &said, &grain)) {
    return std::nullopt;
  }
  const VColumn* time = TimeColumn(table);
  if (time == nullptr || time->kind != "date") return std::nullopt;
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size())) return std::nullopt;
  road.Take(start, start + said.size());
  std::string grain_name(grain.data(), grain.size());
  if (grain_name == "year" && road.calendar.FYStart() != 1) grain_name = "fy";
  return Grouping{.column = time->name, .grain = std::move(grain_name), .from = "user"};
}

// The column naming the rows, where the question names them by their noun ("the heaviest car",
// "which airport is the furthest north", "which pokemon is the tallest"); null when none or
// when the names take two columns.
const VColumn* RowNamesAsked(Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  if (nouns.empty()) return RowsAskedAfterWhich(road, table, nouns);
  if (const VColumn* named = ColumnOfRowNoun(road, table, nouns)) return named;
  return RowLabelColumn(table);
}

// "How tall is the tallest student" over a table of students: the one noun closing the question
// after the superlative, which no column nor cell says, only names the rows the extreme is over.
void TakeRowNounClosing(Road& road, const VTable& table, size_t at) {
  static const RE2 kClosingNoun(R"(^\s+([a-z]{3,})\s*[?.!]?\s*$)");
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  re2::StringPiece noun;
  if (!RE2::FullMatch(re2::StringPiece(rest.data(), rest.size()), kClosingNoun, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  const std::string_view word(noun.data(), noun.size());
  const std::string singular = Singular(word);
  const std::vector<std::string> name = TableNameWords(table);
  const bool of_name = std::ranges::any_of(
      name, [&](const std::string& part) { return Singular(part) == singular; });
  // A noun of one sex or age ("girl", "child") or of those who do what a column tells ("smoker"
  // beside smoke) names only some of the rows.
  static const RE2 kSomeOfPeople(
      R"(^(?:girl|boy|man|woman|men|women|male|female|child|children|kid|adult|baby|teen|teenager|senior|minor)$)");
  if (!road.Free(start, start + word.size()) || IsStopWord(word) || NamesAGroupOfRows(singular) ||
      RE2::FullMatch(singular, kSomeOfPeople) || SexWordOver(table, word) ||
      NamesAPartOfTheRows(table, StrCat(singular, "s")) ||
      (!of_name && !SaidNowhereInTable(table, word))) {
    return;
  }
  road.Take(start, start + word.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, word.size()), "” are the rows of ", table.ref));
}

// "the price of the most expensive diamond", "the age of the oldest victim": the superlative
// ranks by the very figure asked for, so the figure asked is its largest or smallest value.
// Only where no other aggregation is said and nothing is grouped or ranked.
void ReadExtremeOfFigureAsked(Road& road, const VTable& table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // "How tall is the tallest building" asks for the height as "the height of" does; "how many"
  // and "how much" ask for a count or a total.
  static const RE2 kAggregation(
      R"(\b(?:average|avg|mean|total|sum|median|count|number|how\s+many|how\s+much)\b)");
  if (choices.measures.size() != 1 || !choices.groupings.empty() ||
      RE2::PartialMatch(road.lowered, kAggregation)) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.agg != "sum" && measure.agg != "avg") return;
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    if (kSuperlatives[index].figure_after) continue;
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.words, &word)) continue;
    const size_t start = road.OffsetOf(word);
    const bool low = kSuperlatives[index].low;
    const VColumn* figure = FigureNamed(table, compiled, low, kSuperlatives[index].quantities);
    if (!road.Free(start, start + word.size()) || figure == nullptr ||
        figure->name != measure.column) {
      return;
    }
    road.Take(start, start + word.size());
    TakeRowNounClosing(road, table, start + word.size());
    // The "most" of "most expensive" asked for no ranking.
    out.wants_rank = false;
    measure.agg = low ? "min" : "max";
    out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” asks for the ",
                               low ? "smallest " : "largest ", figure->name));
    return;
  }
}

bool RankWordOnlyInSuperlative(const Road& road);

// "How many carats is the most expensive diamond", "what is the depth of the heaviest diamond":
// one figure of the one row a superlative of another figure picks. Read as the asked figure's
// values ranked by the largest (or smallest) of the superlative's figure, the top one kept, so
// rows tied at the extreme show each of their values. Only where the superlative closes the
// question on one thing in the singular, and nothing is grouped or ranked yet.
void ReadFigureOfExtremeRow(Road& road, const VTable& table) {
  static const RE2 kHowMany(
      R"(^\s*how\s+(?:many|much)\s+[a-z][a-z ]*?\s+(?:is|was|does|did|has|had)\s+the\s+(.+?)\s*[?.!]?\s*$)");
  static const RE2 kWhatOf(
      R"(^\s*what(?:'s|\s+is|\s+was)\s+the\s+[a-z][a-z ]*?\s+of\s+the\s+(.+?)\s*[?.!]?\s*$)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // The "most" of "most expensive" may have been read as a ranking already.
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top ||
      (out.wants_rank && !RankWordOnlyInSuperlative(road))) {
    return;
  }
  const Measure& asked = choices.measures.front();
  const VColumn* asked_column = table.Column(asked.column);
  if ((asked.agg != "sum" && asked.agg != "avg") || asked.measure_id != 0 || !asked.pair.empty() ||
      asked_column == nullptr || asked_column->kind != "number") {
    return;
  }
  // "How deep was the strongest earthquake": the adjective asks for the figure it names.
  static const RE2 kHowAdjective(
      R"(^\s*how\s+(?:deep|tall|heavy|old|long|far|wide|high|big|large)\s+(?:is|was|are|were)\s+the\s+(.+?)\s*[?.!]?\s*$)");
  re2::StringPiece closing;
  if (!RE2::FullMatch(road.lowered, kHowMany, &closing) &&
      !RE2::FullMatch(road.lowered, kWhatOf, &closing) &&
      !RE2::FullMatch(road.lowered, kHowAdjective, &closing)) {
    return;
  }
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    if (kSuperlatives[index].figure_after) continue;
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.words, &word)) continue;
    const size_t start = road.OffsetOf(word);
    // The superlative opens the closing words, and one noun of one thing follows it.
    if (start != road.OffsetOf(closing) || !road.Free(start, start + word.size())) return;
    const std::string_view after =
        std::string_view(road.lowered).substr(start + word.size(), closing.size() - word.size());
    static const RE2 kOneNoun(R"(^\s+([a-z]+)$)");
    re2::StringPiece noun;
    if (!RE2::FullMatch(re2::StringPiece(after.data(), after.size()), kOneNoun, &noun) ||
        Singular(std::string_view(noun.data(), noun.size())) !=
            std::string_view(noun.data(), noun.size())) {
      return;
    }
    const bool low = kSuperlatives[index].low;
    const VColumn* figure = FigureNamed(table, compiled, low, kSuperlatives[index].quantities);
    if (figure == nullptr || figure == asked_column) return;
    road.Take(start, start + word.size());
    TakeRowNounClosing(road, table, start + word.size());
    const size_t asked_at = road.measure_at.empty() ? start : road.measure_at.front().second;
    road.measure_at.clear();
    road.measure_at.emplace_back(figure->name, start);
    out.group_at[asked_column->name] = asked_at;
    road.figure_of_extreme_row = asked_column->name;
    choices.groupings = {Grouping{.column = asked_column->name, .from = "user"}};
    choices.measures = {
        Measure{.column = figure->name, .agg = low ? "min" : "max", .from = "user"}};
    choices.output = "ranking";
    choices.output_from = "user";
    choices.top = Top{.n = 1, .asc = low, .from = "user"};
    out.wants_rank = true;
    out.rank_asc = low;
    out.hints.push_back(StrCat("the ", asked_column->name, " of the row with ",
                               low ? "the smallest " : "the largest ", figure->name));
    return;
  }
}

// True when the one word of the question that asks for a ranking is the "most" of a superlative
// said in two words ("the most expensive"): the superlative says what is ranked, and by what.
bool RankWordOnlyInSuperlative(const Road& road) {
  static const RE2 kRankWord(
      R"(\b(top|best|most|highest|largest|biggest|leading|bottom|worst|lowest|least|smallest|fewest|greatest)\b)");
  static const RE2 kMostOf(
      R"(^(?:most\s+(?:expensive|populous|powerful|accurate|dense)|least\s+dense|(?:highest|lowest)\s+above\s+sea\s+level|(?:highest|lowest|best|worst|top)[- ]rated)\b)");
  // "the top 3 most populous": "top" only brought the count of the rows the superlative ranks.
  static const RE2 kTopCount(R"(^top\s+(?:\d{1,3}|[a-z]+)\s+(?:the\s+)?$)");
  re2::StringPiece rest(road.lowered), word;
  int words = 0;
  bool most_of = false;
  while (RE2::FindAndConsume(&rest, kRankWord, &word)) {
    const size_t word_at = road.OffsetOf(word);
    const size_t next_rank = road.lowered.find("most", word_at);
    if (words == 0 && word == "top" && next_rank != std::string::npos &&
        RE2::FullMatch(std::string_view(road.lowered).substr(word_at, next_rank - word_at),
                       kTopCount)) {
      continue;
    }
    ++words;
    const std::string_view after = std::string_view(road.lowered).substr(road.OffsetOf(word));
    most_of = RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kMostOf);
  }
  return words == 1 && most_of;
}

struct RankedCount {
  int n = 1;
  size_t start = 0;
  size_t size = 0;
};

// The number of rows a superlative asks for when a count stands free right before it ("the
// five heaviest") or after "which/what/list/show" earlier on ("which 3 stations are the
// busiest"); nullopt when none does. Counts of more than a hundred are years or figures, not a
// number of rows.
std::optional<RankedCount> CountOfRanked(const Road& road, size_t superlative_at) {
  static const RE2 kRightBefore(R"((?:^|\s)(\d{1,3}|[a-z]+)\s+(?:the\s+)?$)");
  static const RE2 kAfterWhich(R"(\b(?:which|what|list|show)\s+(?:the\s+)?(\d{1,3}|[a-z]+)\b)");
  const re2::StringPiece before(road.lowered.data(), superlative_at);
  for (const RE2* pattern : {&kRightBefore, &kAfterWhich}) {
    re2::StringPiece said;
    if (!RE2::PartialMatch(before, *pattern, &said)) continue;
    const std::string_view word(said.data(), said.size());
    const std::string_view digits = NumberWord(word);
    const std::string_view number = digits.empty() ? word : digits;
    if (number.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const int n = std::stoi(std::string(number));
    const size_t start = road.OffsetOf(said);
    if (n < 2 || n > 100 || !road.Free(start, start + word.size())) continue;
    return RankedCount{.n = n, .start = start, .size = word.size()};
  }
  return std::nullopt;
}

// The count of CountOfRanked, taking its bytes; 1 when none is said.
int TakeCountOfRanked(Road& road, size_t superlative_at) {
  const int n = TakeCountBeforeSuperlative(road, superlative_at);
  return n == 0 ? 1 : n;
}

// Ranks the reading's groups by its one figure, the one with the largest (or, `low`, the
// smallest) on top; `n` rows when a count before the superlative at `superlative_at` says so.
void RankTop(Road& road, bool low, size_t superlative_at) {
  Choices& choices = road.out.choices;
  choices.output = "ranking";
  choices.output_from = "user";
  // "the top 3 windiest days": the count was read with "top" already.
  const int n = choices.top ? choices.top->n : TakeCountOfRanked(road, superlative_at);
  choices.top = Top{.n = n, .asc = low, .from = "user"};
  road.out.wants_rank = true;
  road.out.rank_asc = low;
}

// True when `column` is the figure of a part the superlative at `index` is said of ("the heaviest
// brain" over a column brain): a figure named by one word, in a table that keeps no figure of the
// superlative's kind, so the part's own figure can only be of that kind.
bool FigureOfPartNamed(const VTable& table, const VColumn& column, size_t index) {
  const Superlative& superlative = kSuperlatives[index];
  if (!superlative.of_parts) return false;
  const std::string words = Words(column.name);
  // A figure of when ("the longest year") or a count of things is no part's measure.
  static const RE2 kNoPart(
      R"(^(?:year|month|week|day|date|hour|time|count|number|total|rank|id|no|age)$)");
  if (words.empty() || words.find(' ') != std::string::npos || RE2::FullMatch(words, kNoPart)) {
    return false;
  }
  const Compiled& compiled = CompiledSuperlatives()[index];
  return FigureNamed(table, compiled, superlative.low, superlative.quantities) == nullptr &&
         std::ranges::none_of(table.Columns(), [&](const VColumn& other) {
           return !other.hidden && RE2::PartialMatch(Words(other.name), *compiled.columns);
         });
}

// "which hero has the longest attack range": a superlative of a kind said right before a figure
// of that kind, read as the measure, ranks the rows by it, one by one. Only where no other word
// asked for a ranking and the rows are asked for after "which". "Which carrier had the longest
// delay" asks the carrier of the one flight with it: each carrier is ranked by its largest.
void ReadSuperlativeBeforeFigure(Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  const VColumn* grouped = GroupingAskedAfterWhich(road, table);
  if (choices.measures.size() != 1 || (!choices.groupings.empty() && grouped == nullptr) ||
      choices.top || road.measure_at.size() != 1) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* column = table.Column(measure.column);
  // A figure that never adds up is read as its average unless a word asks otherwise; said
  // after a superlative with no word of an average, it is the row's own figure.
  static const RE2 kAverageSaid(R"(\b(?:average|averages|avg|mean|typical|typically)\b)");
  const bool own_figure = measure.agg == "sum" ||
                          (measure.agg == "avg" && !RE2::PartialMatch(road.lowered, kAverageSaid));
  if (measure.measure_id != 0 || !own_figure || column == nullptr || column->kind != "number" ||
      road.measure_at.front().first != measure.column) {
    return;
  }
  const size_t figure_at = road.measure_at.front().second;
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece rest(road.lowered.data(), figure_at), word;
    // The superlative must end right where the figure is named.
    bool right_before = false;
    while (RE2::FindAndConsume(&rest, *compiled.words, &word)) {
      const size_t end = road.OffsetOf(word) + word.size();
      right_before = road.lowered.find_first_not_of(' ', end) == figure_at;
    }
    if (!right_before) continue;
    // "Best" is itself a word of ranking; any other asks for a ranking of its own.
    if (out.wants_rank && !kSuperlatives[index].figure_after) return;
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size()) ||
        (!RE2::PartialMatch(Words(column->name), *compiled.columns) &&
         !FigureOfPartNamed(table, *column, index))) {
      return;
    }
    const VColumn* label = grouped != nullptr ? grouped : RowsAskedAfterWhich(road, table, nouns);
    if (label == nullptr || label == column) return;
    const bool low = kSuperlatives[index].low;
    road.Take(start, start + word.size());
    measure.agg = low ? "min" : "max";
    if (grouped == nullptr) {
      choices.groupings.push_back(Grouping{.column = label->name, .from = "user"});
    }
    RankTop(road, low, start);
    out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” ranks ",
                               label->name, " by ", low ? "the smallest " : "the largest ",
                               column->name));
    return;
  }
}

}  // namespace

int TakeCountBeforeSuperlative(Road& road, size_t superlative_at) {
  const std::optional<RankedCount> count = CountOfRanked(road, superlative_at);
  if (!count) return 0;
  road.Take(count->start, count->start + count->size);
  return count->n;
}

bool NamedSuperlativeFree(const Road& road, const VTable& table) {
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    if (kSuperlatives[index].figure_after) continue;
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.words, &word)) continue;
    const size_t start = road.OffsetOf(word);
    return road.Free(start, start + word.size()) &&
           FigureNamed(table, compiled, kSuperlatives[index].low,
                       kSuperlatives[index].quantities) != nullptr;
  }
  return false;
}

namespace {

// "the poorest country by income", "the tallest tower by height": the one figure read, said
// after "by", is the very figure the superlative before it ranks by; it asks for no figure of
// its own.
bool FigureSaidAfterByIsRanked(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || road.measure_at.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  if ((measure.agg != "sum" && measure.agg != "avg") || measure.measure_id != 0 ||
      !measure.per.empty() || !measure.over.empty() ||
      road.measure_at.front().first != measure.column) {
    return false;
  }
  static const RE2 kBy(R"(\bby\s+(?:the\s+|its\s+|their\s+)?$)");
  const size_t figure_at = road.measure_at.front().second;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure_at), kBy)) return false;
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    if (kSuperlatives[index].figure_after) continue;
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.words, &word)) continue;
    const size_t start = road.OffsetOf(word);
    const VColumn* figure =
        FigureNamed(table, compiled, kSuperlatives[index].low, kSuperlatives[index].quantities);
    return start + word.size() <= figure_at && road.Free(start, start + word.size()) &&
           figure != nullptr && figure->name == measure.column;
  }
  return false;
}

}  // namespace

void ReadNamedSuperlative(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table != nullptr && !out.wants_rank && FigureSaidAfterByIsRanked(road, *table)) {
    choices.measures.clear();
    road.measure_at.clear();
  }
  if (table != nullptr && !choices.top && !out.wants_share && !out.wants_change &&
      !choices.compare && out.shortcut.empty()) {
    ReadSuperlativeBeforeFigure(road, *table, nouns);
    ReadExtremeOfFigureAsked(road, *table);
    ReadFigureOfExtremeRow(road, *table);
  }
  // The "most" of "the most expensive" is read first as a ranking by the rows counted.
  const bool most_of = out.wants_rank && RankWordOnlyInSuperlative(road);
  const bool rows_counted = choices.measures.size() == 1 && choices.measures[0].agg == "count" &&
                            choices.measures[0].column == "*";
  // ... or as the top one of the rows named ("which product is the most expensive"), with no
  // figure yet: the superlative says the figure.
  // "the 3 most populous countries" keeps the count read with the rows.
  const bool top_of_most = most_of && choices.measures.empty() && choices.groupings.size() == 1 &&
                           choices.top && !choices.top->asc;
  // ... or "top 3" said before a superlative that names the figure ("the top 3 windiest days").
  const bool top_before =
      choices.top && !choices.top->asc && choices.measures.empty() && choices.groupings.empty();
  if (table == nullptr || (!choices.measures.empty() && !(most_of && rows_counted)) ||
      choices.groupings.size() > 1 || (choices.top && !top_of_most && !top_before) ||
      (out.wants_rank && !most_of && !top_before) || out.wants_share || out.wants_change ||
      choices.compare || !out.shortcut.empty()) {
    return;
  }
  for (size_t index = 0; index < kSuperlatives.size(); ++index) {
    if (kSuperlatives[index].figure_after) continue;
    const Compiled& compiled = CompiledSuperlatives()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.words, &word)) continue;
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) return;
    const bool low = kSuperlatives[index].low;
    const VColumn* figure = FigureNamed(*table, compiled, low, kSuperlatives[index].quantities);
    if (figure == nullptr) figure = FigureOfPartAfter(road, *table, compiled, start + word.size());
    if (figure != nullptr) TakePartOfNameAfter(road, *figure, start + word.size());
    if (figure == nullptr || (top_of_most && choices.groupings[0].column == figure->name)) return;
    // "the longest title" asks how long the words are, which no figure says.
    if (LengthOfWriting(kSuperlatives[index], WordAfter(road, start + word.size()), *table)) {
      return;
    }
    if (choices.groupings.empty()) {
      // "what was the coldest year": the column named right after the superlative is ranked;
      // "the windiest day" ranks the days of the date column. "the five warmest years": the
      // plural of the column asks for as many of its values as the count says; with no count it
      // asks for no one number of them.
      const VColumn* ranked = ColumnRightAfter(road, *table, start + word.size(),
                                               CountOfRanked(road, start).has_value());
      std::optional<Grouping> period;
      if (ranked == nullptr) period = GrainRightAfter(road, *table, start + word.size());
      if (period) {
        choices.groupings.push_back(std::move(*period));
      } else {
        if (ranked == nullptr) ranked = RowNamesAsked(road, *table, nouns);
        if (ranked == nullptr || ranked == figure) return;
        choices.groupings.push_back(Grouping{.column = ranked->name, .from = "user"});
      }
    }
    road.Take(start, start + word.size());
    // A period's figure is its total where the figures add up ("the wettest year") and its
    // average where they do not ("the warmest month"); a thing's is its own largest or smallest.
    const bool over_time = std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                       [](const Grouping& g) { return !g.grain.empty(); });
    const std::string agg = !over_time              ? (low ? "min" : "max")
                            : FiguresAddUp(*figure) ? "sum"
                                                    : "avg";
    choices.measures = {Measure{.column = figure->name, .agg = agg, .from = "user"}};
    road.measure_at.emplace_back(figure->name, start);
    RankTop(road, low, start);
    out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” ranks by ",
                               low ? "the smallest " : "the largest ", figure->name));
    return;
  }
}

namespace {

// The number of the table's number columns named by their own words in the question.
int NumberColumnsNamed(const Road& road, const VTable& table) {
  int named = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.words.empty()) continue;
    const RE2 whole(StrCat(R"(\b)", RE2::QuoteMeta(column.words), R"(\b)"));
    if (RE2::PartialMatch(road.lowered, whole)) ++named;
  }
  return named;
}

// Two figures each said at an extreme of its own: one reading ranks by one of them only.
bool TwoFiguresAtExtremes(const Road& road, const VTable& table) {
  static const RE2 kExtreme(
      R"(\b(?:highest|lowest|largest|smallest|biggest|greatest|maximum|minimum)\b)");
  re2::StringPiece rest(road.lowered);
  int extremes = 0;
  while (RE2::FindAndConsume(&rest, kExtreme)) ++extremes;
  return extremes >= 2 && NumberColumnsNamed(road, table) >= 2;
}

// A ranking of weekdays by a figure averaged only because it is never added up (a rate, a
// price): no word said the average, so the highest single day's weekday is as likely asked.
bool WeekdaysRankedByUnsaidAverage(const Road& road) {
  static const RE2 kAverageSaid(R"(\b(?:average|averages|avg|mean|typically|typical)\b)");
  const Choices& choices = road.out.choices;
  if (!choices.top || choices.measures.size() != 1 || choices.measures[0].agg != "avg") {
    return false;
  }
  const bool by_weekday =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [](const Grouping& grouping) { return grouping.grain == "weekday"; });
  return by_weekday && !RE2::PartialMatch(road.lowered, kAverageSaid);
}

// "What is the least number of reigns that each wrestler has" asks for one figure, the extreme
// of the groups' figures; a ranking of every group answers a list nobody asked for. "What was the
// highest attendance by venue" asks for the ranking.
bool OneFigureAskedButAllRanked(const Road& road) {
  static const RE2 kFigureAsked(
      R"(^\s*what(?:'s|\s+is|\s+was)\s+the\s+)"
      R"((?:most|least|fewest|highest|lowest|largest|smallest|biggest|greatest|maximum|minimum)\b)");
  static const RE2 kOfEachGroup(R"(\b(?:that|which)\s+(?:each|every|any)\b)");
  const Choices& choices = road.out.choices;
  return choices.output == "ranking" && !choices.top && road.out.wants_rank &&
         RE2::PartialMatch(road.lowered, kFigureAsked) &&
         RE2::PartialMatch(road.lowered, kOfEachGroup);
}

// True when the lowest is asked but every group is ranked from the highest down: the card
// would lead with the highest ("lowest salary by job title"). "At least two" bounds the groups
// listed, in no order.
bool LowestAskedOfAFullRanking(const Road& road) {
  static const RE2 kBound(R"(\bat\s+(?:least|most)\b)");
  const Choices& choices = road.out.choices;
  return choices.output == "ranking" && !choices.top && road.out.wants_rank && road.out.rank_asc &&
         !RE2::PartialMatch(road.lowered, kBound);
}

// "The year with the highest fertility", "month with the lowest output": the period said before
// the extreme is what is asked, so a reading that gives the one figure, grouped by nothing,
// answers another question.
bool PeriodAtExtremeGivenAsFigure(const Road& road) {
  static const RE2 kPeriodWithExtreme(
      R"(^\s*(?:the\s+)?(?:year|month|week|day|date|quarter|season|decade)\s+)"
      R"((?:with|having|that\s+had|that\s+has)\s+the\s+)"
      R"((?:most|least|fewest|highest|lowest|largest|smallest|biggest|greatest|maximum|minimum)\b)");
  const Choices& choices = road.out.choices;
  return choices.groupings.empty() && RE2::PartialMatch(road.lowered, kPeriodWithExtreme);
}

}  // namespace

bool ExtremeAskedUnclearly(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  return TwoFiguresAtExtremes(road, *table) || WeekdaysRankedByUnsaidAverage(road) ||
         OneFigureAskedButAllRanked(road) || LowestAskedOfAFullRanking(road) ||
         PeriodAtExtremeGivenAsFigure(road);
}

}  // namespace ks::answer::internal
