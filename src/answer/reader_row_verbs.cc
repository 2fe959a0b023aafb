// Verbs of listing, trading, belonging, appearing, releasing, reporting and holding: "stocks
// listed on the NYSE", "cards that belong to set A1", "which ticker reported the highest net
// income", "which hero starts with the most base strength", "which set contributes the most
// cards". Each only joins the rows to what the reading already keeps, ranks or counts, so it is
// let go right there and nowhere else; said with "not" it is let go only before a value the
// reading keeps the rows from.
#include "answer/reader_row_verbs.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Verbs that join the rows to a value they are kept to, in the forms people ask them; none that
// is also a noun ("the trades in Finance").
constexpr std::string_view kValueVerbs =
    "listed|traded|belong|belongs|belonged|belonging|appear|appears|appeared|appearing|released|"
    "issued|quoted|registered";

// Verbs said between the things ranked and the most of a figure each holds: of listing and
// starting, and of reaching, giving, producing, recording, achieving, showing, posting,
// reporting and yielding, in every tense, which say only that the figure is the thing's own.
// Scoring is not among them: over a table of games the one who scored may be the other side
// ("which opponent scored the most points" beside the team's own points).
constexpr std::string_view kFigureVerbs =
    "report|reports|reported|reporting|post|posts|posted|posting|record|records|recorded|"
    "recording|trade|trades|traded|hold|holds|held|list|lists|listed|start|starts|started|begin|"
    "begins|began|give|gives|gave|given|giving|produce|produces|produced|producing|achieve|"
    "achieves|achieved|achieving|show|shows|showed|shown|showing|yield|yields|yielded|yielding|"
    "reach|reaches|reached|reaching|attain|attains|attained|attaining";

// Verbs of reaching: the figure ranked is the one the thing came to at its peak (or its
// lowest), whatever its rows add up to.
constexpr std::string_view kReachingVerbs =
    "reach|reaches|reached|reaching|attain|attains|attained|attaining";

// Verbs said between the things ranked and the most of the rows that belong to each.
constexpr std::string_view kHoldingVerbs =
    "contribute|contributes|contributed|hold|holds|held|list|lists|listed|include|includes|"
    "included|contain|contains|contained|account\\s+for|accounts\\s+for|accounted\\s+for|"
    "run|runs|ran|operate|operates|operated|power|powers|powered|own|owns|owned|manage|manages|"
    "managed|host|hosts|hosted|serve|serves|served|"
    "(?:is|are|was|were)\\s+(?:shared|used|held|owned|run|operated|powered|hosted)\\s+by";

constexpr std::string_view kMost =
    "most|highest|largest|biggest|greatest|lowest|least|smallest|fewest";

// True when "not", "never" or a word ending in "n't" stands right before the verb at `at`, past
// a form of "be" or "have": the verb then says the rows are not so, which the reading lacks.
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegated(
      R"(\b(?:not|never|no|[a-z]+n't|[a-z]+n’t)\s+(?:(?:be|been|being|is|are|was|were|have|has|had)\s+)*$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegated);
}

// True when the question at `at` says a text value the rows are kept to, alone or after the
// words of its column's name ("NYSE", "set A1"); with `negated`, a value the rows are kept from.
bool KeptValueAt(const Road& road, const VTable& table, size_t at, bool negated) {
  if (at >= road.taken.size() || road.Free(at, at + 1)) return false;
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    const bool kept_from = filter.op == "!=" || filter.op == "not_in";
    const bool kept_to = filter.op == "=" || filter.op == "in";
    if (filter.from != "user" || (negated ? !kept_from : !kept_to) || column == nullptr ||
        column->kind != "text") {
      continue;
    }
    const std::string column_words = StrCat(Words(column->name), " ");
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string said = LowerKeepOffsets(value.get<std::string>());
      if (said.empty()) continue;
      if (rest.starts_with(said) ||
          (rest.starts_with(column_words) && rest.substr(column_words.size()).starts_with(said))) {
        return true;
      }
    }
  }
  return false;
}

// "stocks listed on the NYSE", "how many cards belong to set A1": the verb and its preposition
// right before a text value the rows are kept to ("not listed on": kept from, as read).
void TakeVerbBeforeKeptValue(Road& road, const VTable& table) {
  static const RE2 kBeforeValue(
      StrCat(R"(\b()", kValueVerbs,
             R"()\s+(?:to|on|in|at|under|by|from|for|within)\s+(?:(?:the|a|an)\s+)?)"));
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kBeforeValue, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const std::string_view word(verb.data(), verb.size());
    if (!road.Free(start, start + word.size()) ||
        !KeptValueAt(road, table, road.OffsetOf(rest), NegatedBefore(road, start)) ||
        VerbMayNameOtherColumn(road, table, word)) {
      continue;
    }
    road.Take(start, start + word.size());
  }
}

// "how many customers bought furniture", "which clients purchased binders": a verb of buying
// right before a text value the rows are kept to, where the question counts or names the
// different buyers (or whatever else a column holds) of those rows: the rows are the purchases,
// and the verb says no more than that.
void TakeBuyingVerbBeforeKeptValue(Road& road, const VTable& table) {
  static const RE2 kBuying(
      R"(\b(bought|purchased|ordered)\s+(?:(?:from|in|into)\s+)?(?:(?:the|a|an|any|some)\s+)?)");
  const Choices& choices = road.out.choices;
  const bool counts_things = choices.measures.size() == 1 &&
                             choices.measures.front().agg == "count_distinct" &&
                             choices.groupings.empty();
  const bool names_things =
      choices.measures.empty() && choices.groupings.size() + choices.columns.size() == 1;
  if (!counts_things && !names_things) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kBuying, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const std::string_view word(verb.data(), verb.size());
    // Those who did not buy it are not those who bought something else: left unread.
    if (!road.Free(start, start + word.size()) || NegatedBefore(road, start) ||
        !KeptValueAt(road, table, road.OffsetOf(rest), false) ||
        VerbMayNameOtherColumn(road, table, word)) {
      continue;
    }
    road.Take(start, start + word.size());
  }
}

// True when a text value the rows are kept to ends right at `at`.
bool KeptValueEndsAt(const Road& road, const VTable& table, size_t at) {
  if (at == 0 || road.Free(at - 1, at)) return false;
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        const VColumn* column = table.Column(filter.column);
        return filter.from == "user" && (filter.op == "=" || filter.op == "in") &&
               column != nullptr && column->kind == "text" &&
               std::any_of(filter.values.begin(), filter.values.end(),
                           [&](const nlohmann::json& value) {
                             return value.is_string() && !value.get<std::string>().empty() &&
                                    before.ends_with(LowerKeepOffsets(value.get<std::string>()));
                           });
      });
}

// "the total cost of Clothing sold in France", "bikes bought in 2022": a verb of selling or
// buying right after a text value the rows are kept to, with a figure worked out over them,
// says that the rows are those sales.
void TakeSellingVerbAfterKeptValue(Road& road, const VTable& table) {
  static const RE2 kSelling(R"(\b(sold|bought|purchased)\b)");
  // "where is the lamp sold" asks where, which the verb then says.
  if (road.out.choices.measures.empty()) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kSelling, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const std::string_view word(verb.data(), verb.size());
    size_t value_end = start;
    while (value_end > 0 && road.lowered[value_end - 1] == ' ') --value_end;
    if (!road.Free(start, start + word.size()) || value_end == start ||
        !KeptValueEndsAt(road, table, value_end) || VerbMayNameOtherColumn(road, table, word)) {
      continue;
    }
    road.Take(start, start + word.size());
  }
}

// "NYSE-listed stocks": the verb joined to the value before it says no more than the value.
void TakeVerbJoinedToKeptValue(Road& road, const VTable& table) {
  static const RE2 kJoined(R"(-(listed|traded|quoted|registered|issued|released|based|made)\b)");
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kJoined, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const std::string_view word(verb.data(), verb.size());
    if (!road.Free(start, start + word.size()) || !KeptValueEndsAt(road, table, start - 1) ||
        VerbMayNameOtherColumn(road, table, word)) {
      continue;
    }
    road.Take(start, start + word.size());
  }
}

// True when the reading ranks one grouping by one figure of a column.
bool RanksByFigure(const Choices& choices) {
  return choices.groupings.size() == 1 && choices.top && choices.measures.size() == 1 &&
         choices.measures.front().column != "*";
}

// "which tree reached the largest circumference": the most of a figure a thing reached is its
// greatest single value, not the sum of its rows, unless the question adds them up itself.
void ReachedFigureIsPeak(Road& road, std::string_view verb, std::string_view after) {
  static const RE2 kReaching(StrCat("(?:", kReachingVerbs, ")"));
  static const RE2 kAddedUp(R"(\b(?:total|sum|combined|altogether|cumulative|overall|in\s+all)\b)");
  static const RE2 kLowest(R"(\b(?:lowest|least|smallest|fewest)\s*$)");
  Measure& measure = road.out.choices.measures.front();
  if (!RE2::FullMatch(verb, kReaching) || measure.agg != "sum" ||
      RE2::PartialMatch(road.lowered, kAddedUp)) {
    return;
  }
  const size_t rank_end = road.lowered.size() - after.size();
  const bool lowest =
      RE2::PartialMatch(std::string_view(road.lowered).substr(0, rank_end), kLowest);
  measure.agg = lowest ? "min" : "max";
}

// "which ticker reported the highest net income", "which hero starts with the most base
// strength": the verb right before the rank word, the figure ranked right after it.
void TakeVerbBeforeRankedFigure(Road& road, const VTable& table) {
  static const RE2 kBeforeMost(
      StrCat(R"(\b((?:)", kFigureVerbs, R"()(?:\s+with)?)\s+(?:the\s+)?(?:)", kMost, R"()\s+)"));
  const Choices& choices = road.out.choices;
  if (!RanksByFigure(choices)) return;
  const std::string& ranked = choices.measures.front().column;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kBeforeMost, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t figure_at = road.OffsetOf(rest);
    const bool figure_after =
        std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
          return figure.start == figure_at && figure.column == ranked;
        });
    const std::string_view word(verb.data(), verb.size());
    if (!figure_after || !road.Free(start, start + word.size()) || NegatedBefore(road, start) ||
        VerbMayNameOtherColumn(road, table, word)) {
      continue;
    }
    road.Take(start, start + word.size());
    ReachedFigureIsPeak(road, word, std::string_view(rest.data(), rest.size()));
  }
}

// True when a word of the things counted begins with a word of the grouping column's name ("the
// most communes" grouped by nom_commune): the grouping was read from the counted noun, not from
// the things ranked.
bool NounNamesGrouping(const VTable& table, const std::string& grouping, std::string_view noun) {
  const VColumn* column = table.Column(grouping);
  if (column == nullptr) return false;
  const std::vector<std::string> names =
      absl::StrSplit(Words(column->name), ' ', absl::SkipEmpty());
  // The counted noun is said first, before a comma or what keeps the rows ("bots, ignoring
  // entries with no operator").
  std::vector<std::string> said =
      absl::StrSplit(std::string(noun.substr(0, noun.find(','))), ' ', absl::SkipEmpty());
  const auto keeping = std::find_if(said.begin(), said.end(), [](const std::string& word) {
    return IsStopWord(word) || word.ends_with("ing");
  });
  said.erase(keeping, said.end());
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return name.size() >= 3 && std::any_of(said.begin(), said.end(), [&](const std::string& word) {
             return word.starts_with(name);
           });
  });
}

// True when every word of `piece` was read; punctuation between may stand free.
bool EveryWordRead(const Road& road, re2::StringPiece piece) {
  const size_t from = road.OffsetOf(piece);
  for (size_t at = from; at < from + piece.size(); ++at) {
    const unsigned char byte = road.lowered[at];
    if ((std::isalnum(byte) || byte >= 0x80) && road.Free(at, at + 1)) return false;
  }
  return true;
}

}  // namespace

// "which set contributes the most cards": one grouping ranked by the count of the rows, the
// verb right before the most of the rows, whose words the reading took and which close the
// question. Over a table whose rows each count many things (a count column) the rows are not
// what is counted, and the verb stays.

void TakeHoldingVerbBeforeMostRows(Road& road, const VTable& table) {
  static const RE2 kBeforeMost(StrCat(
      R"(\b()", kHoldingVerbs,
      R"()\s+(?:the\s+)?(?:most|fewest|least|highest\s+number\s+of|largest\s+number\s+of)\s+([^?.!]*[a-z])\s*[?.!]*\s*$)"));
  const Choices& choices = road.out.choices;
  const bool rows_ranked =
      choices.groupings.size() == 1 && RowsCountedOnly(choices) && road.out.wants_rank;
  re2::StringPiece verb, noun;
  if (!rows_ranked || !RE2::PartialMatch(road.lowered, kBeforeMost, &verb, &noun) ||
      CountColumn(table) != nullptr) {
    return;
  }
  if (NounNamesGrouping(table, choices.groupings.front().column, noun)) return;
  const size_t start = road.OffsetOf(verb);
  // Every word after the rank word was read: the rows' noun, and what keeps them ("One Piece",
  // "ignoring entries with no operator").
  if (!EveryWordRead(road, noun)) return;
  // The verb itself, past the "is" of a passive ("is shared by").
  static const RE2 kBeLeading(R"(^(?:is|are|was|were)\s+([a-z]+))");
  re2::StringPiece own = verb;
  RE2::PartialMatch(verb, kBeLeading, &own);
  if (!road.Free(start, start + verb.size()) || NegatedBefore(road, start) ||
      VerbMayNameOtherColumn(road, table, std::string_view(own.data(), own.size()))) {
    return;
  }
  road.Take(start, start + verb.size());
}

// "which provider has the most models listed": the participle closing the question after the
// things counted for each group says only that they are in the table. Verbs of a deed ("taken",
// "played") may count only some of the rows, and stay.
void TakeParticipleAfterMostCounted(Road& road, const VTable& table) {
  static const RE2 kAfterMost(
      R"(\b(?:most|fewest|least|highest\s+number\s+of|largest\s+number\s+of)\s+([^?.!,]*[a-z])\s+)"
      R"((listed|represented|included|featured|recorded|registered)\s*[?.!]*\s*$)");
  const Choices& choices = road.out.choices;
  const bool counted =
      choices.groupings.size() == 1 && choices.top && choices.measures.size() == 1 &&
      (choices.measures.front().agg == "count" || choices.measures.front().agg == "count_distinct");
  re2::StringPiece noun, verb;
  if (!counted || !RE2::PartialMatch(road.lowered, kAfterMost, &noun, &verb) ||
      CountColumn(table) != nullptr ||
      NounNamesGrouping(table, choices.groupings.front().column, noun)) {
    return;
  }
  if (!EveryWordRead(road, noun)) return;
  const size_t start = road.OffsetOf(verb);
  if (!road.Free(start, start + verb.size()) || NegatedBefore(road, start) ||
      VerbMayNameOtherColumn(road, table, std::string_view(verb.data(), verb.size()))) {
    return;
  }
  road.Take(start, start + verb.size());
}

bool VerbMayNameOtherColumn(const Road& road, const VTable& table, std::string_view verb) {
  const std::string stem(verb.substr(0, std::min<size_t>(4, verb.size())));
  const Choices& choices = road.out.choices;
  const VColumn* period_date =
      choices.date_column.empty() && choices.period ? DefaultDate(road.vocab, table) : nullptr;
  const auto used = [&](const VColumn& column) {
    return EqualFold(column.name, choices.date_column) || &column == period_date ||
           std::any_of(choices.measures.begin(), choices.measures.end(),
                       [&](const Measure& measure) { return measure.column == column.name; }) ||
           std::any_of(choices.filters.begin(), choices.filters.end(),
                       [&](const Filter& filter) { return filter.column == column.name; });
  };
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden || column.role == "id" ||
        (column.kind != "date" && column.kind != "number") || used(column)) {
      return false;
    }
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return word.starts_with(stem); });
  });
}

void ReadRowVerbs(Road& road, const VTable& table) {
  TakeVerbBeforeKeptValue(road, table);
  TakeBuyingVerbBeforeKeptValue(road, table);
  TakeSellingVerbAfterKeptValue(road, table);
  TakeVerbJoinedToKeptValue(road, table);
  TakeVerbBeforeRankedFigure(road, table);
  TakeHoldingVerbBeforeMostRows(road, table);
}

}  // namespace ks::answer::internal
