// The one who did a deed the most times over a table of the deeds: "who wrote the most episodes"
// over a table of episodes asks which writer has the most rows, each row one episode. The verb
// names the column of whoever did it: the verb itself heads it ("Directed by"), or the noun of
// its doer does ("Publisher", "Writer"). Only the rows counted, said right after the rank word,
// are ranked so: a figure of their own ("who scored the most points" over a Points column) is
// read elsewhere, and two named rows set against each other ("A or B") are too.
#include "answer/reader_most_rows.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest stem of a verb read: shorter ones ("us" of used) open too many words.
constexpr size_t kShortestVerbStem = 4;

// Verbs whose past is no -ed form: their forms, their participle and the nouns of their doers.
struct IrregularDeed {
  std::array<std::string_view, 2> verbs;
  std::string_view participle;
  std::array<std::string_view, 2> doers;
};
constexpr std::array<IrregularDeed, 5> kIrregularDeeds = {{
    {{"wrote", "written"}, "written", {"writer", "author"}},
    {{"built", "built"}, "built", {"builder", "constructor"}},
    {{"sang", "sung"}, "sung", {"singer", "vocalist"}},
    {{"led", "led"}, "led", {"leader", "captain"}},
    {{"made", "made"}, "made", {"maker", "manufacturer"}},
}};

// How a column's name says a deed: its participle before "by" ("Directed by", "Written by"), or
// a noun of its doer anywhere ("Director", "Lead publisher"), in the singular.
struct DeedNames {
  std::string participle;
  std::vector<std::string> doers;
};

// The names of the deed a verb in the past says; nullopt for a word that is no such verb.
std::optional<DeedNames> NamesOfDeed(std::string_view verb) {
  for (const IrregularDeed& deed : kIrregularDeeds) {
    if (std::find(deed.verbs.begin(), deed.verbs.end(), verb) == deed.verbs.end()) continue;
    return DeedNames{.participle = std::string(deed.participle),
                     .doers = {deed.doers.begin(), deed.doers.end()}};
  }
  if (!verb.ends_with("ed") || verb.size() < kShortestVerbStem + 2) return std::nullopt;
  DeedNames names{.participle = std::string(verb)};
  const std::string_view bare = verb.substr(0, verb.size() - 2);
  std::vector<std::string> stems = {std::string(bare), StrCat(bare, "e")};
  if (bare.size() >= 2 && bare.back() == bare[bare.size() - 2]) {
    stems.emplace_back(bare.substr(0, bare.size() - 1));
  }
  if (verb.ends_with("ied")) stems.push_back(StrCat(verb.substr(0, verb.size() - 3), "y"));
  for (const std::string& stem : stems) {
    const std::string_view without_e =
        stem.ends_with('e') ? std::string_view(stem).substr(0, stem.size() - 1) : stem;
    names.doers.push_back(StrCat(without_e, "or"));
    names.doers.push_back(StrCat(without_e, "er"));
  }
  return names;
}

bool NamesDoer(std::string_view word, const DeedNames& names) {
  const std::string singular = Singular(word);
  return std::find(names.doers.begin(), names.doers.end(), singular) != names.doers.end();
}

// True when the words of a column's name say the deed.
bool NameSaysDeed(const std::vector<std::string>& words, const DeedNames& names) {
  for (size_t at = 0; at < words.size(); ++at) {
    if (NamesDoer(words[at], names)) return true;
    if (words[at] == names.participle && at + 1 < words.size() && words[at + 1] == "by") {
      return true;
    }
  }
  return false;
}

// The one visible text column whose name says the deed; null when none or several do.
const VColumn* ColumnOfDeed(const VTable& table, const DeedNames& names) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "text") return false;
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    return NameSaysDeed(words, names);
  });
}

}  // namespace

void ReadDoerOfMostRows(Road& road, const VTable* table) {
  // The doer, the verb, the rank word, then the rows' noun (read already as what is counted).
  // "The highest number of" and "the lowest number of" say the most and the fewest.
  static const RE2 kDoerOfMost(
      R"(^\s*(who|(?:which|what)\s+([a-z]+))\s+(?:has\s+|have\s+|had\s+)?([a-z]+)\s+)"
      R"((the\s+(?:(most|fewest|least)\s+(?:(?:number|amount)\s+of\s+)?|)"
      R"((highest|largest|greatest|biggest|lowest|smallest)\s+number\s+of\s+)(?:the\s+)?)([a-z]+))");
  static const RE2 kOr(R"(\bor\b)");
  Choices& choices = road.out.choices;
  // The rows counted already, or nothing read yet: then the rows' noun is left to the count of
  // each group (ReadCountPerGroup), which takes it only where it surely names the rows.
  const bool rows_counted = choices.measures.size() == 1 &&
                            choices.measures.front().agg == "count" &&
                            choices.measures.front().column == "*";
  if (table == nullptr || (!rows_counted && !choices.measures.empty()) || choices.top ||
      choices.compare || choices.groupings.size() > 1 || !choices.columns.empty() ||
      RE2::PartialMatch(road.lowered, kOr)) {
    return;
  }
  re2::StringPiece doer, noun, verb, rank_words, rank, rank_of_number, rows;
  if (!RE2::PartialMatch(road.lowered, kDoerOfMost, &doer, &noun, &verb, &rank_words, &rank,
                         &rank_of_number, &rows)) {
    return;
  }
  if (rank.empty()) rank = rank_of_number;
  const ByteSpan verb_span = road.SpanOf(verb);
  const ByteSpan rank_span = road.SpanOf(rank_words);
  const ByteSpan rows_span = road.SpanOf(rows);
  // The rows' noun was read as what is counted (or is free, with nothing counted yet); the verb
  // and the rank word were not read.
  if (road.Free(rows_span.start, rows_span.end) == rows_counted ||
      !road.Free(verb_span.start, verb_span.end) || !road.Free(rank_span.start, rank_span.end)) {
    return;
  }
  const std::optional<DeedNames> names = NamesOfDeed({verb.data(), verb.size()});
  if (!names) return;
  const VColumn* column = ColumnOfDeed(*table, *names);
  if (column == nullptr || column->personal) return;
  // "which director directed": the noun after "which" names the doer, or the column grouped
  // already; any other noun ("which team directed") asks for something else.
  if (!noun.empty()) {
    const ByteSpan noun_span = road.SpanOf(noun);
    const bool grouped_by_it =
        choices.groupings.size() == 1 && EqualFold(choices.groupings.front().column, column->name);
    const bool names_doer = NamesDoer({noun.data(), noun.size()}, *names) ||
                            Singular(Words(column->name)) == Singular({noun.data(), noun.size()});
    if (!grouped_by_it && !(names_doer && road.Free(noun_span.start, noun_span.end))) return;
  } else if (!choices.groupings.empty()) {
    return;
  }
  const auto on_doer = [&](const Filter& filter) { return EqualFold(filter.column, column->name); };
  if (std::any_of(choices.filters.begin(), choices.filters.end(), on_doer)) return;
  const ByteSpan doer_span = road.SpanOf(doer);
  for (size_t at = doer_span.start; at < doer_span.end; ++at) {
    if (road.Free(at, at + 1)) road.Take(at, at + 1);
  }
  road.Take(verb_span.start, verb_span.end);
  road.Take(rank_span.start, rank_span.end);
  if (choices.groupings.empty()) {
    choices.groupings.push_back(Grouping{.column = column->name, .from = "user"});
    road.out.group_at.try_emplace(column->name, doer_span.start);
  }
  const bool low = rank == "fewest" || rank == "least" || rank == "lowest" || rank == "smallest";
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  road.out.wants_rank = true;
  road.out.rank_asc = low;
  road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                  "” is done by each ", column->name));
}

void ReadCountColumnOfMost(Road& road, const VTable* table) {
  // The rank word, then the noun, then the close of the question.
  static const RE2 kMostNoun(R"(\b(?:the\s+)?(?:most|fewest|least)\s+([a-z]{3,})\s*[?.!]?\s*$)");
  static const RE2 kCountOf(R"(^(?:(?:number|no|num|count|total)\s+of\s+(.+)|(.+)\s+count)$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || choices.groupings.empty() || !choices.top ||
      choices.top->n != 1 || choices.output != "ranking" || !road.out.wants_rank) {
    return;
  }
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kMostNoun, &noun)) return;
  const ByteSpan noun_span = road.SpanOf(noun);
  const std::string_view word(noun.data(), noun.size());
  if (!road.Free(noun_span.start, noun_span.end) || !word.ends_with('s')) return;
  const std::string singular = Singular(word);
  const VColumn* counted = nullptr;
  for (const VColumn& column : table->Columns()) {
    std::string of, before;
    if (column.hidden || column.kind != "number" ||
        !RE2::FullMatch(Words(column.name), kCountOf, &of, &before)) {
      continue;
    }
    if (Singular(of.empty() ? before : of) != singular) continue;
    if (counted != nullptr) return;
    counted = &column;
  }
  if (counted == nullptr) return;
  const auto grouped_by_it = [&](const Grouping& grouping) {
    return EqualFold(grouping.column, counted->name);
  };
  if (std::any_of(choices.groupings.begin(), choices.groupings.end(), grouped_by_it)) return;
  road.Take(noun_span.start, noun_span.end);
  choices.measures.push_back(Measure{.column = counted->name, .agg = "sum", .from = "user"});
  road.measure_at.emplace_back(counted->name, noun_span.start);
  road.figures.push_back({.start = noun_span.start, .end = noun_span.end, .column = counted->name});
  road.out.hints.push_back(StrCat("“", road.question.substr(noun_span.start, word.size()),
                                  "” are counted by ", counted->name));
}

void ReadFigureOfTopRow(Road& road, const VTable* table) {
  static const RE2 kOfTop(
      R"(^\s*what(?:'s|\s+is|\s+was|\s+are|\s+were)\s+the\s+([a-z][a-z ]*?)\s+of\s+)"
      R"((the\s+(?:top|best)(?:[- ](?:performing|placed|ranked|finishing))?\s+([a-z]+))\s*[?.!]?\s*$)");
  static const RE2 kSides(R"(teams?|nations?|countries|country|clubs?|performers?)");
  Choices& choices = road.out.choices;
  const std::string& agg = choices.measures.empty() ? "" : choices.measures.front().agg;
  if (table == nullptr || choices.measures.size() != 1 ||
      (agg != "sum" && agg != "min" && agg != "max") || !choices.filters.empty() ||
      !choices.columns.empty() || choices.groupings.size() > 1 || choices.compare ||
      choices.period || !road.out.shortcut.empty()) {
    return;
  }
  re2::StringPiece figure_words, top_words, noun;
  if (!RE2::PartialMatch(road.lowered, kOfTop, &figure_words, &top_words, &noun)) return;
  const std::string figure = choices.measures.front().column;
  const VColumn* place = PlaceColumn(*table);
  const VColumn* shown = table->Column(figure);
  // A blank place (the medal places of many results tables) would hide the top row.
  if (place == nullptr || place->hidden || place == shown || shown == nullptr ||
      place->filled < table->rows) {
    return;
  }
  const ByteSpan figure_span = road.SpanOf(figure_words);
  const bool figure_named =
      std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& said) {
        return said.column == figure && figure_span.Holds(said.start);
      });
  for (size_t at = figure_span.start; at < figure_span.end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return;
  }
  if (!figure_named) return;
  // Whoever takes part, a side, or the column of them read as a grouping at the noun.
  const ByteSpan noun_span = road.SpanOf(noun);
  const std::string_view noun_word(noun.data(), noun.size());
  const bool grouped_at_noun = choices.groupings.size() == 1 && [&] {
    const auto at = road.out.group_at.find(choices.groupings.front().column);
    return at != road.out.group_at.end() && at->second == noun_span.start;
  }();
  if (!choices.groupings.empty() && !grouped_at_noun) return;
  if (!grouped_at_noun && !NamesWhoeverTakesPart(noun_word) && !RE2::FullMatch(noun, kSides)) {
    return;
  }
  const ByteSpan top_span = road.SpanOf(top_words);
  for (size_t at = top_span.start; at < top_span.end; ++at) {
    if (road.Free(at, at + 1)) road.Take(at, at + 1);
  }
  choices.measures.clear();
  road.measure_at.clear();
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.top.reset();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  choices.filters.push_back(
      Filter{.column = place->name, .op = "=", .values = {nlohmann::json(1)}, .from = "user"});
  choices.columns = {shown->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(top_span.start, top_words.size()),
                                  "” is the row at ", place->name, " 1"));
}

bool WhichIsTheExtremeFigure(const Road& road) {
  static const RE2 kWhichIsThe(R"(^\s*which\s+(?:is|was)\s+the\s+)");
  static const RE2 kClosing(R"(^\s*[?.!]*\s*$)");
  const Choices& choices = road.out.choices;
  if (!choices.groupings.empty() || choices.top || choices.measures.size() != 1 ||
      (choices.measures.front().agg != "min" && choices.measures.front().agg != "max") ||
      !RE2::PartialMatch(road.lowered, kWhichIsThe)) {
    return false;
  }
  const std::string& column = choices.measures.front().column;
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    return figure.column == column && figure.end <= road.lowered.size() &&
           RE2::FullMatch(std::string_view(road.lowered).substr(figure.end), kClosing);
  });
}

}  // namespace ks::answer::internal
