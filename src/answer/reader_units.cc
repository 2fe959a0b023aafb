// What a figure counts: "gold medals" over a Gold column, said with the verb that gets them
// ("how many gold medals did Japan win"). The words add nothing to the reading, so they are
// taken. A getting verb right beside a figure ("points scored", "earned the most points",
// "scored below 4 goals") only says how the figure was come by and is taken too; one standing
// further away stays: it is often all that shows a reading missed how the figure is asked for.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_either.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kGettingVerbs =
    "won|win|wins|winning|earned|earn|received|receive|got|get|gained|gain|scored|score|"
    "collected|awarded|obtained|generated|generate|generates|raised|raise|raises|"
    "brought\\s+in|bring\\s+in|brings\\s+in|took\\s+in|take\\s+in|takes\\s+in|brought|bring|brings|"
    "worked|work|works";

bool Plural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// True when a negation stands in the two words before `at` ("did not score", "never won").
bool NegatedAt(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|\bno|n't)\s+(?:[a-z]+\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// Takes the verb when it is free and not negated; false otherwise.
bool TakeVerb(Road& road, re2::StringPiece verb) {
  const size_t start = road.OffsetOf(verb);
  if (!road.Free(start, start + verb.size()) || NegatedAt(road, start)) return false;
  road.Take(start, start + verb.size());
  return true;
}

// True when the figure at `start` is said of one thing ("at least one gold medal"), whose unit
// is then said in the singular.
bool OneBefore(const Road& road, size_t start) {
  static const RE2 kOne(R"(\b(?:one|1|a|single)\s+$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kOne);
}

// True for a noun that turns a figure into another figure ("profit margins", "sales counts",
// "price changes"): it is no unit the figure counts, and dropping it answers another question.
bool ChangesTheFigure(std::string_view noun) {
  static const RE2 kOtherFigure(
      R"(margins?|rates?|ratios?|shares?|percentages?|percents?|proportions?|fractions?|)"
      R"(changes?|growths?|averages?|means?|medians?|totals?|counts?|densities|density|)"
      R"(variances?|deviations?|differences?|gaps?|ranks?|rankings?|per)");
  return RE2::FullMatch(re2::StringPiece(noun.data(), noun.size()), kOtherFigure);
}

// True when `word` is a word of the name of a column of `table`, in the singular: said beside
// another figure it may name that column rather than what the figure counts.
bool NamesAColumn(const VTable* table, std::string_view word) {
  if (table == nullptr) return true;
  const std::string singular = Singular(word);
  return std::ranges::any_of(table->Columns(), [&](const VColumn& column) {
    const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
    return std::ranges::any_of(words, [&](const std::string& name_word) {
      return name_word == word || Singular(name_word) == singular;
    });
  });
}

// Takes the free plural noun right after `end` (singular after one, or before a word that says
// the figure is a count of it: "the gold medal count", "his goal tally"); false when none stands
// there.
bool TakeUnitAt(Road& road, const VTable* table, size_t end, bool one) {
  static const RE2 kNext(R"(^[ \t]+([a-z]+)\b)");
  static const RE2 kCountAfter(R"(^[ \t]+(count|counts|tally|tallies|total|totals)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext, &word)) return false;
  const std::string_view unit(word.data(), word.size());
  const size_t start = road.OffsetOf(word);
  re2::StringPiece count_word;
  const bool counted_after =
      unit.size() > 3 &&
      RE2::PartialMatch(re2::StringPiece(road.lowered).substr(start + unit.size()), kCountAfter,
                        &count_word) &&
      !NamesAColumn(table, unit);
  if (!(Plural(unit) || (one && unit.size() > 3) || counted_after) || IsStopWord(unit) ||
      ChangesTheFigure(unit) || !road.Free(start, start + unit.size())) {
    return false;
  }
  if (counted_after) road.TakeIfFree(count_word);
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
  return true;
}

// True when the reading keeps to or groups by who a game was played against: "which opponent
// scored the most points" asks for the opponent's points, which a table of one side's games
// does not hold.
bool OpponentRead(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const auto opponent = [&](const std::string& name) {
    const VColumn* column = table.Column(name);
    return column != nullptr && OpponentColumn(*column);
  };
  return std::any_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) { return opponent(grouping.column); }) ||
         std::any_of(choices.filters.begin(), choices.filters.end(),
                     [&](const Filter& filter) { return opponent(filter.column); });
}

// True when the figure's column is added up, ranked or compared by the reading: a verb beside
// a figure read any other way (grouped, say) may be what shows the reading went astray.
bool FigureRead(const Road& road, const Road::Figure& figure) {
  const Choices& choices = road.out.choices;
  const auto measured = [&](const Measure& measure) { return measure.column == figure.column; };
  const auto compared = [&](const Filter& filter) {
    return filter.column == figure.column && filter.op != "=" && filter.op != "!=" &&
           filter.op != "in" && filter.op != "not_in";
  };
  return std::any_of(choices.measures.begin(), choices.measures.end(), measured) ||
         std::any_of(choices.filters.begin(), choices.filters.end(), compared);
}

// True when the reading is one total of the figure over the rows picked: no groups and no top.
bool TotalOfFigure(const Road& road, const Road::Figure& figure) {
  const Choices& choices = road.out.choices;
  return choices.groupings.empty() && !choices.top && choices.measures.size() == 1 &&
         choices.measures.front().column == figure.column && choices.measures.front().agg == "sum";
}

// True when `verb` wins what the figure counts as contests entered: "games won" or "deals won"
// are some of the Games or Deals, not all of them.
bool ContestsWon(const Road::Figure& figure, re2::StringPiece verb) {
  static const RE2 kWin(R"(^(?:won|win|wins|winning)$)");
  static const RE2 kContests(
      R"(\b(?:games?|matches|match|races?|deals?|bids?|contests?|elections?|cases?|events?|)"
      R"(starts?|bouts?|fights?|played|rounds?|tournaments?|appearances?|caps|entries|tenders?)\b)");
  return RE2::FullMatch(verb, kWin) && RE2::PartialMatch(Words(figure.column), kContests);
}

// True when "by" follows the verb with no side read after it ("how many points were won by"):
// the margin is asked, not the figure.
bool MarginAfter(const Road& road, re2::StringPiece verb) {
  static const RE2 kBy(R"(^\s+by\b\s*(?:the\s+)?([a-z0-9]*))");
  re2::StringPiece next;
  const size_t end = road.OffsetOf(verb) + verb.size();
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kBy, &next)) return false;
  const size_t start = road.OffsetOf(next);
  return next.empty() || road.Free(start, start + next.size());
}

// True when every letter in [start, end) is taken already: words another step read.
bool AllTaken(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end && at < road.lowered.size(); ++at) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[at])) &&
        road.Free(at, at + 1)) {
      return false;
    }
  }
  return true;
}

// True when a text value the rows are kept to holds `word` as a whole word.
bool KeptValueHolds(const Road& road, std::string_view word) {
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user") continue;
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string() &&
          !WordIndex(LowerKeepOffsets(value.get<std::string>()), word).empty()) {
        return true;
      }
    }
  }
  return false;
}

// True when the words of [start, end) are read already save an article among them, and one of
// them is of a value the rows are kept to: "the alliance party" before "receive" names the party
// whose total is asked, while "the club" names no one club's rows.
bool ValueWithArticleTaken(const Road& road, size_t start, size_t end) {
  static const RE2 kWord(R"(([a-z0-9][a-z0-9'\-]*))");
  static const RE2 kArticle(R"(^(?:the|a|an)$)");
  end = std::min(end, road.lowered.size());
  if (start >= end) return false;
  re2::StringPiece rest(road.lowered.data() + start, end - start);
  re2::StringPiece word;
  bool article = false;
  bool value = false;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    if (RE2::FullMatch(word, kArticle)) {
      article = true;
      continue;
    }
    const size_t at = road.OffsetOf(word);
    if (!AllTaken(road, at, at + word.size())) return false;
    value = value || KeptValueHolds(road, std::string_view(word.data(), word.size()));
  }
  return article && value;
}

// Takes a getting verb said of a total after the figure: in the passive ("how many goals were
// scored", "points were won by Kenya"), or closing the question after the rows' own words, read
// already ("the total of silvers Norway has won", "how many goals has Vale scored", "how many
// votes did the Alliance party receive"), with at most words read already after it ("how many
// conversions did email bring in June"). A total per group, or the row of the most ("in which the
// most points were scored"), asks about the rows the verb picks, and stays.
void TakeVerbClosingTotal(Road& road, const Road::Figure& figure) {
  if (!TotalOfFigure(road, figure)) return;
  static const RE2 kPassive(StrCat(R"(^\s+(?:were|was|are|is|(?:has|have|had)\s+been|got|get)\s+()",
                                   kGettingVerbs, R"()\b)"));
  static const RE2 kClosing(StrCat(
      R"(^(?:\s+(?:has|have|had|did|does|do))?(\s+.+?)\s+(?:(?:has|have|had)\s+)?()", kGettingVerbs,
      R"()\b(\s+(?:in|on|during|since|before|after|between|from|over)\b)?(.*?)\s*[?.!]?\s*$)"));
  const re2::StringPiece after = re2::StringPiece(road.lowered).substr(figure.end);
  re2::StringPiece owner, verb, preposition, rest;
  if (RE2::PartialMatch(after, kPassive, &verb)) {
    if (!ContestsWon(figure, verb) && !MarginAfter(road, verb)) TakeVerb(road, verb);
    return;
  }
  if (!RE2::PartialMatch(after, kClosing, &owner, &verb, &preposition, &rest) ||
      ContestsWon(figure, verb)) {
    return;
  }
  const size_t owner_at = road.OffsetOf(owner);
  const size_t rest_at = road.OffsetOf(rest);
  // A preposition after the verb goes with the words read after it ("in March 2024").
  if (!(AllTaken(road, owner_at, owner_at + owner.size()) ||
        ValueWithArticleTaken(road, owner_at, owner_at + owner.size())) ||
      !AllTaken(road, rest_at, rest_at + rest.size()) || (!preposition.empty() && rest.empty()) ||
      !TakeVerb(road, verb)) {
    return;
  }
  if (!preposition.empty()) {
    const size_t preposition_at = road.OffsetOf(preposition);
    if (road.Free(preposition_at, preposition_at + preposition.size())) {
      road.Take(preposition_at, preposition_at + preposition.size());
    }
  }
}

// Takes a getting verb right after the figure's words ("points scored by", "total goals
// scored"), or right before them with only ranking, count or condition words between ("scored
// the least number of points", "won more than 3 gold"), or "the most on" a figure ranked ("scored
// the most on throw 5"). A verb after a form of "be" stays unless the reading is one total.
void TakeVerbsBesideFigure(Road& road, const Road::Figure& figure) {
  if (!FigureRead(road, figure)) return;
  static const RE2 kAfter(StrCat(R"(^\s+()", kGettingVerbs, R"()\b)"));
  static const RE2 kBefore(StrCat(
      R"(\b()", kGettingVerbs,
      R"()\s+(?:(?:the|a|an|most|least|fewest|highest|lowest|greatest|largest|more|less|fewer|)"
      R"(than|over|under|below|above|at|number|amount|total|of|one|[0-9][0-9.,]*)\s+)*$)"));
  static const RE2 kMostOn(
      StrCat(R"(\b()", kGettingVerbs,
             R"()\s+(?:the\s+)?(?:most|least|fewest|highest|lowest|best|worst)\s+(?:on|in)\s+)"
             R"((?:the\s+)?$)"));
  const re2::StringPiece lowered(road.lowered);
  re2::StringPiece verb;
  if (RE2::PartialMatch(lowered.substr(figure.end), kAfter, &verb)) TakeVerb(road, verb);
  if (RE2::PartialMatch(lowered.substr(0, figure.start), kBefore, &verb)) TakeVerb(road, verb);
  if (road.out.choices.top && RE2::PartialMatch(lowered.substr(0, figure.start), kMostOn, &verb)) {
    TakeVerb(road, verb);
  }
  TakeVerbClosingTotal(road, figure);
}

// A verb of doing said before a bound on a figure, and the beginning of the name words of a
// column it may name instead ("finish" in Finished, "driv" in Driver).
struct DoingVerb {
  std::string_view verb;
  std::string_view stem;
};

constexpr DoingVerb kDoingVerbs[] = {
    {"finished", "finish"}, {"completed", "complet"}, {"ran", "run"},     {"run", "run"},
    {"recorded", "record"}, {"made", "mad"},          {"posted", "post"}, {"achieved", "achiev"},
    {"reached", "reach"},   {"covered", "cover"},     {"drove", "driv"},  {"jumped", "jump"},
    {"threw", "throw"}};

// True when a column other than `figure` has a name word beginning with the stem of `verb`: the
// verb may then name that column ("finished" over a Finished place).
bool VerbMayNameOtherColumn(const VTable& table, std::string_view figure, std::string_view verb) {
  const auto doing = std::ranges::find(kDoingVerbs, verb, &DoingVerb::verb);
  if (doing == std::end(kDoingVerbs)) return true;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || EqualFold(column.name, figure)) continue;
    const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
    for (const std::string& word : words) {
      if (word.starts_with(doing->stem)) return true;
    }
  }
  return false;
}

// True when a filter keeps the rows to a bound on the figure's column ("at least 50").
bool BoundOnFigure(const Road& road, const Road::Figure& figure) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.column == figure.column && filter.from == "user" &&
           (filter.op == "<" || filter.op == "<=" || filter.op == ">" || filter.op == ">=");
  });
}

// True when the words right after the figure are a bound on it ("a time under 53", "the time
// less than 53.00"): only then does "with" join the verb to the bound.
bool BoundAfterFigure(const Road& road, const Road::Figure& figure) {
  static const RE2 kBound(
      R"(^\s+(?:of\s+)?(?:more|less|fewer|lower|higher|greater|over|under|below|above|at\s+least|)"
      R"(at\s+most|(?:or|and)\s+(?:more|less|fewer|higher|lower|greater|above|below|over|under|up))\b)");
  return figure.end <= road.lowered.size() &&
         RE2::PartialMatch(re2::StringPiece(road.lowered).substr(figure.end), kBound);
}

// "drivers finished at least 50 laps", "runners completed fewer than 10 races": a verb of doing
// right before a bound on the figure it names, with only "with" and the bound's words between,
// says how the figure was come by ("finished with more than 10 points"); so does one joined to the
// figure by "with" or by the bound's number when the rest of the bound comes after it ("athletes
// finished with a time under 53", "drove 60 laps or more"). A verb that may name another column
// stays.
void TakeDoingVerbBeforeBound(Road& road, const VTable& table, const Road::Figure& figure) {
  if (!BoundOnFigure(road, figure)) return;
  static const RE2 kBefore(
      R"(\b(finished|completed|ran|run|recorded|made|posted|achieved|reached|covered|drove|)"
      R"(jumped|threw)\s+(?:with\s+)?(?:(?:more|less|fewer|than|over|under|below|above|at|least|)"
      R"(most|greater|no|exactly)\s+)+[0-9][0-9.,]*\s+$)");
  static const RE2 kWithBefore(
      R"(\b(finished|completed|ran|run|recorded|made|posted|achieved|reached|covered|drove|)"
      R"(jumped|threw)\s+(?:with\s+(?:an?\s+|the\s+|their\s+|his\s+|her\s+)?|[0-9][0-9.,]*\s+)$)");
  re2::StringPiece verb;
  const re2::StringPiece before(road.lowered.data(), std::min(figure.start, road.lowered.size()));
  if (figure.start > road.lowered.size() ||
      (!RE2::PartialMatch(before, kBefore, &verb) &&
       !(RE2::PartialMatch(before, kWithBefore, &verb) && BoundAfterFigure(road, figure))) ||
      VerbMayNameOtherColumn(table, figure.column, std::string_view(verb.data(), verb.size()))) {
    return;
  }
  TakeVerb(road, verb);
}

// Takes the noun of "the number of people in attendance", "the number of fans in attendance": the
// figure counts them already.
void TakeCountedBeforeFigure(Road& road, const Road::Figure& figure) {
  if (!FigureRead(road, figure)) return;
  static const RE2 kCounted(R"(\bnumber\s+of\s+([a-z]+)\s+in\s+$)");
  re2::StringPiece noun;
  const re2::StringPiece before(road.lowered.data(), figure.start);
  if (!RE2::PartialMatch(before, kCounted, &noun)) return;
  const std::string_view word(noun.data(), noun.size());
  const size_t start = road.OffsetOf(noun);
  if ((word == "people" || Plural(word)) && !IsStopWord(word) &&
      road.Free(start, start + word.size())) {
    road.Take(start, start + word.size());
  }
}

// Where the question names the figure `column`, grouped or added up; nullopt when it does not.
std::optional<size_t> FigureNamedAt(const Road& road, const std::string& column) {
  const auto grouped = road.out.group_at.find(column);
  if (grouped != road.out.group_at.end()) return grouped->second;
  for (const auto& [measured, at] : road.measure_at) {
    if (measured == column) return at;
  }
  return std::nullopt;
}

// The one figure besides the count: the only grouping, or the only other measure, a sum; null
// when there is not exactly one.
const VColumn* FigureBesideCount(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const auto counts = [](const Measure& measure) {
    return measure.agg == "count" || measure.agg == "count_distinct";
  };
  const auto counted = std::count_if(choices.measures.begin(), choices.measures.end(), counts);
  if (counted != 1 || choices.top) return nullptr;
  std::string figure;
  if (choices.measures.size() == 1 && choices.groupings.size() == 1 &&
      choices.groupings.front().grain.empty()) {
    figure = choices.groupings.front().column;
  } else if (choices.measures.size() == 2 && choices.groupings.empty()) {
    for (const Measure& measure : choices.measures) {
      if (measure.agg == "sum") figure = measure.column;
    }
  }
  const VColumn* column = figure.empty() ? nullptr : table.Column(figure);
  return column != nullptr && column->kind == "number" ? column : nullptr;
}

// "How many countries won gold medals": a count beside a figure said right after a getting verb,
// with no number, asks for the rows that got any; grouping by the figure, or adding it up, would
// answer another question.
void ReadGotAnyAsCondition(Road& road, const VTable& table) {
  static const RE2 kVerbBefore(StrCat(R"(\b()", kGettingVerbs, R"()\s+(?:any\s+)?$)"));
  const VColumn* figure = FigureBesideCount(road, table);
  if (figure == nullptr) return;
  const std::optional<size_t> at = FigureNamedAt(road, figure->name);
  re2::StringPiece verb;
  if (!at || !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), *at), kVerbBefore, &verb)) {
    return;
  }
  const size_t verb_at = road.OffsetOf(verb);
  if (NegatedAt(road, verb_at)) return;
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.erase(figure->name);
  std::erase_if(choices.measures, [](const Measure& measure) { return measure.agg == "sum"; });
  std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == figure->name; });
  choices.filters.push_back(
      Filter{.column = figure->name, .op = ">", .values = {0}, .from = "user"});
  choices.output = "number";
  road.TakeIfFree(verb);
  road.out.hints.push_back(StrCat("the rows with any ", figure->name, " are counted"));
}

// True when the reading is one total of a figure that adds up over the rows of two or more named
// values, asked for as a total ("the total", "combined") and set against nothing: no groups, no
// top, no word that compares the values.
bool TotalOfNamedRows(const Road& road, const VTable& table) {
  static const RE2 kCompared(
      R"(\b(?:more|fewer|less|than|or|difference|gap|between|versus|vs|which|who|each|per)\b)");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top ||
      choices.compare || choices.output != "number" || RE2::PartialMatch(road.lowered, kCompared) ||
      !TotalAsked(road, choices.measures.front(), table)) {
    return false;
  }
  return std::any_of(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
    return filter.op == "in" && filter.from == "user" && filter.values.size() >= 2;
  });
}

}  // namespace

void TakeGettingVerbs(Road& road) {
  static const RE2 kVerbs(StrCat(R"(\b()", kGettingVerbs, R"(|took\s+home)\b)"));
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbs, &verb)) TakeVerb(road, verb);
}

const VColumn* MedalTableTotal(const VTable& table) {
  // A medal table: number columns for each medal and their total.
  const VColumn* total = nullptr;
  int kinds = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden) continue;
    const std::string words = Words(column.name);
    if (words == "total") total = &column;
    if (words == "gold" || words == "silver" || words == "bronze") ++kinds;
  }
  return kinds == 3 ? total : nullptr;
}

bool SaysMedalKind(const Road& road) {
  static const RE2 kKind(R"(\b(?:gold|silver|bronze)\b)");
  return RE2::PartialMatch(road.lowered, kKind);
}

void ReadMedalTotal(Road& road, const VTable* table) {
  static const RE2 kMedals(R"(\b(medals?)\b)");
  if (table == nullptr) return;
  const VColumn* total = MedalTableTotal(*table);
  Choices& choices = road.out.choices;
  const bool counts_rows = RowsCountedOnly(choices);
  // "the total number of medals", "total medals": the word read the Total column already, and
  // the medals only say what it counts.
  const bool total_read = total != nullptr && choices.measures.size() == 1 &&
                          choices.measures.front().column == total->name &&
                          choices.measures.front().agg == "sum";
  if (total == nullptr || (!choices.measures.empty() && !counts_rows && !total_read) ||
      SaysMedalKind(road)) {
    return;
  }
  re2::StringPiece medals;
  if (!RE2::PartialMatch(road.lowered, kMedals, &medals)) return;
  const size_t start = road.OffsetOf(medals);
  // Taken already only as the table's rows counted ("medals" of a table named medal_count): a row
  // of a medal table is a nation, not a medal.
  if (!road.Free(start, start + medals.size()) && !counts_rows) return;
  road.Take(start, start + medals.size());
  if (total_read) {
    TakeGettingVerbs(road);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, medals.size()), "” is what ",
                                    total->name, " counts"));
    return;
  }
  // What was said of the rows counted no longer holds.
  const std::string rows_counted = StrCat("the rows of ", table->ref);
  std::vector<std::string>& hints = road.out.hints;
  hints.erase(std::remove_if(hints.begin(), hints.end(),
                             [&](const std::string& hint) {
                               return Contains(hint, rows_counted) && Contains(hint, "counted");
                             }),
              hints.end());
  choices.measures = {Measure{.column = total->name, .agg = "sum", .from = "user"}};
  road.measure_at.emplace_back(total->name, start);
  road.figures.push_back({.start = start, .end = start + medals.size(), .column = total->name});
  TakeGettingVerbs(road);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, medals.size()), "” counts the ",
                                  total->name, " of gold, silver and bronze"));
}

void ReadCountedUnits(Road& road, const VTable* table) {
  if (table != nullptr) ReadGotAnyAsCondition(road, *table);
  // Two values set against each other ("which nation won more gold, Japan or Chile") are read
  // by their own steps, which leave what they are unsure of unread: the verb stays too, unless
  // one of them read the two rows, or the values are added up as one total the question asks
  // for ("the total silver medals won by Japan, Italy and Poland").
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (!road.two_rows_read && !(table != nullptr && TotalOfNamedRows(road, *table)) &&
      std::any_of(filters.begin(), filters.end(),
                  [](const Filter& filter) { return filter.op == "in"; })) {
    return;
  }
  bool unit = false;
  for (const Road::Figure& figure : road.figures)
    unit = TakeUnitAt(road, table, figure.end, OneBefore(road, figure.start)) || unit;
  // A cell that says "Won" would have been read as a value already: here the verb only says the
  // counted things were won.
  if (unit) TakeGettingVerbs(road);
  if (table == nullptr || OpponentRead(road, *table)) return;
  for (const Road::Figure& figure : road.figures) {
    TakeVerbsBesideFigure(road, figure);
    TakeDoingVerbBeforeBound(road, *table, figure);
    TakeCountedBeforeFigure(road, figure);
  }
}

}  // namespace ks::answer::internal
