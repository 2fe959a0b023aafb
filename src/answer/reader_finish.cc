// Finishing places asked for without naming a row: "who placed first", "which athlete came in
// last", "the top finisher from Japan", "which film had the best rank", "what was the highest
// position". On a place column the smaller number stands higher: first place is the row that
// holds 1, the best place the smallest number and the last place the largest. A wrong row shown
// with confidence is worse than no answer, so a place another column could name, a best place
// that blank or shared places could hide, and "first" that may mean the first row listed are
// left as read or declined.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Which place is asked for.
enum class Asked { kFirst, kLast, kBest, kWorst };

struct PlaceWords {
  Asked asked = Asked::kFirst;
  size_t start = 0;
  size_t end = 0;
};

// The one span of words asking for a place: "placed first", "came in last", "first place", "the
// top finisher", "the best rank", "the lowest position"; nullopt when there is none or more than
// one. Group 1 of each pattern is the whole span, group 2 the word that says which place.
std::optional<PlaceWords> FindPlaceWords(const Road& road) {
  // After a finishing verb the edge word ends the phrase: "was the first game" names a game.
  static const RE2 kVerbEdge(
      R"(\b((?:placed|place|places|finished|came|come|comes|ranked|ranks|finish|finishes|was|were|is|)"
      R"(are)\s+)"
      R"((?:in\s+)?(?:the\s+)?(first|1st|last|number\s+one)(?:\s+(?:place|position))?))"
      R"((?:\s*$|\s*[,.?!;]|\s+(?:in|at|among|overall|of|for)\b))");
  // Said before a noun, "first place" is an adjective: "the first place driver for Ferrari".
  static const RE2 kEdgePlace(
      R"(\b((?:in\s+)?(?:the\s+)?(first|1st|last)\s+(?:place|position))(?:\s*$|\s*[,.?!;]|)"
      R"(\s+(?:in|at|among|overall|of|for|with)\b))");
  // "the first driver to finish": the one who crossed the line first.
  static const RE2 kFirstTo(
      R"(\b((?:the\s+)?(first|last)\s+(?:[a-z]+\s+)?to\s+(?:finish|cross\s+the\s+line))\b)");
  static const RE2 kExtreme(
      R"(\b((?:the\s+)?(top|best|highest|lowest|worst)\s+(?:finisher|finishers|finish|)"
      R"(finishing\s+(?:place|position)|rank|ranking|placing|place|position|pos|standing|)"
      R"((?:[a-z]+\s+)?(?:chart\s+)?position))\b)");
  static const RE2 kExtremeVerb(
      R"(\b((?:the\s+)?(top|best|highest|lowest|worst)(?:\s+|-)(?:ranked|placed|placing|finishing))\b)");
  std::optional<PlaceWords> found;
  bool twice = false;
  for (const auto& [pattern, edge] :
       {std::pair{&kVerbEdge, true}, std::pair{&kEdgePlace, true}, std::pair{&kFirstTo, true},
        std::pair{&kExtreme, false}, std::pair{&kExtremeVerb, false}}) {
    re2::StringPiece rest(road.lowered), whole, word;
    while (RE2::FindAndConsume(&rest, *pattern, &whole, &word)) {
      const size_t start = static_cast<size_t>(whole.data() - road.lowered.data());
      const size_t end = start + whole.size();
      // The same words found by two patterns are one phrase; the longer span holds them.
      if (found && found->start <= start && end <= found->end) continue;
      if (found && start <= found->start && found->end <= end) found.reset();
      twice = twice || found.has_value();
      const bool low = edge ? word == "last" : word == "lowest" || word == "worst";
      found = PlaceWords{.asked = edge ? (low ? Asked::kLast : Asked::kFirst)
                                       : (low ? Asked::kWorst : Asked::kBest),
                         .start = start,
                         .end = end};
    }
  }
  if (twice) return std::nullopt;
  return found;
}

// True when a text column is named for a place ("Position" of a player on the field): a place
// said in the question may be one of its cells.
bool TextNamedForPlace(const VTable& table) {
  static const RE2 kPlace(R"(\b(rank|ranking|place|placing|position|pos|standing|finish)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return column.kind == "text" && RE2::PartialMatch(Words(column.name), kPlace);
  });
}

// The words for whoever takes part in a contest, as a pattern's alternatives.
constexpr std::string_view kTakingPart =
    "athlete|player|driver|rider|competitor|contestant|swimmer|runner|cyclist|skater|skier|"
    "jumper|boxer|wrestler|golfer|racer|entrant|participant|finisher";

// The one text column "who" asks for: one named for whoever takes part ("Driver", "Athlete",
// "Name"), else for a side ("Team", "Nation"); null when none or several.
const VColumn* WhoColumn(const VTable& table) {
  static const RE2 kPerson(
      StrCat(R"(^(?:(?:[a-z]+ )?name|artist|candidate|nominee|)", kTakingPart, R"()s?$)"));
  static const RE2 kSide(R"(^(?:team|club|nation|country|school|college|university)s?$)");
  for (const RE2* pattern : {&kPerson, &kSide}) {
    const VColumn* found = nullptr;
    for (const VColumn& column : table.Columns()) {
      if (column.kind != "text" || !RE2::FullMatch(Words(column.name), *pattern)) continue;
      if (found != nullptr) return nullptr;
      found = &column;
    }
    if (found != nullptr) return found;
  }
  return nullptr;
}

// The words asking for a person: "who" and "whom" (an empty span), or a free noun for whoever
// takes part ("which athlete", "the competitor who"); nullopt when the question asks no person.
std::optional<std::pair<size_t, size_t>> WhoWords(const Road& road) {
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  static const RE2 kNoun(
      StrCat(R"(^\s*(?:(?:which|what)\s+|the\s+)()", kTakingPart, R"()s?\b(?:\s+who\b)?)"));
  if (RE2::PartialMatch(road.lowered, kWho)) return std::pair<size_t, size_t>{0, 0};
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNoun, &noun)) return std::nullopt;
  const size_t start = static_cast<size_t>(noun.data() - road.lowered.data());
  if (!road.Free(start, start + noun.size())) return std::nullopt;
  return std::pair{start, start + noun.size()};
}

// The reading the place words may replace: nothing worked out but, perhaps, the place column
// as a figure or ranked by, over rows the user's values pick; nullopt when it holds more. The
// result is the column the rows are grouped by, null when none.
std::optional<const VColumn*> PlainReading(const Road& road, const VTable& table,
                                           const VColumn& place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.chart.empty() || choices.period || choices.compare ||
      choices.row_place || !choices.share_of.empty() || !choices.columns.empty() ||
      out.wants_share || out.wants_change || out.wants_trend || choices.groupings.size() > 2 ||
      choices.measures.size() > 1 || (choices.top && choices.top->n != 1)) {
    return std::nullopt;
  }
  if (!choices.measures.empty() && !EqualFold(choices.measures.front().column, place.name)) {
    return std::nullopt;
  }
  for (const Filter& filter : choices.filters) {
    // Two named rows set against each other are read apart ("who placed higher, A or B").
    if (filter.from != "user" || EqualFold(filter.column, place.name) ||
        filter.values.size() != 1) {
      return std::nullopt;
    }
  }
  // A place column read as an identifier is grouped by when named ("the best rank").
  const VColumn* grouped = nullptr;
  for (const Grouping& grouping : choices.groupings) {
    const VColumn* column = table.Column(grouping.column);
    if (column == &place) continue;
    if (!grouping.grain.empty() || column == nullptr || grouped != nullptr) return std::nullopt;
    grouped = column;
  }
  return grouped;
}

// Takes the free words that only set the scene of a single results table ("in this race").
void TakeSceneWords(Road& road) {
  static const RE2 kScene(
      R"(\b((?:(?:in|of)\s+)?(?:this|the)\s+(?:race|event|competition|contest|tournament|final|heat|)"
      R"(championship|standings|results)|reached|achieved|recorded|got|won|took)\b)");
  TakeFreeMatches(road, kScene);
}

void Doubt(Road& road, std::string_view why) {
  road.place_unsure = true;
  road.out.hints.push_back(std::string(why));
}

// Shows `asked` of the rows at place 1.
void ReadAtFirstPlace(Road& road, const VColumn& place, const VColumn& asked) {
  Choices& choices = road.out.choices;
  choices.filters.push_back(
      Filter{.column = place.name, .op = "=", .values = {nlohmann::json(1)}, .from = "user"});
  choices.columns = {asked.name};
  choices.output = "list";
  road.out.hints.push_back(StrCat(asked.name, " is shown for the rows at ", place.name, " 1"));
}

// Ranks `asked` by its smallest (or largest) place, the top one first.
void RankByPlace(Road& road, const VColumn& place, const VColumn& asked, bool best) {
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = asked.name, .from = "user"}};
  choices.measures = {Measure{.column = place.name, .agg = best ? "min" : "max", .from = "user"}};
  choices.top = Top{.n = 1, .asc = best, .from = "user"};
  choices.output = "ranking";
  road.out.wants_rank = true;
  road.out.rank_asc = best;
  road.out.hints.push_back(StrCat(asked.name, " is ranked by its ", best ? "best" : "worst", " ",
                                  place.name, ", the smaller standing higher"));
}

// The place itself: its smallest (best) or largest (worst) figure.
void ReadPlaceFigure(Road& road, const VColumn& place, bool best) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = place.name, .agg = best ? "min" : "max", .from = "user"}};
  choices.output = "number";
  road.out.hints.push_back(StrCat("the ", best ? "best" : "worst", " ", place.name, " is its ",
                                  best ? "smallest" : "largest", " figure"));
}

}  // namespace

void ReadFinishingPlace(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* place = PlaceColumn(*table);
  const std::optional<PlaceWords> words = FindPlaceWords(road);
  // A hidden column is not answered from.
  if (place == nullptr || place->hidden || !words || TextNamedForPlace(*table)) return;
  const std::optional<const VColumn*> grouped = PlainReading(road, *table, *place);
  if (!grouped) return;
  // "listed first", "the first place on the list" ask for the file's order.
  static const RE2 kList(R"(\b(list|listed|table|chart|page)\b)");
  if ((words->asked == Asked::kFirst || words->asked == Asked::kLast) &&
      RE2::PartialMatch(road.lowered, kList)) {
    return;
  }
  const VColumn* asked = *grouped;
  // The place named as what is asked ("what is the lowest pos") asks for the figure.
  if (const VColumn* named = AskedColumn(road, *table); asked == nullptr && named != place) {
    asked = named;
  }
  std::optional<std::pair<size_t, size_t>> who;
  if (asked == nullptr) who = WhoWords(road);
  if (who) asked = WhoColumn(*table);
  if ((who && asked == nullptr) || asked == place || (asked != nullptr && asked->personal)) return;
  static const RE2 kWhat(R"(^\s*what\b)");
  if (asked == nullptr && !RE2::PartialMatch(road.lowered, kWhat)) return;
  const bool picked = !road.out.choices.filters.empty();
  Choices& choices = road.out.choices;
  road.Take(words->start, words->end);
  if (who) road.Take(who->first, who->second);
  TakeSceneWords(road);
  choices.groupings.clear();
  choices.measures.clear();
  choices.top.reset();
  choices.output_from = "user";
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  const bool best = words->asked == Asked::kFirst || words->asked == Asked::kBest;
  if (asked == nullptr) {
    // "what was the first place" asks for no figure.
    if (words->asked == Asked::kFirst || words->asked == Asked::kLast) {
      Doubt(road, "the place asked for names no row nor figure");
      return;
    }
    ReadPlaceFigure(road, *place, best);
  } else if (words->asked == Asked::kFirst || (words->asked == Asked::kBest && !picked)) {
    ReadAtFirstPlace(road, *place, *asked);
  } else if (best) {
    // Among the rows picked, the smallest place is the best only when none is left blank (the
    // medal places of many results tables), which the reading cannot know.
    RankByPlace(road, *place, *asked, best);
    Doubt(road, StrCat("the best ", place->name, " among the rows picked is not sure: ",
                       place->name, " may be blank or shared"));
  } else {
    RankByPlace(road, *place, *asked, best);
  }
}

}  // namespace ks::answer::internal
