// Conditions on numbers ("games with an attendance of more than 90,000", "riders with at least
// one point") and the noun that names the rows a count counts ("how many athletes ...").
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/count_column_of_noun.h"
#include "answer/everyday_column_names.h"
#include "answer/everyday_measure_words.h"
#include "answer/figure_scale.h"
#include "answer/heading_asides.h"
#include "answer/measure_comparatives.h"
#include "answer/number_words.h"
#include "answer/percent_bounds.h"
#include "answer/place_comparisons.h"
#include "answer/place_kind_names.h"
#include "answer/reader_everyday_words.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/text_duration_forms.h"
#include "answer/unit_names.h"
#include "answer/unit_words.h"
#include "answer/verb_measures.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "no more than" comes before "more than" so that the longer phrase wins, and ">=" before ">".
// The signs stand between blanks ("X > 10"), as words do.
constexpr std::string_view kComparison =
    R"((>=|<=|\x{2265}|\x{2264}|>|<|no\s+more\s+than|not\s+more\s+than|more\s+than|greater\s+than|higher\s+than|larger\s+than|in\s+excess\s+of|over|above|at\s+least|fewer\s+than|less\s+than|lower\s+than|under|below|at\s+most|exactly|only))";
// The words after "or" that make a number a lower bound ("10 or more"); any other word of such a
// bound makes it an upper one ("10 or less").
constexpr std::string_view kMoreWords[] = {"more", "higher", "greater", "above", "over", "up"};
// The words that scale the number before them ("10 million").
#define KS_SCALE_WORDS "thousand|million|billion|trillion"
// A number as said: digits, after a currency sign when it is money ("$400") or a minus sign
// when it is below zero ("-500"), or a number word ("one"), either with a scale word after it
// ("10 million", "one million").
constexpr std::string_view kNumber =
    R"((?:[$]|\x{00a3}|\x{20ac})?((?:-?\d[\d,]*(?:\.\d+)?|zero|one|two|three|four|five|six|)"
    R"(seven|eight|nine|ten|eleven|twelve)(?:\s+(?:)" KS_SCALE_WORDS R"())?))";

// Units of measure said after a number ("20 mm", "5 kg"); an alternation for a pattern.
constexpr std::string_view kUnitOfMeasure =
    "(?:mm|cm|m|km|kg|g|lbs?|inch(?:es)?|ft|feet|mi|miles|degrees|percent|%|ml|litres|liters|tons|"
    "tonnes|carats?|grams|kilograms|ounces|oz|gallons)";

std::vector<std::string> NameWords(const VColumn& column);

// The comparison and number right after a column, past a few linking words ("attendance of
// more than 90,000", "points were above 10", "a penicillin value above 100", "the ZAF rate
// above 10") or a verb of where the figure went ("the max temperature rose above 30", "the
// price fell below 20": the comparison alone says which side); group 1 is the noun of the
// figure said after the column, group 2 the verb, when one is.
const RE2& AfterColumn() {
  static const RE2 kPattern(
      StrCat(R"(^\s*(?:values?\s+|(rates?|levels?|readings?)\s+)?)",
             R"((?:(?:of|was|were|is|are|had|has|have|with|an?|the|not|never|)",
             R"((?:is|are|was|were)n['’]t)\s+){0,3})",
             R"((?:(?:that\s+|which\s+)?(go|goes|went|gone|get|gets|got|rise|rises|rose|risen|)",
             R"(climb|climbs|climbed|)",
             R"(drop|drops|dropped|fall|falls|fell|fallen|dip|dips|dipped|stay|stays|stayed|)",
             R"(remain|remains|remained)\s+)?)", kComparison, R"(\s+)", kNumber, R"(\b)"));
  return kPattern;
}

// True when `noun`, said after a column's name ("rate" in "the ZAF rate"), may only be the
// figure that column holds: no column of its table has the noun in its name.
bool NounOfColumnOnly(const Hit& hit, std::string_view noun) {
  if (noun.empty()) return true;
  if (hit.term->table == nullptr) return false;
  const std::string singular = Singular(noun);
  return std::ranges::none_of(hit.term->table->Columns(), [&](const VColumn& column) {
    return std::ranges::any_of(NameWords(column),
                               [&](const std::string& word) { return Singular(word) == singular; });
  });
}

// The comparison and number right before a column ("at least one point").
const RE2& BeforeColumn() {
  // A unit of measure may stand between the number and the column: "more than 20 mm of
  // precipitation", "over 5 kg of weight"; a percent alone names what the rows are ("more than
  // 50% urban"). So may the things a column of one cause counts, said before their cause
  // ("more than 100 deaths from wounds" over columns of deaths by cause). The bound may be set
  // as the figure the column holds ("more than 2 as the number of premierships", "at least 20 as
  // the number of laps" over Laps).
  static const RE2 kPattern(StrCat(
      kComparison, R"(\s+)", kNumber, R"((?:\s*)", kUnitOfMeasure,
      R"(\s+of|\s*%|\s+percent|\s+per\s+cent|\s+[a-z]{3,}s\s+(?:from|due\s+to|caused\s+by)|)",
      R"(\s+as\s+(?:the|their|its)(?:\s+(?:number|count|total)\s+of)?)?\s+$)"));
  return kPattern;
}

// The comparison and number of people said right before an attendance ("at least 10,000 people
// in attendance", "more than 300 fans in attendance"): the people are what it counts.
const RE2& PeopleInAttendance() {
  static const RE2 kPattern(StrCat(kComparison, R"(\s+)", kNumber,
                                   R"(\s+(?:people|fans|spectators|persons|visitors)\s+in\s+$)"));
  return kPattern;
}

// A count said right before a column after "with", "have" or a verb of what rows won or use, which
// is met exactly ("cars with 8 cylinders", "how many teams have two coaches", "the nation to
// receive 2 bronze medals"). "A total of" may stand before the count ("teams that had a total of
// 7 points"): each row's figure is its own total, so it is that figure which is met (group 2).
const RE2& CountBeforeColumn() {
  static const RE2 kPattern(StrCat(
      R"(\b(?:with|have|has|had|(uses?|used|needs?|needed|requires?|required|won|wins?|)"
      R"(scored|scores?|earned|earns?|received|receives?|gained|gains?|collected|collects?))\s+)",
      R"((a\s+total\s+of\s+)?)", kNumber, R"(\s+$)"));
  return kPattern;
}

// A bound said as a number and "or more" ("or less", ...) right before a column ("64 or more
// vCPUs", "10 or more years of experience"); group 1 is the number, 2 the word of the bound.
const RE2& BoundBeforeColumn() {
  static const RE2 kPattern(StrCat(
      R"(\b)", kNumber,
      R"(\s+(?:or|and)\s+(more|higher|greater|above|over|up|less|lower|fewer|below|under)\s+$)"));
  return kPattern;
}

// A bound said as a count and "or more" ("or less", ...) after the column it counts ("10 points
// or more", "20 laps or fewer"): the number right before the column, with the verb before it
// when one of winning stands there (group 1), and the word of the bound right after the column.
const RE2& CountBeforeBoundColumn() {
  static const RE2 kPattern(StrCat(
      R"((?:^|[^\w.,$])(?:(won|wins?|scored|scores?|earned|earns?|received|receives?|gained|)"
      R"(gains?|collected|collects?)\s+)?)",
      kNumber, R"(\s+$)"));
  return kPattern;
}
const RE2& BoundAfterCountedColumn() {
  static const RE2 kPattern(
      R"(^\s+(?:or|and)\s+(more|higher|greater|above|over|up|less|lower|fewer|below|under)\b)");
  return kPattern;
}

// True when the hit's table labels each row by a column of its own (LabelColumn): its rows are
// things of their own, each holding its own total.
bool RowsAreThings(const Hit& hit) {
  return hit.term->table != nullptr && LabelColumn(*hit.term->table) != nullptr;
}

// True for a verb saying what the rows take or use ("use", "needs"), never what they won.
bool UsageVerb(std::string_view verb) {
  return verb.starts_with("use") || verb.starts_with("need") || verb.starts_with("requir");
}

// True when a column counts what was played rather than what was won: "won 5 games" keeps no
// rows to 5 Games played.
bool CountsPlays(const VColumn& column) {
  static const RE2 kPlays(
      R"(\b(?:games?|matches|match|played|pld|gp|fixtures|races|events|starts|appearances|apps|)"
      R"(caps|entries|rounds|seasons|years|tournaments|contests)\b)");
  return RE2::PartialMatch(LowerKeepOffsets(column.chat.empty() ? column.name : column.chat),
                           kPlays) ||
         RE2::PartialMatch(LowerKeepOffsets(column.name), kPlays);
}

// An ordinal right before a column that places rows in order ("in 2nd place", "third position").
const RE2& OrdinalBeforeColumn() {
  static const RE2 kPattern(
      R"(\b(\d{1,3}(?:st|nd|rd|th)|first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth)\s+$)");
  return kPattern;
}

// A whole number right after a column that numbers things ("seat 12", "week 3", "car no. 7"),
// which names that one value; said as a word it is the same value ("tier three", "round two").
const RE2& NumberAfterColumn() {
  static const RE2 kPattern(StrCat(R"(^\s*(?:(?:no\.?|number|num|#|value)\s*)?(\d{1,4}|)",
                                   kNumberWordsToTwenty, R"()\b)"));
  return kPattern;
}

// True for a column whose numbers place rows in an order: a place, a position, a rank.
bool PlacesInOrder(const VColumn& column) { return NamesPlaceInOrder(Words(column.name)); }

std::optional<double> OrdinalOf(std::string_view text) {
  constexpr int kLastPlaceWord = 10;
  if (const std::optional<int> place = OrdinalWordValue(text); place && *place <= kLastPlaceWord) {
    return static_cast<double>(*place);
  }
  double value = 0;
  if (text.size() < 3 || !absl::SimpleAtod(std::string(text.substr(0, text.size() - 2)), &value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string OperatorOf(std::string_view words) {
  const std::string said = StrCat(words);
  if (said == ">=" || said == "\u2265") return ">=";
  if (said == "<=" || said == "\u2264") return "<=";
  if (said == "<") return "<";
  if (said.starts_with("no") || said.starts_with("not") || said.starts_with("at most")) {
    return "<=";
  }
  if (said.starts_with("at least")) return ">=";
  // "scored only 7 points" is a condition of 7 points, not of fewer.
  if (said.starts_with("exactly") || said.starts_with("only")) return "=";
  if (said.starts_with("fewer") || said.starts_with("less") || said.starts_with("lower") ||
      said.starts_with("under") || said.starts_with("below")) {
    return "<";
  }
  return ">";
}

std::optional<double> NumberOf(std::string_view text) {
  constexpr int kLastNumberWord = 20;
  // "10 million", "one million": the scale word after the number multiplies it.
  double scale = 1;
  if (const size_t space = text.find(' '); space != std::string_view::npos) {
    const std::string_view word = text.substr(text.find_first_not_of(' ', space));
    scale = word == "thousand"   ? 1e3
            : word == "million"  ? 1e6
            : word == "billion"  ? 1e9
            : word == "trillion" ? 1e12
                                 : 0;
    if (scale == 0) return std::nullopt;
    text = text.substr(0, space);
  }
  if (const std::optional<int> n = CardinalWordValue(text); n && *n <= kLastNumberWord) {
    return static_cast<double>(*n) * scale;
  }
  double value = 0;
  std::string digits(text);
  std::erase(digits, ',');
  if (!absl::SimpleAtod(digits, &value) || !std::isfinite(value)) return std::nullopt;
  return value * scale;
}

nlohmann::json JsonNumber(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return static_cast<int64_t>(value);
  }
  return value;
}

namespace {

// The negation in the few words before the comparison ("did not have less than 7 rebounds",
// "never scored more than 2"), whose condition is the opposite one; nullopt when none.
std::optional<std::pair<size_t, size_t>> NegationBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((\bnot|\bnever|n't)\s+(?:[a-z]+\s+){0,2}$)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation, &word)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(word);
  return std::pair{start, start + word.size()};
}

std::string Opposite(std::string_view op) {
  if (op == "<") return ">=";
  if (op == "<=") return ">";
  if (op == ">") return "<=";
  if (op == ">=") return "<";
  return "!=";
}

bool IrregularPlural(std::string_view word);

// Just past the free plural noun right after `end`, or `end` when none stands there.
size_t PastUnit(const Road& road, size_t end) {
  static const RE2 kNext(R"(^[ \t]+([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext, &word)) return end;
  const std::string_view unit(word.data(), word.size());
  const size_t start = road.OffsetOf(word);
  static const RE2 kMeasured(StrCat("^", kUnitOfMeasure, "$"));
  const bool plural =
      (unit.size() > 3 && unit.ends_with('s') && !unit.ends_with("ss")) || IrregularPlural(unit);
  const bool measured = RE2::FullMatch(word, kMeasured);
  if ((!plural && !measured) || IsStopWord(unit) || !road.Free(start, start + unit.size())) {
    return end;
  }
  return start + unit.size();
}

// True when a unit said in [start, end) is not the one the column's name carries, or where the
// name carries none, the one its cells kept as text carry ("223 lb (101 kg)" is in pounds).
bool SaysOtherUnit(const Road& road, const VColumn& column, size_t start, size_t end) {
  // "Height ft (m)" keeps feet: the metres in brackets restate them, and a bound in metres is on
  // another figure.
  std::vector<std::string_view> units = NameUnits(OwnUnitWords(column));
  const std::string kept_as =
      column.text_number && !column.text_number->empty() && !IsDurationUnit(*column.text_number)
          ? StrCat(column.words, " ", Lower(*column.text_number))
          : std::string();
  if (units.empty() && !kept_as.empty()) units = NameUnits(kept_as);
  if (units.empty()) return false;
  // The word right after the bound is its unit even when another reading took it ("pounds" as
  // money, "miles" as a column's unit): "a mass over 20 pounds" is not 20 kg.
  static const RE2 kNextWord(R"(^([ \t]+[a-z]+)\b)");
  re2::StringPiece next;
  const size_t said_end =
      RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNextWord, &next)
          ? end + next.size()
          : end;
  const std::string_view said = std::string_view(road.lowered).substr(start, said_end - start);
  for (const std::string_view word : SplitOnBlanks(said)) {
    const std::string_view unit = UnitSaid(word);
    if (!unit.empty() && std::ranges::find(units, unit) == units.end()) return true;
  }
  return false;
}

// The seconds of the length of time said right after a bound ending at `end` ("over 2 hours"),
// with the end of its word; nullopt when no such word follows.
std::optional<std::pair<double, size_t>> TimeWordAfter(const Road& road, size_t end) {
  static const RE2 kNextWord(R"(^[ \t]+([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNextWord, &word)) {
    return std::nullopt;
  }
  const std::optional<double> seconds =
      SecondsOfTimeWord(std::string_view(word.data(), word.size()));
  if (!seconds) return std::nullopt;
  return std::pair{*seconds, road.OffsetOf(word) + word.size()};
}

struct Condition {
  size_t start = 0;
  size_t end = 0;
  std::string op;
  double value = 0;
  // The bytes of a negation that turned the condition round.
  std::optional<std::pair<size_t, size_t>> negation;
  // The bytes of "where" or "whose" that put the condition before its column.
  std::optional<std::pair<size_t, size_t>> where;
  // The bytes of a verb of where the figure went ("fell" in "fell below 0").
  std::optional<std::pair<size_t, size_t>> verb;
  // The scale word said with the number when the column's name says no scale (1 for none).
  double unchecked_scale = 1;
  // The bytes of "or more" ("or fewer", ...) said after the column the number counts.
  std::optional<std::pair<size_t, size_t>> bound_after;
  // True when the value is in seconds read from a length of time said with the number.
  bool in_time_unit = false;
  // The bytes of the percent said with the number, when the span of the cells read it.
  std::optional<std::pair<size_t, size_t>> percent;
};

// True when a percent sign or word follows the number ending at `end` ("15%", "20 percent").
bool PercentAfter(const Road& road, size_t end) {
  static const RE2 kPercent(R"(^\s*(?:%|percent\b|per\s+cent\b))");
  return RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kPercent);
}

// The end of the percent sign or word right after `end`; `end` when none stands there.
size_t PercentEnd(const Road& road, size_t end) {
  static const RE2 kPercent(R"(^(\s*(?:%|percent\b|per\s+cent\b)))");
  re2::StringPiece said;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kPercent, &said)) return end;
  return end + said.size();
}

// True when "of" follows the words ending at `end` ("10% of the votes").
bool OfAfter(const Road& road, size_t end) {
  static const RE2 kOf(R"(^\s+of\b)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kOf);
}

// The one value said next to a column that places or numbers rows: an ordinal before a place
// ("2nd place") or a number after a column that is no figure ("seat 12"); nullopt when none
// stands there.
std::optional<Condition> ValueBeside(const Road& road, const Hit& hit) {
  const VColumn& column = *hit.term->col;
  re2::StringPiece said;
  const re2::StringPiece before(road.lowered.data(), hit.a);
  const re2::StringPiece after(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
  std::optional<double> value;
  if (PlacesInOrder(column) && RE2::PartialMatch(before, OrdinalBeforeColumn(), &said)) {
    value = OrdinalOf(std::string_view(said.data(), said.size()));
  } else if (column.role != "measure" && MoneyInName(column.name) != MoneyName::kYes &&
             RE2::PartialMatch(after, NumberAfterColumn(), &said)) {
    // A figure of money followed by a number ("price 100") is no value that names rows.
    const size_t end = road.OffsetOf(said) + said.size();
    const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
    if (RE2::PartialMatch(rest, NotOneValueAfter())) return std::nullopt;
    value = NumberOf(std::string_view(said.data(), said.size()));
  }
  if (!value) return std::nullopt;
  Condition condition{.start = road.OffsetOf(said), .op = "="};
  condition.end = condition.start + said.size();
  condition.value = *value;
  if (!road.Free(condition.start, condition.end)) return std::nullopt;
  return condition;
}

// "nothing" after a cost said as the verb ("items that cost nothing"): the cost is 0.
std::optional<Condition> NothingAfterCost(const Road& road, const Hit& hit) {
  static const RE2 kNothing(R"(^\s+(nothing)\b)");
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  re2::StringPiece word;
  if ((!said.ends_with("cost") && !said.ends_with("costs")) ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b),
                         kNothing, &word)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return std::nullopt;
  std::optional<std::pair<size_t, size_t>> negation = NegationBefore(road, hit.a);
  return Condition{.start = start,
                   .end = start + word.size(),
                   .op = negation ? "!=" : "=",
                   .value = 0,
                   .negation = negation};
}

// The number a column is said to be after "where" or "whose" ("where the direction category is
// 180"), or after "when" within the question ("what were wages when wheat was 64", "Y when X
// is 8"): the one value it keeps. A "when" that opens the question asks for a time instead.
// Nullopt when none is said so, or the number goes on as a range, a bound or a part of a figure
// ("is 180 or more").
std::optional<re2::StringPiece> EqualSaidOfColumn(const Road& road, const Hit& hit,
                                                  Condition& condition) {
  static const RE2 kWhereBefore(R"(\b((?:where|whose|when)\s+(?:the\s+|its\s+|their\s+)?)$)");
  static const RE2 kEqualAfter(StrCat(R"(^\s+(?:is|was|were|are|equals|=)\s+)", kNumber, R"(\b)"));
  static const RE2 kOpening(R"(^[\s,;:]*$)");
  re2::StringPiece where, number;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kWhereBefore, &where) ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b),
                         kEqualAfter, &number)) {
    return std::nullopt;
  }
  if (where.starts_with("when") &&
      RE2::FullMatch(re2::StringPiece(road.lowered.data(), road.OffsetOf(where)), kOpening)) {
    return std::nullopt;
  }
  const size_t end = road.OffsetOf(number) + number.size();
  const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  if (RE2::PartialMatch(rest, NotOneValueAfter()) || !road.Free(where)) {
    return std::nullopt;
  }
  condition.where = {road.OffsetOf(where), road.OffsetOf(where) + where.size()};
  return number;
}

// The scale word said with a bound on a figure whose name says no scale, for the engine to
// check against the cells; 1 when none was said or the name says the scale.
double UncheckedScale(std::string_view said, const VColumn& figure) {
  return ScaleUnsaidByName(said, figure) ? SaidScale(said) : 1;
}

// "cards that have a cost of 10", "players with a rating of 90 or more", "a salary 150,000 or
// above", "the club that has its points as 84": the number after "of" (or "as"), right after a
// column the rows have, is the value they hold, and a number right after the column, or after a
// form of "be" ("the max range was 4,000 or more"), with "or more" or "or less" after it a
// bound. Nullopt when the number goes on otherwise (a range, a percent, a part).
std::optional<Condition> HavingOfNumber(const Road& road, const Hit& hit) {
  static const RE2 kHaving(
      R"(\b(?:with|have|has|had|having)\s+(?:(?:an?|the|its|their|his|her)\s+)?$)");
  // A unit may stand between the number and the bound ("of 20 mm or more").
  static const RE2 kOfNumber(StrCat(
      R"(^\s+(?:values?\s+)?((?:of|as)\s+|(?:(?:that|which)\s+)?(?:was|were|is|are)\s+)?)", kNumber,
      R"(\b(?:\s*([a-z]+)(\s+(?:or|and)\s+(?:more|higher|greater|above|over|up|less|lower|fewer|)"
      R"(below|under))|(\s+(?:or|and)\s+(?:more|higher|greater|above|over|up|less|lower|fewer|)"
      R"(below|under)))?)"));
  re2::StringPiece of;
  re2::StringPiece number;
  re2::StringPiece unit;
  re2::StringPiece bound;
  re2::StringPiece bare_bound;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b),
                         kOfNumber, &of, &number, &unit, &bound, &bare_bound)) {
    return std::nullopt;
  }
  if (bound.empty()) bound = bare_bound;
  // "the max range was 4,000 or more", "an elevation that is 4,000 or less": said with a form
  // of "be", the number is a bound only with "or more" (or "or less") after it.
  const bool copula = !of.empty() && !of.starts_with("of") && !of.starts_with("as");
  if (of.empty() || copula
          ? bound.empty()
          : !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kHaving)) {
    return std::nullopt;
  }
  const std::string_view number_said(number.data(), number.size());
  std::optional<double> value = NumberOf(number_said);
  if (value) value = BoundInColumnScale(number_said, *value, *hit.term->col);
  // The unit said must be one the column's figures may be in.
  if (!unit.empty() && value) {
    std::string_view unit_one = UnitSaid(std::string_view(unit.data(), unit.size()));
    static const RE2 kShortUnit(StrCat("^", kUnitOfMeasure, "$"));
    if (unit_one.empty() && RE2::FullMatch(unit, kShortUnit)) {
      unit_one = std::string_view(unit.data(), unit.size());
    }
    const MeasureComparative* any_kind = MeasureComparativeOf("higher");
    if (unit_one.empty() || !UnitFitsColumn(*hit.term->col, unit_one, *any_kind, *value)) {
      return std::nullopt;
    }
  }
  const size_t number_end = road.OffsetOf(number) + number.size();
  const size_t end = bound.empty() ? number_end : road.OffsetOf(bound) + bound.size();
  const re2::StringPiece rest(road.lowered.data() + number_end, road.lowered.size() - number_end);
  if (!value || !road.Free(hit.b, end) || PercentAfter(road, number_end) ||
      (bound.empty() && RE2::PartialMatch(rest, NotOneValueAfter()))) {
    return std::nullopt;
  }
  const std::string_view said_bound(bound.data(), bound.size());
  const bool more =
      std::any_of(std::begin(kMoreWords), std::end(kMoreWords),
                  [&](std::string_view word) { return said_bound.ends_with(StrCat(" ", word)); });
  const std::optional<std::pair<size_t, size_t>> negation = NegationBefore(road, hit.a);
  std::string op = bound.empty() ? "=" : more ? ">=" : "<=";
  if (negation) op = Opposite(op);
  return Condition{.start = hit.b,
                   .end = end,
                   .op = std::move(op),
                   .value = *value,
                   .negation = negation,
                   .unchecked_scale = UncheckedScale(number_said, *hit.term->col)};
}

// "items with a non-zero cost": the rows whose figure is anything but 0.
std::optional<Condition> NonZeroBefore(const Road& road, const Hit& hit) {
  static const RE2 kNonZero(R"(\b(non[\s\-]?zero)\s+$)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kNonZero, &word)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return std::nullopt;
  const std::optional<std::pair<size_t, size_t>> negation = NegationBefore(road, start);
  return Condition{.start = start,
                   .end = start + word.size(),
                   .op = negation ? "=" : "!=",
                   .value = 0,
                   .negation = negation};
}

// "scored above 700 on the SATQ", "got 36 in the ACT": a score said before the test it was got
// on, which the column names.
const RE2& ScoredOnColumn() {
  static const RE2 kScored(StrCat(R"(\b(scored|scores|score|got|gets|received)\s+(?:)", kComparison,
                                  R"(\s+)?)", kNumber,
                                  R"(\s+(?:on|in)\s+(?:the\s+|their\s+|his\s+|her\s+)?$)"));
  return kScored;
}

// The condition said next to the column hit; nullopt when none stands there free.
std::optional<Condition> ConditionBeside(const Road& road, const Hit& hit) {
  if (std::optional<Condition> nothing = NothingAfterCost(road, hit)) return nothing;
  if (std::optional<Condition> having = HavingOfNumber(road, hit)) return having;
  if (std::optional<Condition> non_zero = NonZeroBefore(road, hit)) return non_zero;
  re2::StringPiece comparison;
  re2::StringPiece number;
  const re2::StringPiece after(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
  Condition condition;
  std::optional<std::string> bound_op;
  if (re2::StringPiece noun, verb;
      RE2::PartialMatch(after, AfterColumn(), &noun, &verb, &comparison, &number)) {
    if (!NounOfColumnOnly(hit, std::string_view(noun.data(), noun.size()))) return std::nullopt;
    condition.start = !noun.empty()   ? road.OffsetOf(noun)
                      : !verb.empty() ? road.OffsetOf(verb)
                                      : road.OffsetOf(comparison);
    if (!verb.empty()) condition.verb = {road.OffsetOf(verb), road.OffsetOf(verb) + verb.size()};
    condition.end = road.OffsetOf(number) + number.size();
  } else if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), BeforeColumn(),
                               &comparison, &number)) {
    condition.start = road.OffsetOf(comparison);
    // Up to the column: the unit said between them is part of the condition.
    condition.end = road.lowered.find_last_not_of(' ', hit.a - 1) + 1;
  } else if (Words(hit.term->col->name) == "attendance" &&
             Words(std::string_view(road.lowered).substr(hit.a, hit.b - hit.a)) == "attendance" &&
             RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), PeopleInAttendance(),
                               &comparison, &number)) {
    condition.start = road.OffsetOf(comparison);
    condition.end = road.lowered.find_last_not_of(' ', hit.a - 1) + 1;
  } else if (re2::StringPiece verb, bound;
             RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a),
                               CountBeforeBoundColumn(), &verb, &number) &&
             RE2::PartialMatch(after, BoundAfterCountedColumn(), &bound)) {
    // "won 7 games or more" over games played says nothing of that count.
    if (!verb.empty() && CountsPlays(*hit.term->col)) return std::nullopt;
    // The column's own words stand between the number and the bound's.
    const size_t bound_start = hit.b;
    condition.start = road.OffsetOf(number);
    condition.end = road.OffsetOf(number) + number.size();
    condition.bound_after = std::pair{bound_start, road.OffsetOf(bound) + bound.size()};
    if (!road.Free(bound_start, condition.bound_after->second)) return std::nullopt;
    const std::string_view said_bound(bound.data(), bound.size());
    bound_op = std::ranges::find(kMoreWords, said_bound) != std::end(kMoreWords) ? ">=" : "<=";
  } else if (re2::StringPiece verb, total;
             RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), CountBeforeColumn(),
                               &verb, &total, &number)) {
    if (!verb.empty() && CountsPlays(*hit.term->col)) return std::nullopt;
    // Over rows of many per thing (games of teams) the total is of each thing's rows.
    if (!total.empty() && !RowsAreThings(hit)) return std::nullopt;
    // "tokens that use 6 decimals": the verb says only that the rows hold the count.
    condition.start = UsageVerb(std::string_view(verb.data(), verb.size())) ? road.OffsetOf(verb)
                      : !total.empty()                                      ? road.OffsetOf(total)
                                                                            : road.OffsetOf(number);
    condition.end = road.OffsetOf(number) + number.size();
  } else if (re2::StringPiece bound; RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a),
                                                       BoundBeforeColumn(), &number, &bound)) {
    condition.start = road.OffsetOf(number);
    condition.end = road.OffsetOf(bound) + bound.size();
    const std::string_view said_bound(bound.data(), bound.size());
    bound_op = std::any_of(std::begin(kMoreWords), std::end(kMoreWords),
                           [&](std::string_view word) { return said_bound == word; })
                   ? ">="
                   : "<=";
  } else if (re2::StringPiece verb;
             RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), ScoredOnColumn(),
                               &verb, &comparison, &number)) {
    condition.start = road.OffsetOf(verb);
    condition.end = road.lowered.find_last_not_of(' ', hit.a - 1) + 1;
  } else if (std::optional<re2::StringPiece> equal = EqualSaidOfColumn(road, hit, condition)) {
    number = *equal;
    condition.start = hit.b;
    condition.end = road.OffsetOf(number) + number.size();
  } else {
    return std::nullopt;
  }
  const std::string_view number_said(number.data(), number.size());
  std::optional<double> value = NumberOf(number_said);
  if (value) value = BoundInColumnScale(number_said, *value, *hit.term->col);
  if (!value || !road.Free(condition.start, condition.end)) return std::nullopt;
  condition.unchecked_scale = UncheckedScale(number_said, *hit.term->col);
  // "a rate below 15%" may be over fractions (0.15) or over percents (15): the span of the cells
  // says which, and where it is unknown the bound is left unread rather than compared with the
  // wrong one. A percent said after a verb of change ("rose more than 5%") or before "of" ("over
  // 10% of the votes") is no bound on the cells as they stand.
  if (const size_t said_end = road.OffsetOf(number) + number.size(); PercentAfter(road, said_end)) {
    const size_t percent_end = PercentEnd(road, said_end);
    std::optional<double> bound = PercentBoundIn(*hit.term->col, *value);
    if (!bound || condition.verb || OfAfter(road, percent_end) ||
        !road.Free(said_end, percent_end)) {
      return std::nullopt;
    }
    *value = *bound;
    condition.end = std::max(condition.end, percent_end);
    condition.percent = {said_end, percent_end};
  }
  // "an attendance of more than 90,000 people", "played more than 15 games": the noun after the
  // number says what the figure counts.
  if (condition.start > hit.a) condition.end = PastUnit(road, condition.end);
  // "a body mass over 4 kg" of a mass kept in grams: the file holds the figure in another unit.
  if (SaysOtherUnit(road, *hit.term->col, condition.start, condition.end)) return std::nullopt;
  // Times kept as text are compared in seconds: "a call length over 2 hours" is over 7200.
  const size_t number_end = road.OffsetOf(number) + number.size();
  if (const auto time = TimeWordAfter(road, number_end);
      time && IsDurationUnit(hit.term->col->text_number.value_or(""))) {
    *value *= time->first;
    condition.in_time_unit = true;
    if (condition.end <= time->second && road.Free(number_end, time->second)) {
      condition.end = time->second;
    }
  }
  condition.op = bound_op ? *bound_op
                 : comparison.data() == nullptr
                     ? "="
                     : OperatorOf(std::string_view(comparison.data(), comparison.size()));
  // "a position higher than 10" is a smaller number, on a column surely of places.
  if (comparison.data() != nullptr && !bound_op) {
    const PlaceSense sense =
        PlaceSenseOf(*hit.term->col, std::string_view(comparison.data(), comparison.size()));
    if (sense == PlaceSense::kUnsure) return std::nullopt;
    if (sense == PlaceSense::kTurned) condition.op = TurnedRound(condition.op);
  }
  condition.negation = NegationBefore(road, condition.start);
  if (condition.negation) condition.op = Opposite(condition.op);
  condition.value = *value;
  return condition;
}

// The nouns people count that do not end in "s".
bool IrregularPlural(std::string_view word) {
  return word == "people" || word == "men" || word == "women" || word == "children";
}

}  // namespace

// Words after a number that make it a part of a figure, a range or a bound ("12.5",
// "week 3 to 5", "pick 10 or later", "10%").
const RE2& NotOneValueAfter() {
  static const RE2 kPattern(
      R"(^(?:[.,]\d|\s*[-%+\x{2013}/]|\s+(?:or|and|to|through|thru|until|till|plus|percent|times|more|less|fewer|up|down|onwards?|later|earlier|before|after)\b))");
  return kPattern;
}

// "stops marked with wheelchair boarding value 1", "tokens that require more than 8 decimals":
// the verb before a condition read on a column says only that the rows hold it.
void TakeMarkedWithBefore(Road& road, size_t at) {
  static const RE2 kMarkedWith(
      R"(\b((?:(?:marked|flagged|labell?ed|tagged|coded)\s+with|uses?|used|needs?|needed|)"
      R"(requires?|required)\s+(?:(?:an?|the)\s+)?)$)");
  re2::StringPiece said;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kMarkedWith, &said)) return;
  road.TakeIfFree(said);
}

namespace {

// True when `hit` names `column` by a unit its figures are said in ("miles" of distance) right
// after a bound read on it ends at `end` ("a distance over 2000 miles"): the unit is the bound's.
bool UnitOfBound(const Road& road, const Hit& hit, const std::string& column, size_t end) {
  if (hit.term->col == nullptr || hit.term->col->name != column || hit.a < end) return false;
  if (std::string_view(road.lowered).substr(end, hit.a - end).find_first_not_of(" \t") !=
      std::string_view::npos) {
    return false;
  }
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  return std::ranges::find(SpokenUnits(hit.term->col->words), said) !=
         SpokenUnits(hit.term->col->words).end();
}

// True when the words of a column hit are a scale word right after a number ("1000 million").
bool ScaleWordOfNumber(const Road& road, const Hit& hit) {
  static const RE2 kScaleWord("(?:" KS_SCALE_WORDS ")s?");
  static const RE2 kNumberBefore(R"(\d\s+$)");
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  return RE2::FullMatch(said, kScaleWord) &&
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kNumberBefore);
}

}  // namespace

void DropScaleWordsOfNumbers(const Road& road, std::vector<Hit>& hits) {
  std::erase_if(hits, [&](const Hit& hit) {
    return hit.term->col != nullptr && ScaleWordOfNumber(road, hit);
  });
}

void ReadNumberConditions(Road& road, std::vector<Hit>& column_hits) {
  Choices& choices = road.out.choices;
  // Where each bound read ends, with its column.
  std::vector<std::pair<std::string, size_t>> bound_ends;
  std::erase_if(column_hits, [&](const Hit& hit) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || column->kind != "number") return false;
    // An identifier is never compared as a figure, but one number of it names its rows.
    std::optional<Condition> condition =
        column->role == "id" ? std::nullopt : ConditionBeside(road, hit);
    if (!condition) condition = ValueBeside(road, hit);
    if (!condition) return false;
    road.Take(condition->start, condition->end);
    if (condition->negation) road.Take(condition->negation->first, condition->negation->second);
    if (condition->where) road.Take(condition->where->first, condition->where->second);
    if (condition->bound_after) {
      road.Take(condition->bound_after->first, condition->bound_after->second);
    }
    if (condition->verb) road.condition_verbs.push_back(*condition->verb);
    TakeMarkedWithBefore(road, std::min(condition->start, hit.a));
    if (OrdersByPlace(*column)) TakeReachedAfter(road, std::max(condition->end, hit.b));
    choices.filters.push_back(Filter{.column = column->name,
                                     .op = condition->op,
                                     .values = {JsonNumber(condition->value)},
                                     .from = "user"});
    if (condition->percent) road.percent_bounds.push_back(*condition->percent);
    if (condition->in_time_unit) {
      road.time_bounds_in_units.emplace_back(column->name, condition->value);
    }
    if (condition->unchecked_scale != 1) {
      road.out.scaled_bounds.push_back(ScaledBound{
          .column = column->name, .value = condition->value, .scale = condition->unchecked_scale});
    }
    // The words as said, the condition before or after the column ("2nd place", "seat 12").
    const size_t said_from = std::min(condition->start, hit.a);
    const size_t said_to = std::max(
        {condition->end, hit.b, condition->bound_after ? condition->bound_after->second : 0});
    road.out.hints.push_back(StrCat("“", road.question.substr(said_from, said_to - said_from),
                                    "” is a condition on ", column->name));
    bound_ends.emplace_back(column->name, condition->end);
    return true;
  });
  std::erase_if(column_hits, [&](const Hit& hit) {
    return std::any_of(bound_ends.begin(), bound_ends.end(), [&](const auto& bound) {
      return UnitOfBound(road, hit, bound.first, bound.second);
    });
  });
}

namespace {

// The one visible text column whose samples are all names of the places `plural` counts
// ("states" over Alabama, Alaska, ...; "countries" over Norway, Peru, ...); null otherwise.
const VColumn* PlacesNamed(const VTable& table, std::string_view plural) {
  std::string_view noun;
  if (plural == "states") noun = "state";
  if (plural == "countries" || plural == "nations") noun = "country";
  if (noun.empty()) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (PlaceKindNoun(column) != noun) return false;
    return true;
  });
}

}  // namespace

namespace {

// True when a noun other than `singular` was already read as the rows themselves, with a number
// before it that counts them, never a year: "how many countries have one university", "...
// more than 10 universities".
bool CountsOtherRowsPerThing(const Road& road, std::string_view singular) {
  static const RE2 kNumberBefore(
      R"((?:^|[^\w])(?:\d{1,3}(?:,\d{3})*|a\s+single|one|two|three|four|five|six|seven|eight|nine|ten)\s+$)");
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
    const std::string_view lowered(road.lowered);
    const std::string_view said = lowered.substr(noun.first, noun.second - noun.first);
    const re2::StringPiece before(lowered.data(), noun.first);
    return Singular(said) != singular && RE2::PartialMatch(before, kNumberBefore);
  });
}

// The visible text column whose whole name is `word`; null when there is none.
const VColumn* TextColumnOfName(const VTable& table, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden && !column.personal && column.kind == "text" && column.words == word) {
      return &column;
    }
  }
  return nullptr;
}

// Takes "different", "distinct" or "unique" said right before `at`, which a count of the
// different values says already.
void TakeDifferentBefore(Road& road, size_t at) {
  static const RE2 kDifferent(R"((?:^|[^\w])(different|distinct|unique)\s+$)");
  re2::StringPiece word;
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kDifferent, &word)) {
    road.TakeIfFree(word);
  }
}

// Counts the different values of `column`, named by the plural at [start, end).
void CountColumnValues(Road& road, const VColumn& column, size_t start, size_t end) {
  TakeDifferentBefore(road, start);
  road.Take(start, end);
  road.out.choices.measures = {
      Measure{.column = column.name, .agg = "count_distinct", .from = "user"}};
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the different values of ", column.name));
}

// Counts the different values of `ids` for the plural said at [start, end), with the word
// "different" or "distinct" before it, which says the same.
void CountThingIds(Road& road, const VColumn& ids, size_t start, size_t end) {
  TakeDifferentBefore(road, start);
  road.Take(start, end);
  road.out.choices.measures = {
      Measure{.column = ids.name, .agg = "count_distinct", .from = "user"}};
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the different values of ", ids.name));
}

// True when a text column sorts the rows into kinds (each value stands on several rows) too many
// to be sampled (sources sample columns of up to 50 or 100 values): a plural naming no column
// may be one of those kinds.
bool SortedByUnsampledKind(const VTable& table) {
  constexpr int64_t kRowsPerKind = 4;
  constexpr int64_t kSampledKinds = 50;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return column.kind == "text" && !column.hidden && !column.personal &&
           column.distinct >= kSampledKinds &&
           static_cast<int64_t>(column.samples.size()) < column.distinct &&
           column.distinct * kRowsPerKind <= table.rows;
  });
}

// True for a word written in the plural ("makes", "people").
bool PluralWord(std::string_view word) {
  return (word.size() > 3 && word.ends_with('s') && !word.ends_with("ss")) || IrregularPlural(word);
}

// "how many different car makes" over cars and a column Make: the rows' noun said before a
// plural that names a text column whole, which other readings pass over, counts that column's
// different values. Returns true when it was so read.
bool CountColumnAfterRowNoun(Road& road, const VTable& table, size_t start, size_t end) {
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const auto& span) { return span.first <= start && end <= span.second; });
  if (!row_noun) return false;
  static const RE2 kNextWord(R"(^ ([a-z]+)\b)");
  re2::StringPiece next;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data() + end, road.lowered.size() - end),
                         kNextWord, &next)) {
    return false;
  }
  const std::string_view word(next.data(), next.size());
  const size_t next_at = road.OffsetOf(next);
  if (!PluralWord(word) || !IsStopWord(word) || !road.Free(next_at, next_at + word.size())) {
    return false;
  }
  const VColumn* named = TextColumnOfName(table, Singular(word));
  if (named == nullptr) return false;
  TakeDifferentBefore(road, start);
  CountColumnValues(road, *named, next_at, next_at + word.size());
  return true;
}

// True when "how many more|fewer|less" before a counted noun asks for the gap of two sides'
// counts ("... than B", "... compared to B"), the two sides read as two values of one column,
// each standing on several rows: of values one to a row, the two counts would always tie, and
// the noun names something else.
bool CountsForGapOfTwo(const Road& road, const VTable& table) {
  const GapAsked asked = AsksForGap(road);
  if (asked != GapAsked::kMore && asked != GapAsked::kFewer) return false;
  const std::vector<Filter>& filters = road.out.choices.filters;
  const bool pair = std::count_if(filters.begin(), filters.end(), [](const Filter& filter) {
                      return filter.op == "in" && filter.values.size() == 2;
                    }) == 1;
  if (!pair) return false;
  return std::none_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                      [&](const Filter& filter) {
                        const VColumn* column = table.Column(filter.column);
                        return (filter.op == "=" || filter.op == "in") && column != nullptr &&
                               OneRowPerValue(table, *column);
                      });
}

}  // namespace

void ReadCountNoun(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.measures.front().column != "*" ||
      choices.measures.front().agg != "count") {
    return;
  }
  // Counting the rows one value names gives one: the question counts something else.
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (filter.op == "=" && column != nullptr && OneRowPerValue(*table, *column)) return;
  }
  // "how many of the victims were female" counts the victims as "how many victims" does;
  // "how many more races did A win than B" counts the races of each side, for their gap.
  static const RE2 kCountedNoun(
      R"(\b(?:how\s+many(?:\s+(more|fewer|less))?(?:\s+of\s+(?:the|these|those))?|number\s+of|count\s+of|amount\s+of)\s+(?:(?:the|different|distinct|unique|total)\s+)?([a-z]+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece comparative;
  re2::StringPiece noun;
  while (RE2::FindAndConsume(&rest, kCountedNoun, &comparative, &noun)) {
    if (!comparative.empty() && !CountsForGapOfTwo(road, *table)) continue;
    size_t start = road.OffsetOf(noun);
    std::string_view word(noun.data(), noun.size());
    // "how many ethiopian runners": the noun after a place adjective read as a value.
    if (const size_t past = PastPlaceAdjective(road, start); past != start) {
      size_t end = past;
      while (end < road.lowered.size() &&
             absl::ascii_islower(static_cast<unsigned char>(road.lowered[end]))) {
        ++end;
      }
      start = past;
      word = std::string_view(road.lowered).substr(past, end - past);
    }
    if (CountColumnAfterRowNoun(road, *table, start, start + word.size())) return;
    if (!PluralWord(word) || !road.Free(start, start + word.size())) continue;
    // "how many makes" over a column Make: a word that is else passed over names the column.
    if (IsStopWord(word)) {
      if (const VColumn* named = TextColumnOfName(*table, Singular(word))) {
        // "how many days had an actual high" over days marked M, T, W week after week counts
        // the days, which are the rows unless the rows plainly repeat per something else.
        if (word == "days" && RepeatsWeekdays(*table, *named)) {
          if (RowsRepeatPerThing(*table)) return;
          road.Take(start, start + word.size());
          road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                          "” are the rows of ", table->ref, ", counted"));
          return;
        }
        CountColumnValues(road, *named, start, start + word.size());
        return;
      }
      continue;
    }
    // "how many women" over a Sex column whose samples lack a cell for women counts some rows
    // only, which the reading cannot say; "how many incumbents" names one kind of a status.
    if (NamesAPartOfTheRows(*table, word)) return;
    // "how many democrats" beside a column of party codes counts the rows of DEM only.
    if (const std::string* code = nullptr; ColumnOfCodeBegun(*table, word, &code) != nullptr) {
      return;
    }
    if (const VColumn* ids = IdColumnOfThing(*table, word)) {
      CountThingIds(road, *ids, start, start + word.size());
      return;
    }
    // "how many species" over species by county: the species are the codes the rows repeat.
    if (const VColumn* things = ColumnOfRepeatedThing(*table, word)) {
      CountColumnValues(road, *things, start, start + word.size());
      return;
    }
    // "How many times", "how many entries" count the rows themselves, however they repeat.
    const bool rows_themselves =
        word == "times" || word == "rows" || word == "records" || word == "entries";
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr && RowsRepeatPerThing(*table)) {
      return;
    }
    // "how many welders" over a table of counts per trade: the rows are tallies.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr &&
        PluralBesideCounts(*table, word)) {
      return;
    }
    // "How many trains" over train_lines names what the lines have, not the lines.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr &&
        NameSaysWhatRowsHave(*table, word)) {
      return;
    }
    // A row is one thing: where the universities are the rows, "how many countries have one
    // university" cannot count the countries as rows too.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr &&
        CountsOtherRowsPerThing(road, Singular(word))) {
      return;
    }
    // "how many managers" over job titles that were not all sampled may name some of the rows
    // by their title: the words are left for the look-up of the values.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr && SortedByUnsampledKind(*table)) {
      return;
    }
    // Where each row is a day of a year, "how many accidents" asks for a figure, not the days.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr && RowsArePeriods(*table) &&
        !PeriodNoun(word)) {
      return;
    }
    // So where each row is a date of a series: "how many deaths in 1855" over deaths by month.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr && RowsAreDates(*table) &&
        !NamesDatedRows(word)) {
      return;
    }
    if (!rows_themselves && SoldThingsNotHeld(road, *table, word)) return;
    // "how many teams" over entrants called "Team Lotus" on several rows each.
    if (const VColumn* doers = rows_themselves || PlacesNamed(*table, word) != nullptr
                                   ? nullptr
                                   : DoersCalledBy(*table, word)) {
      road.Take(start, start + word.size());
      road.out.choices.measures = {
          Measure{.column = doers->name, .agg = "count_distinct", .from = "user"}};
      road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                      "” are the different values of ", doers->name, ", counted"));
      return;
    }
    // "how many contestants" over seasons with a Number of Contestants adds that column up;
    // where a column may count them but cannot be added up, the rows are no answer either.
    if (!rows_themselves && PlacesNamed(*table, word) == nullptr) {
      const CountColumnFound counts = CountColumnOfNoun(*table, word);
      if (counts.unsure) {
        road.count_column_unsure = true;
        return;
      }
      if (counts.column != nullptr) {
        road.Take(start, start + word.size());
        road.out.choices.measures = {
            Measure{.column = counts.column->name, .agg = "sum", .from = "user"}};
        road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                        "” are counted by ", counts.column->name, ", added up"));
        return;
      }
    }
    road.Take(start, start + word.size());
    // "how many states" over a column of state names counts the states, however many rows
    // each has.
    if (const VColumn* places = PlacesNamed(*table, word)) {
      road.out.choices.measures = {
          Measure{.column = places->name, .agg = "count_distinct", .from = "user"}};
      road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                      "” are the different values of ", places->name));
      return;
    }
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                    "” are the rows of ", table->ref, ", counted"));
    if (!rows_themselves && NamedOtherwiseByItsFile(*table, word)) {
      road.out.rows_counted_as = Singular(word);
    }
    return;
  }
}

namespace {

// True when the rows' own noun stands right before the comparison ("players over 30"): what it
// bounds may be a trait of the things (an age) that the table's figure does not hold.
bool BoundsTheRowsNoun(const Road& road, const VTable& table, size_t at) {
  static const RE2 kLastWord(R"(([a-z]+)\s+$)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kLastWord, &word)) {
    return false;
  }
  const std::vector<std::string> words = TableNameWords(table);
  const std::string said(word.data(), word.size());
  return !words.empty() && Singular(said) == Singular(words.back());
}

// "players who won at least $30,000": a verb of getting money right before a bound said in
// dollars on the table's only figure, itself money, says how the money came.
void TakeMoneyVerbBefore(Road& road, const VColumn& figure, const Condition& condition) {
  static const RE2 kVerb(
      R"(\b(won|win|wins|earned|earn|earns|received|receive|receives|got|get|gets|made|make|)"
      R"(makes|collected|took\s+home|take\s+home|takes\s+home)\s+$)");
  static const RE2 kDollars(R"(\$\s*\d)");
  re2::StringPiece verb;
  const std::string_view said =
      std::string_view(road.lowered).substr(condition.start, condition.end - condition.start);
  static const RE2 kMoneyName(R"(\b(?:money|prize|prizes|purse|winnings|earnings)\b)");
  const bool money =
      figure.ColumnFormat().format == "money" || RE2::PartialMatch(Words(figure.name), kMoneyName);
  if (!money || !RE2::PartialMatch(said, kDollars) ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), condition.start), kVerb, &verb)) {
    return;
  }
  road.TakeIfFree(verb);
}

}  // namespace

bool MayBeYear(double value) {
  constexpr double kFirstYear = 1000;
  constexpr double kLastYear = 2999;
  return value == std::floor(value) && value >= kFirstYear && value <= kLastYear;
}

bool NumberEndsCondition(const Road& road, size_t end) {
  static const RE2 kNext(R"(^\s*([a-z]+))");
  const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  if (RE2::PartialMatch(rest, NotOneValueAfter())) return false;
  re2::StringPiece word;
  if (!RE2::PartialMatch(rest, kNext, &word)) return true;
  const size_t start = road.OffsetOf(word);
  return IsStopWord(std::string_view(word.data(), word.size())) ||
         !road.Free(start, start + word.size());
}

namespace {

// True when a word of places stands right before `at` ("position", "the place was").
bool AfterPlaceWord(const Road& road, size_t at) {
  static const RE2 kPlace(
      R"(\b(?:place|placing|position|pos|rank|ranking|finish|finished|seed|standing)\s+)"
      R"((?:(?:was|were|is|are|of)\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kPlace);
}

}  // namespace

void ReadConditionOnOnlyFigure(Road& road, const VTable* table) {
  // A figure named, or one added up or averaged, may be what the bound is on ("months with an
  // average price above 100"), which no filter of the rows says.
  static const RE2 kAddedUp(R"(\b(?:average|avg|mean|median|total|sum|overall|combined)\b)");
  if (table == nullptr || !road.figures.empty() ||
      road.lowered.find_first_of("0123456789") == std::string::npos ||
      RE2::PartialMatch(road.lowered, kAddedUp)) {
    return;
  }
  const VColumn* figure = OnlyMeasuredFigure(*table, nullptr);
  if (figure == nullptr) return;
  static const RE2 kPattern(StrCat(R"(\b)", kComparison, R"(\s+\$?(\d[\d,]*(?:\.\d+)?)\b)"));
  re2::StringPiece rest(road.lowered);
  re2::StringPiece comparison;
  re2::StringPiece number;
  std::optional<Condition> found;
  while (RE2::FindAndConsume(&rest, kPattern, &comparison, &number)) {
    Condition condition{.start = road.OffsetOf(comparison)};
    condition.end = road.OffsetOf(number) + number.size();
    if (!road.Free(condition.start, condition.end)) continue;
    // A bound said of a place ("a position higher than 10") is the place's, not the figure's.
    if (AfterPlaceWord(road, condition.start)) return;
    // Two bounds said without a column may be on different things: neither is read.
    if (found) return;
    condition.op = OperatorOf(std::string_view(comparison.data(), comparison.size()));
    const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
    // "only 3" and "exactly 3" count things more often than they bound a figure.
    if (!value || condition.op == "=" || !NumberEndsCondition(road, condition.end) ||
        BoundsTheRowsNoun(road, *table, condition.start) ||
        (MayBeYear(*value) && (!table->DateColumns().empty() || HasYearNumber(*table))) ||
        !WithinKnownSpread(*figure, *value)) {
      return;
    }
    condition.value = *value;
    condition.negation = NegationBefore(road, condition.start);
    if (condition.negation) condition.op = Opposite(condition.op);
    found = condition;
  }
  if (!found) return;
  road.Take(found->start, found->end);
  if (found->negation) road.Take(found->negation->first, found->negation->second);
  TakeMoneyVerbBefore(road, *figure, *found);
  TakeMeasuringNounBefore(road, *table, found->start);
  road.out.choices.filters.push_back(Filter{.column = figure->name,
                                            .op = found->op,
                                            .values = {JsonNumber(found->value)},
                                            .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(found->start, found->end - found->start),
             "” is a condition on ", figure->name, ", the table's only figure"));
}

namespace {

// The lowered words of a column's name ("Minutes Played" -> minutes, played).
std::vector<std::string> NameWords(const VColumn& column) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : column.chat.empty() ? column.name : column.chat) {
    if (absl::ascii_isalpha(static_cast<unsigned char>(c))) {
      word += absl::ascii_tolower(static_cast<unsigned char>(c));
    } else if (!word.empty()) {
      words.push_back(std::exchange(word, {}));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string_view Singular(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') ? word.substr(0, word.size() - 1) : word;
}

// The one visible number column, no identifier, that `named` holds for; null when none or
// two do (neither is sure then).
template <class Named>
const VColumn* OnlyFigure(const VTable& table, const Named& named) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id" || !named(column)) {
      return false;
    }
    return true;
  });
}

}  // namespace

// Takes the words from `start` to `end` (and a negation before them, which turns the bound round)
// as the bound `op` `value` on `figure`.
void TakeBound(Road& road, const VColumn& figure, std::string op, double value, size_t start,
               size_t end) {
  const std::string_view said = std::string_view(road.lowered).substr(start, end - start);
  const std::optional<double> scaled = BoundInColumnScale(said, value, figure);
  if (!scaled) return;
  value = *scaled;
  if (ScaleUnsaidByName(said, figure)) {
    road.out.scaled_bounds.push_back(
        ScaledBound{.column = figure.name, .value = value, .scale = SaidScale(said)});
  }
  const std::optional<std::pair<size_t, size_t>> negation = NegationBefore(road, start);
  if (negation) {
    op = Opposite(op);
    road.Take(negation->first, negation->second);
  }
  road.Take(start, end);
  road.out.choices.filters.push_back(
      Filter{.column = figure.name, .op = op, .values = {JsonNumber(value)}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", figure.name));
}

namespace {

// Whether the column is the figure that `verb` and `noun` name together: its name is the noun
// and the verb ("played 2000 minutes" over "Minutes Played"), or the verb is "attended" (or
// "hold", "seat") and the noun counts people while the name says only "attendance" (or
// "capacity").
bool NamedByVerbAndNoun(const VColumn& column, std::string_view verb, std::string_view noun) {
  const std::vector<std::string> words = NameWords(column);
  static constexpr std::array<std::string_view, 4> kPeople = {"people", "fans", "spectators",
                                                              "visitors"};
  if (verb == "attended") {
    return words.size() == 1 && words[0] == "attendance" &&
           std::ranges::find(kPeople, noun) != kPeople.end();
  }
  // What a place can hold is its capacity: "stadiums that hold more than 10,000 people". Only
  // the present says so; "held" may be the crowd of one day.
  static constexpr std::array<std::string_view, 6> kHold = {"hold",  "holds",       "seat",
                                                            "seats", "accommodate", "accommodates"};
  if (std::ranges::find(kHold, verb) != kHold.end()) {
    return words.size() == 1 && words[0] == "capacity" &&
           std::ranges::find(kPeople, noun) != kPeople.end();
  }
  if (words.size() != 2 || !verb.ends_with("ed")) return false;
  const auto is_noun = [&](const std::string& word) { return Singular(word) == Singular(noun); };
  return (words[1] == verb && is_noun(words[0])) || (words[0] == verb && is_noun(words[1]));
}

}  // namespace

// The figure a bound said after `verb` is on: what one earns is the table's one pay column, and
// a verb of a measure ("weigh", "scored", "costs") names the one figure of that measure.
const VColumn* FigureOfBoundVerb(const VTable& table, std::string_view verb) {
  static constexpr std::string_view kEarn[] = {"earn", "earns", "earned", "earning"};
  if (std::find(std::begin(kEarn), std::end(kEarn), verb) != std::end(kEarn)) {
    if (const VColumn* pay = PayColumn(table); pay != nullptr) return pay;
  }
  const VerbMeasure* measure = VerbMeasureOf(verb);
  if (measure == nullptr) return nullptr;
  const std::vector<const VColumn*> figures = FiguresOfVerb(table, *measure);
  return figures.size() == 1 ? figures.front() : nullptr;
}

// True when a word other than a stop word follows the number ending at `end` ("scored only 20
// points"): it names what the number counts, which the readings of a verb and its noun take.
bool NounAfterNumber(const Road& road, size_t end) {
  static const RE2 kNext(R"(^\s*([a-z]+))");
  re2::StringPiece word;
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data() + end, road.lowered.size() - end),
                           kNext, &word) &&
         !IsStopWord(std::string_view(word.data(), word.size()));
}

// "employees who earn 150,000 or more", "staff that earn over 90k", "players who scored more
// than 20": a bound said after a verb is one on the figure the verb names. Only a bound: "who
// earns the most" may rank totals or averages, which the verb does not say.
bool ReadEarnedBound(Road& road, const VTable& table) {
  static const RE2 kEarned(StrCat(
      R"(\b([a-z]+)\s+(?:)", kComparison, R"(\s+)?)", kNumber,
      R"(\b(\s+(?:or|and)\s+(?:more|higher|greater|above|over|up|less|lower|fewer|below|under))?)"));
  re2::StringPiece rest(road.lowered), verb, comparison, number, tail;
  while (RE2::FindAndConsume(&rest, kEarned, &verb, &comparison, &number, &tail)) {
    if (comparison.empty() == tail.empty()) continue;
    const VColumn* pay = FigureOfBoundVerb(table, std::string_view(verb.data(), verb.size()));
    const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
    const size_t start = road.OffsetOf(verb);
    const size_t number_end = road.OffsetOf(number) + number.size();
    const size_t end = tail.empty() ? number_end : road.OffsetOf(tail) + tail.size();
    if (pay == nullptr || pay->hidden || !value || !road.Free(start, end) ||
        PercentAfter(road, number_end) || NounAfterNumber(road, end)) {
      continue;
    }
    std::string op;
    if (!comparison.empty()) {
      op = OperatorOf(std::string_view(comparison.data(), comparison.size()));
    } else {
      const std::string_view said(tail.data(), tail.size());
      const bool more =
          std::any_of(std::begin(kMoreWords), std::end(kMoreWords),
                      [&](std::string_view word) { return said.ends_with(StrCat(" ", word)); });
      op = more ? ">=" : "<=";
    }
    TakeBound(road, *pay, std::move(op), *value, start, end);
    return true;
  }
  return false;
}

// "flights more than 30 minutes late", "trains over 2 hours behind": the adjective of a delay
// after a bound and its unit of time bounds the one delay column, as "delayed by" does.
bool ReadLateBound(Road& road, const VTable& table) {
  static const RE2 kLate(StrCat(kComparison, R"(\s+)", kNumber,
                                R"(\s+([a-z]+)\s+(late|behind(?:\s+schedule)?|overdue)\b)"));
  re2::StringPiece comparison, number, unit, late;
  if (!RE2::PartialMatch(road.lowered, kLate, &comparison, &number, &unit, &late)) return false;
  const size_t start = road.OffsetOf(comparison);
  const size_t end = road.OffsetOf(late) + late.size();
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  const VColumn* delay =
      FigureOfItsVerb(table, "delayed", std::string_view(unit.data(), unit.size()));
  if (!value || delay == nullptr || !road.Free(start, end)) return false;
  TakeBound(road, *delay, OperatorOf(std::string_view(comparison.data(), comparison.size())),
            *value, start, end);
  return true;
}

void ReadConditionOnVerbFigure(Road& road, const VTable* table) {
  if (table == nullptr || ReadEarnedBound(road, *table) || ReadLateBound(road, *table)) return;
  static const RE2 kPattern(
      StrCat(R"(\b([a-z]+)\s+(?:by\s+)?)", kComparison, R"(\s+)", kNumber, R"(\s+([a-z]+)\b)"));
  re2::StringPiece verb;
  re2::StringPiece comparison;
  re2::StringPiece number;
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kPattern, &verb, &comparison, &number, &noun)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = road.OffsetOf(noun) + noun.size();
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  if (!value || !road.Free(start, end)) return;
  const std::string_view verb_said(verb.data(), verb.size());
  const std::string_view noun_said(noun.data(), noun.size());
  const VColumn* figure = OnlyFigure(*table, [&](const VColumn& column) {
    return NamedByVerbAndNoun(column, verb_said, noun_said);
  });
  // "flights delayed by more than 60 minutes": the verb of a one-word figure, its unit after.
  if (figure == nullptr) figure = FigureOfItsVerb(*table, verb_said, noun_said);
  if (figure == nullptr) return;
  TakeBound(road, *figure, OperatorOf(std::string_view(comparison.data(), comparison.size())),
            *value, start, end);
}

namespace {

// The short names a unit said after a number goes by in a column's name ("feet" as ft).
std::vector<std::string_view> UnitNames(std::string_view unit) {
  if (unit == "ft" || unit == "feet") return {"ft", "feet"};
  if (unit == "m") return {"m", "metres", "meters"};
  if (unit == "km") return {"km"};
  if (unit == "mi" || unit == "miles") return {"mi", "miles"};
  if (unit == "kg") return {"kg"};
  if (unit == "lbs" || unit == "lb") return {"lb", "lbs"};
  if (unit == "cm") return {"cm"};
  return {};
}

bool IsUnitName(std::string_view word) {
  static const RE2 kUnit(StrCat("^", kUnitOfMeasure, "$"));
  return RE2::FullMatch(word, kUnit) || word == "metres" || word == "meters" || word == "lb";
}

// Whether the column measures `figure` (empty: any figure) in the unit said (none said: any
// unit). The first unit its name gives is the one its figures are in ("Height ft (m)" holds
// feet); a name with none goes by the unit word its text cells carry ("3,465 ft").
bool MeasuresIn(const VColumn& column, std::string_view figure, std::string_view unit) {
  const std::vector<std::string> words = NameWords(column);
  if (!figure.empty() && std::ranges::find(words, figure) == words.end()) return false;
  if (unit.empty()) return !figure.empty();
  const auto first_unit = std::ranges::find_if(words, IsUnitName);
  std::string kept;
  if (first_unit != words.end()) {
    kept = *first_unit;
  } else if (column.text_number) {
    kept = absl::AsciiStrToLower(*column.text_number);
  }
  const std::vector<std::string_view> names = UnitNames(unit);
  return !kept.empty() && std::ranges::find(names, kept) != names.end();
}

// True when neither the column's name nor its cells say what unit its figures are in.
bool StatesNoUnit(const VColumn& column) {
  const std::vector<std::string> words = NameWords(column);
  return std::ranges::none_of(words, IsUnitName) && NameUnits(column.words).empty() &&
         !column.text_number;
}

// "finalists who are 23 years old", "members over 30 years old": an age said in years is a
// bound on the table's one age column, an exact one when no comparison stands before it.
void ReadYearsOldBound(Road& road, const VTable& table) {
  static const RE2 kPattern(
      StrCat(R"(\b(?:)", kComparison, R"(\s+)?)", kNumber, R"(\s+years?\s+(old)\b)"));
  re2::StringPiece comparison, number, old;
  if (!RE2::PartialMatch(road.lowered, kPattern, &comparison, &number, &old)) return;
  constexpr double kOldestAge = 150;
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  const size_t start = road.OffsetOf(comparison.empty() ? number : comparison);
  const size_t end = road.OffsetOf(old) + old.size();
  if (!value || *value > kOldestAge || !road.Free(start, end)) return;
  const VColumn* age =
      OnlyFigure(table, [](const VColumn& column) { return MeasuresIn(column, "age", ""); });
  if (age == nullptr) return;
  const std::string op =
      comparison.empty() ? "=" : OperatorOf(std::string_view(comparison.data(), comparison.size()));
  TakeBound(road, *age, op, *value, start, end);
}

// A density said as people over an area ("1,000 people per square km", "400 inhabitants/km2");
// groups 1 and 2 hold the area's unit, said after "square" or before "²". Part of a pattern.
constexpr std::string_view kDensityUnit =
    R"((?:(?:people|persons|inhabitants|residents)\s*)?(?:per|/|a)\s*)"
    R"((?:(?:square|sq\.?)\s*(km|kilomet(?:er|re)s?|miles?|mi)|(km|mi)\s*(?:²|2)))";

// "km" or "mi" for the area unit said, or the column's name carries; empty when none is.
std::string AreaUnit(std::string_view said) {
  if (said.starts_with("k")) return "km";
  if (said.starts_with("mi")) return "mi";
  return "";
}

// The area unit ("km" or "mi") a column's name gives; empty when it gives none.
std::string AreaUnitInName(const VColumn& column) {
  for (const std::string& word : NameWords(column)) {
    if (word == "km" || word.starts_with("kilomet")) return "km";
    if (word == "mi" || word.starts_with("mile")) return "mi";
  }
  return "";
}

// True when a column's name holds `word` among its words.
bool NameHolds(const VColumn& column, std::string_view word) {
  const std::vector<std::string> words = NameWords(column);
  return std::ranges::find(words, word) != words.end();
}

// The one density column that keeps its figures in `unit` as far as the table tells: its name
// gives no other area unit, nor, when it gives none, do the table's area columns. Null when
// none or two are.
const VColumn* DensityIn(const VTable& table, std::string_view unit) {
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !NameHolds(column, "area")) continue;
    const std::string area = AreaUnitInName(column);
    if (!area.empty() && area != unit) return nullptr;
  }
  return OnlyFigure(table, [unit](const VColumn& column) {
    const std::string own = AreaUnitInName(column);
    return NameHolds(column, "density") && (own.empty() || own == unit);
  });
}

}  // namespace

void ReadComparativeBound(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadYearsOldBound(road, *table);
  static const RE2 kPattern(StrCat(R"(\b([a-z]+)\s+than\s+)", kNumber, R"((?:\s*([a-z]+|%))?\b)"));
  re2::StringPiece word;
  re2::StringPiece number;
  re2::StringPiece unit;
  if (!RE2::PartialMatch(road.lowered, kPattern, &word, &number, &unit)) return;
  const MeasureComparative* comparative =
      MeasureComparativeOf(std::string_view(word.data(), word.size()));
  if (comparative == nullptr) return;
  // A word after the number that is no unit names what the number counts, not its unit.
  static const RE2 kUnit(StrCat("^", kUnitOfMeasure, "$"));
  std::string_view unit_said =
      unit.data() == nullptr ? std::string_view() : std::string_view(unit.data(), unit.size());
  if (!unit_said.empty() && !RE2::FullMatch(unit_said, kUnit) && UnitSaid(unit_said).empty()) {
    unit_said = {};
  }
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  const size_t start = road.OffsetOf(word);
  const size_t end =
      unit_said.empty() ? road.OffsetOf(number) + number.size() : road.OffsetOf(unit) + unit.size();
  if (!value || !road.Free(start, end)) return;
  const bool names_figure = !comparative->figures.front().empty();
  // The unit said under its one spelling ("grams" g); a short one no spelling takes ("g") as
  // said.
  std::string_view unit_one = UnitSaid(unit_said);
  if (unit_one.empty()) unit_one = unit_said;
  // Of several figures the comparative may name, only one may be measured so. A figure the
  // comparative names takes the unit its column says, or where it says none a unit of the
  // figure's kind ("taller than 80 feet" of a plain Height); a unit said that no column gives is
  // left unread, since the figures may be in another one.
  const VColumn* figure = OnlyFigure(*table, [&](const VColumn& column) {
    return std::ranges::any_of(comparative->figures, [&](std::string_view named) {
      if (named.empty() && names_figure) return false;
      if (MeasuresIn(column, named, unit_said)) return true;
      return names_figure && !unit_said.empty() && MeasuresIn(column, named, "") &&
             (StatesNoUnit(column) || !UnitsOfColumn(column).empty()) &&
             UnitFitsColumn(column, unit_one, *comparative, *value);
    });
  });
  if (figure == nullptr) return;
  TakeBound(road, *figure, comparative->more ? ">" : "<", *value, start, end);
}

bool ValueSaidAtColumn(const Road& road, size_t value_end, const Hit& column_hit) {
  const size_t column_start = column_hit.a;
  // Only the column's whole name says so: "signing" of "Status at signing" may be another's.
  if (value_end >= column_start || column_hit.term->col == nullptr ||
      Words(column_hit.term->col->name) !=
          std::string_view(road.lowered).substr(column_start, column_hit.b - column_start)) {
    return false;
  }
  static const RE2 kLink(R"(^\s+(?:at|in|as)\s+(?:the\s+|its\s+|their\s+)?$)");
  return RE2::FullMatch(std::string_view(road.lowered).substr(value_end, column_start - value_end),
                        kLink);
}

namespace {

// True when the bytes from `start` to `end` are free but for those of the hits said inside them.
bool FreeButHits(const Road& road, size_t start, size_t end, const std::vector<Hit>& measures,
                 const std::vector<Hit>& columns) {
  for (size_t at = start; at < end; ++at) {
    const auto holds = [&](const Hit& hit) {
      return hit.a >= start && hit.b <= end && at >= hit.a && at < hit.b;
    };
    if (!road.Free(at, at + 1) && std::ranges::none_of(measures, holds) &&
        std::ranges::none_of(columns, holds)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void ReadDensityBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns) {
  if (table == nullptr) return;
  static const RE2 kBound(StrCat(R"(\b)", kComparison, R"(\s+)", kNumber, R"(\s*)", kDensityUnit));
  re2::StringPiece rest(road.lowered), comparison, number, square, squared;
  while (RE2::FindAndConsume(&rest, kBound, &comparison, &number, &square, &squared)) {
    const size_t start = road.OffsetOf(comparison);
    const size_t end = static_cast<size_t>(rest.data() - road.lowered.data());
    const std::string unit =
        AreaUnit(square.empty() ? std::string_view(squared.data(), squared.size())
                                : std::string_view(square.data(), square.size()));
    const VColumn* density = DensityIn(*table, unit);
    const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
    if (density == nullptr || !value || !FreeButHits(road, start, end, measures, columns) ||
        PercentAfter(road, road.OffsetOf(number) + number.size())) {
      continue;
    }
    // "a population density under 400 inhabitants/km2": the density named right before the
    // bound is part of it; a noun of people inside the bound names no column.
    static const RE2 kNamedBefore(
        R"(\b((?:(?:population|people)\s+)?density(?:\s+(?:of|is|was|at))*\s+)$)");
    re2::StringPiece named;
    size_t from = start;
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNamedBefore, &named) &&
        FreeButHits(road, road.OffsetOf(named), start, measures, columns)) {
      from = road.OffsetOf(named);
    }
    const auto inside = [&](const Hit& hit) { return hit.a >= from && hit.b <= end; };
    std::erase_if(measures, inside);
    std::erase_if(columns, inside);
    road.Take(from, start);
    TakeBound(road, *density, OperatorOf(std::string_view(comparison.data(), comparison.size())),
              *value, start, end);
    return;
  }
}

bool YearOfRowsSaid(const VTable& table, std::string_view number) {
  static const RE2 kYearSaid(R"(^[12]\d{3}$)");
  static const RE2 kYearName(R"(\b(?:year|years|season|seasons)\b)");
  return RE2::FullMatch(number, kYearSaid) &&
         std::ranges::any_of(table.Columns(), [](const VColumn& column) {
           return column.kind == "date" || RE2::PartialMatch(Words(column.name), kYearName);
         });
}

// "stadiums with a higher capacity than 7000": the comparative stands before the figure it
// bounds and "than" after it. Only a number column read there by its whole name is bounded, and
// its reading as a measure goes: the figure picks the rows, it is not asked for. A place is left
// alone, since a higher place is a smaller number.
void ReadComparativeAroundFigure(Road& road, const VTable* table, std::vector<Hit>& measures,
                                 std::vector<Hit>& columns) {
  if (table == nullptr) return;
  static const RE2 kPattern(StrCat(
      R"(\b(higher|greater|larger|bigger|more|lower|smaller|fewer|less)\s+([a-z][a-z ]*?)\s+than\s+)",
      kNumber, R"((?:\s*()", kUnitOfMeasure, R"())?\b)"));
  re2::StringPiece word, figure_words, number, unit;
  if (!RE2::PartialMatch(road.lowered, kPattern, &word, &figure_words, &number, &unit)) return;
  const size_t start = road.OffsetOf(word);
  const size_t figure_at = road.OffsetOf(figure_words);
  const size_t figure_end = figure_at + figure_words.size();
  const size_t end = unit.data() == nullptr ? road.OffsetOf(number) + number.size()
                                            : road.OffsetOf(unit) + unit.size();
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  if (!value || !road.Free(start, figure_at) || !road.Free(figure_end, end)) return;
  if (unit.data() != nullptr && UnitNames(std::string_view(unit.data(), unit.size())).empty()) {
    return;
  }
  // "a bigger attendance than 2010" over seasons sets the rows against the row of that year.
  if (YearOfRowsSaid(*table, std::string_view(number.data(), number.size()))) return;
  const auto names_figure = [&](const Hit& hit) {
    return hit.a == figure_at && hit.b == figure_end && hit.term->col != nullptr;
  };
  const VColumn* figure = nullptr;
  for (const std::vector<Hit>* hits : {&measures, &columns}) {
    for (const Hit& hit : *hits) {
      if (!names_figure(hit)) continue;
      if (figure != nullptr && figure != hit.term->col) return;
      figure = hit.term->col;
    }
  }
  if (figure == nullptr || figure->kind != "number" || figure->hidden || figure->role == "id" ||
      NamedForPlaces(figure->name)) {
    return;
  }
  const auto inside = [&](const Hit& hit) { return hit.a >= figure_at && hit.b <= figure_end; };
  std::erase_if(measures, inside);
  std::erase_if(columns, inside);
  const std::string_view said(word.data(), word.size());
  const bool more = said == "higher" || said == "greater" || said == "larger" || said == "bigger" ||
                    said == "more";
  TakeBound(road, *figure, more ? ">" : "<", *value, start, end);
}

}  // namespace ks::answer::internal
