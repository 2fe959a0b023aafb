// Verbs of results. Said before an exact figure the rows are kept to: "how many nations won
// only 1 bronze medal", "who scored exactly 25 points". The figure's condition is read already;
// the verb only says how the figure was come by, and the one thing it counts after a single one
// ("1 bronze medal") is what the figure counts. A negated verb ("did not win 1 gold") asks for
// other rows and stays unread, and so does a verb with anything else between it and the figure.
// Said after "who" before the most of a figure ("who won the most medals"), the verb asks for
// the one who got most, where one column surely says who. A verb that names a column counting
// games by their outcome ("won" over Won) says what that column counts: "the most games" after
// it, or a bound on that column ("won 7 or more games"), counts nothing else. A verb of finishing
// right before a place the rows are kept to ("placed 18th", "came in 2nd") says no more than the
// place does.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/reader_win_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a filter keeps the rows to exactly one number of the figure's column; sets `one`
// when that number is 1.
bool ExactFigureKept(const Road& road, const Road::Figure& figure, bool& one) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    if (filter.column != figure.column || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number()) {
      return false;
    }
    one = filter.values.front().get<double>() == 1;
    return true;
  });
}

// True when a negation stands in the two words before `at` ("did not score", "never won").
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|\bno|n't)\s+(?:[a-z]+\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// Takes the free word in [start, end).
void TakeFree(Road& road, size_t start, size_t end) {
  if (road.Free(start, end)) road.Take(start, end);
}

// Takes the one thing a single figure counts, said right after it ("1 gold medal").
void TakeSingleUnit(Road& road, const Road::Figure& figure) {
  static const RE2 kUnit(
      R"(^\s+(medal|point|goal|title|win|victory|game|match|race|run|try|touchdown|award|)"
      R"(trophy|cup|prize|championship|pole|podium|lap)\b)");
  re2::StringPiece unit;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(figure.end), kUnit, &unit)) return;
  const size_t start = road.OffsetOf(unit);
  if (!road.Free(start, start + unit.size())) return;
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
}

// The one column that says who did something: the table's one text column named for a doer
// ("Rider", "Nation", "Team"); null when none or several are, or when it names the other side
// of games, whose figures the table does not hold. A table's only text column may hold venues
// or seasons, which no "who" asks for.
const VColumn* DoerColumn(const VTable& table) {
  static const RE2 kDoer(
      R"(\b(?:names?|players?|riders?|drivers?|athletes?|competitors?|contestants?|swimmers?|)"
      R"(runners?|skaters?|cyclists?|racers?|boxers?|wrestlers?|golfers?|teams?|clubs?|nations?|)"
      R"(countries|country|states?|candidates?|participants?|entrants?|scorers?|person|people|)"
      R"(artists?)$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal ||
        !RE2::PartialMatch(Words(column.name), kDoer) || OpponentColumn(column)) {
      return false;
    }
    return true;
  });
}

// True when a number column is grouped by words right after the verb at `at`, past ranking
// words only ("won the fewest points" grouped by points): a figure of its own named there.
bool OtherFigureGroupedAfter(const Road& road, const VTable& table, size_t at) {
  static const RE2 kVerbThenRank(
      R"(^([a-z]+\s+(?:(?:the|most|least|fewest|highest|lowest|more|fewer|number|of)\s+)*))");
  re2::StringPiece words;
  const re2::StringPiece after = re2::StringPiece(road.lowered).substr(at);
  if (!RE2::PartialMatch(after, kVerbThenRank, &words)) return false;
  const size_t figure_at = at + words.size();
  return std::any_of(road.out.group_at.begin(), road.out.group_at.end(), [&](const auto& entry) {
    const VColumn* column = table.Column(entry.first);
    return entry.second == figure_at && column != nullptr && column->kind == "number";
  });
}

}  // namespace

void ReadWhoWonTheMost(Road& road, const VTable* table) {
  // "who won the most medals", "who scored the fewest points": the rank word, then the figure.
  static const RE2 kWho(
      R"(^\s*(who)\s+(?:won|scored|earned|got|received|collected|gained|took\s+home|lost|drew)\s+)"
      R"(the\s+)"
      R"((most|fewest|least|highest|lowest|greatest|largest)\b)");
  Choices& choices = road.out.choices;
  re2::StringPiece who, rank;
  // "who earned the most points, Surtees or Brabham" asks which of the two.
  static const RE2 kOr(R"(\bor\b)");
  if (table == nullptr || !choices.groupings.empty() || choices.measures.size() != 1 ||
      choices.compare || choices.top || !RE2::PartialMatch(road.lowered, kWho, &who, &rank) ||
      RE2::PartialMatch(road.lowered, kOr)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || measure.agg != "sum") return;
  const VColumn* doer = DoerColumn(*table);
  const auto on_doer = [&](const Filter& filter) { return EqualFold(filter.column, doer->name); };
  if (doer == nullptr || std::any_of(choices.filters.begin(), choices.filters.end(), on_doer)) {
    return;
  }
  const size_t start = road.OffsetOf(who);
  choices.groupings.push_back(Grouping{.column = doer->name, .from = "user"});
  road.out.group_at.try_emplace(doer->name, start);
  // The one who did most, as "which" asks: the top one, ties kept.
  const bool low = rank == "fewest" || rank == "least" || rank == "lowest";
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  road.out.wants_rank = true;
  road.out.rank_asc = low;
  road.out.hints.push_back(StrCat("“who” is told apart by ", doer->name));
}

// "lost more than 3 games" read as a bound on L: the verb before the bound says only which
// outcome the bounded column counts, where it is that column's own outcome. Takes the verb.
void TakeOutcomeVerbBeforeBound(Road& road, const VTable& table, const Road::Figure& figure) {
  static const RE2 kVerbThenBound(
      R"(\b(won|win|lost|lose|drew|draw|drawn|tied|tie)\s+(?:(?:more|fewer|less)\s+than|)"
      R"(at\s+(?:least|most)|over|under|exactly|only)\s+[a-z0-9]+\s+$)");
  static const RE2 kWon(R"(^(?:won|win)$)");
  static const RE2 kLost(R"(^(?:lost|lose)$)");
  re2::StringPiece verb;
  if (figure.start > road.lowered.size() ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure.start), kVerbThenBound,
                         &verb)) {
    return;
  }
  const VColumn* counted = RE2::FullMatch(verb, kWon)    ? WinCountColumn(table)
                           : RE2::FullMatch(verb, kLost) ? LossCountColumn(table)
                                                         : DrawCountColumn(table);
  const size_t start = road.OffsetOf(verb);
  if (counted == nullptr || counted->name != figure.column || NegatedBefore(road, start)) return;
  TakeFree(road, start, start + verb.size());
}

void ReadGamesOfOutcomeColumn(Road& road, const VTable* table) {
  // The verb, then only ranking, count or condition words, then the games.
  static const RE2 kGames(
      R"(^(?:won|win|wins|lost|lose|loses|drew|draw|draws|drawn|tied|tie|ties)\s+)"
      R"((?:(?:the|a|an|most|least|fewest|more|fewer|less|than|only|exactly|at|over|under|number|)"
      R"(of|or|[0-9][0-9.,]*)\s+)*(games|matches|fixtures)\b)");
  static const RE2 kOutcomeColumn(
      R"(^(?:w|wins?|won|l|loss|losses|lost|d|draws?|drawn|drew|t|ties?|tied)$)");
  if (table == nullptr) return;
  // The outcome column added up, or bounded ("won 7 or more games").
  std::vector<std::pair<std::string, size_t>> named = road.measure_at;
  for (const Road::Figure& figure : road.figures) {
    const bool bounded = std::ranges::any_of(road.out.choices.filters, [&](const Filter& filter) {
      return filter.column == figure.column && filter.from == "user";
    });
    if (bounded) {
      named.emplace_back(figure.column, figure.start);
      TakeOutcomeVerbBeforeBound(road, *table, figure);
    }
  }
  for (const auto& [name, at] : named) {
    const VColumn* column = table->Column(name);
    if (column == nullptr || column->kind != "number" ||
        !RE2::FullMatch(Words(column->name), kOutcomeColumn) || at > road.lowered.size()) {
      continue;
    }
    if (OtherFigureGroupedAfter(road, *table, at)) {
      // "who won the fewest points": the verb names the points' winning, not the Won column.
      const size_t end = road.lowered.find_first_not_of("abcdefghijklmnopqrstuvwxyz", at);
      road.out.leftover.emplace_back(road.question.substr(at, end - at));
      continue;
    }
    re2::StringPiece games;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(at), kGames, &games)) continue;
    const size_t start = road.OffsetOf(games);
    if (!road.Free(start, start + games.size())) continue;
    road.Take(start, start + games.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, games.size()), "” are what ",
                                    column->name, " counts"));
  }
}

// True for a column named by one place alone ("Second", "4th place") in a table of who came
// where: a name it holds is the one who came there.
bool NamedForOnePlace(std::string_view name) {
  static const RE2 kOrdinal(
      R"(^(?:second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|\d{1,2}(?:st|nd|rd|th)))"
      R"((?: place)?$)");
  return RE2::FullMatch(Words(name), kOrdinal);
}

// "how many times did Jackson Close finish fourth": the Fourth column named after the verb is
// the place, not a grouping, once the rows are kept to his name in it; the rows are counted.
void UngroupPlaceNamedAt(Road& road, const VTable& table, size_t at) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().column != "*" || choices.measures.front().agg != "count" ||
      choices.top) {
    return;
  }
  const std::string grouped = choices.groupings.front().column;
  const VColumn* column = table.Column(grouped);
  const auto named = road.out.group_at.find(grouped);
  const bool kept =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& f) {
        return f.column == grouped && f.op == "=" && f.values.size() == 1 && f.from == "user";
      });
  if (column == nullptr || !NamedForOnePlace(column->name) || named == road.out.group_at.end() ||
      named->second != at || !kept) {
    return;
  }
  choices.groupings.clear();
  road.out.group_at.erase(named);
  road.out.wants_rank = false;
  choices.output = "number";
  choices.output_from = "user";
}

void ReadPlaceVerbBeforePlace(Road& road, const VTable* table) {
  static const RE2 kVerb(
      R"(\b(placed|place|places|finished|finish|finishes|came|come|comes|ranked|rank|ranks|take|takes|took|)"
      R"(taken|claim|claims|claimed|secure|secures|secured)\s+)"
      R"((?:in\s+)?(?:the\s+)?)");
  // A count the question does not ask for ("in which seasons did they finish 2nd" read as the
  // seasons counted) is a reading gone astray, which the verb left unread shows.
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool counted = std::any_of(measures.begin(), measures.end(), [](const Measure& measure) {
    return measure.agg == "count" || measure.agg == "count_distinct";
  });
  if (table == nullptr || (counted && !AsksForCount(road))) return;
  // The places the rows are kept to, said in the question: where each begins.
  std::vector<size_t> places;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || filter.from != "user" || (filter.op != "=" && filter.op != "in")) {
      continue;
    }
    // "did Jackson Close rank fourth" over a Fourth column kept to his name: the column's name,
    // read already, is the place.
    if (NamedForOnePlace(column->name)) {
      for (const auto& [start, end] : WordIndex(road.lowered, Words(column->name))) {
        if (!road.Free(start, end)) places.push_back(start);
      }
      continue;
    }
    if (!NamedForPlaces(column->name)) continue;
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string()) {
        for (const auto& [start, end] : WordIndex(road.lowered, Lower(value.get<std::string>()))) {
          places.push_back(start);
        }
      } else if (value.is_number() && value.get<double>() == std::floor(value.get<double>())) {
        // A place kept as a number is said as one, or as "3rd".
        const auto place = static_cast<int64_t>(value.get<double>());
        const RE2 said(StrCat(R"(\b()", place, R"()(?:st|nd|rd|th)?\b)"));
        re2::StringPiece rest(road.lowered), number;
        while (RE2::FindAndConsume(&rest, said, &number)) places.push_back(road.OffsetOf(number));
      }
    }
  }
  if (places.empty()) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t after = road.OffsetOf(rest);
    if (std::find(places.begin(), places.end(), after) == places.end() ||
        !road.Free(start, start + verb.size()) || NegatedBefore(road, start)) {
      continue;
    }
    road.Take(start, start + verb.size());
    UngroupPlaceNamedAt(road, *table, after);
  }
}

void ReadResultVerbsBeforeExactFigures(Road& road) {
  // The verb, then only the words of an exact amount ("only 1", "exactly 25", "just 3").
  static const RE2 kVerbBefore(
      R"(\b(won|win|wins|scored|score|scores|earned|earn|earns|got|get|gets|received|receive|)"
      R"(gained|gain|collected|took\s+home)\s+(?:(?:only|exactly|just|precisely)\s+)?)"
      R"((?:(?:[0-9][0-9.,]*|one|two|three|four|five|six|seven|eight|nine|ten)\s+)?$)");
  for (const Road::Figure& figure : road.figures) {
    bool one = false;
    if (figure.start > road.lowered.size() || !ExactFigureKept(road, figure, one)) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure.start), kVerbBefore,
                           &verb)) {
      continue;
    }
    const size_t start = road.OffsetOf(verb);
    if (NegatedBefore(road, start)) continue;
    TakeFree(road, start, start + verb.size());
    if (one) TakeSingleUnit(road, figure);
  }
}

void ReadPassiveVerbOfThingsCounted(Road& road, const VTable* table) {
  // The kept column's name, then the passive verb: "silver medals were won".
  static const RE2 kPassive(
      R"(\b([a-z]+)\s+(?:were|was|(?:have|has|had)\s+been)\s+(won|earned|received|awarded|)"
      R"(collected|gained|taken)\b)");
  static const RE2 kThingsWon(
      R"(^(?:medals?|awards?|prizes?|trophies|trophy|titles?|honou?rs?|cups?|belts?)$)");
  const Choices& choices = road.out.choices;
  const bool counts_rows = RowsCountedOnly(choices);
  if (table == nullptr || !counts_rows || !choices.groupings.empty() || choices.top) return;
  re2::StringPiece rest(road.lowered), noun, verb;
  while (RE2::FindAndConsume(&rest, kPassive, &noun, &verb)) {
    const size_t noun_at = road.OffsetOf(noun);
    const size_t verb_at = road.OffsetOf(verb);
    if (!RE2::FullMatch(noun, kThingsWon) || road.Free(noun_at, noun_at + noun.size()) ||
        NegatedBefore(road, verb_at)) {
      continue;
    }
    // The thing named is what a value the rows are kept to stands in ("silver" of Medal).
    const auto kept_there = [&](const Filter& filter) {
      const VColumn* column = table->Column(filter.column);
      const std::string singular(noun.data(), noun.ends_with("s") ? noun.size() - 1 : noun.size());
      return column != nullptr && column->kind == "text" && filter.from == "user" &&
             filter.op == "=" && Words(column->name).starts_with(singular.substr(0, 4));
    };
    if (std::any_of(choices.filters.begin(), choices.filters.end(), kept_there)) {
      TakeFree(road, verb_at, verb_at + verb.size());
    }
  }
}

}  // namespace ks::answer::internal
