// Conditions set against the figure of one named row: "how many canals are longer than the
// Monkland Canal", "which country won more medals than Norway", "which years held higher
// positions than 2009", "which championship had the same outcome as the Qatar Total Open". The
// reader has no rows, so the condition holds a reference to the named row (RowReference) that the
// answer engine replaces with that row's figure before anything runs.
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

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/question_compare.h"
#include "answer/reader_comparatives.h"
#include "answer/reader_phrasing.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A word that sets rows against the named one, and the figures it may name by itself
// ("longer" the length, "taller" the height or, of a peak, the elevation); `more` says the rows
// asked for have the larger figure. A word of speed (`of_speed`) asks for the smaller figure of
// a column of times: a faster runner took less time.
struct Comparative {
  std::string_view word;
  bool more = true;
  std::array<std::string_view, 3> figures;
  bool of_speed = false;
};

constexpr std::array<Comparative, 22> kComparatives = {{
    {"more", true, {}},
    {"greater", true, {}},
    {"higher", true, {}},
    {"larger", true, {}},
    {"bigger", true, {}},
    {"less", false, {}},
    {"fewer", false, {}},
    {"lower", false, {}},
    {"smaller", false, {}},
    {"longer", true, {"length", "long"}},
    {"shorter", false, {"length", "height"}},
    {"taller", true, {"height", "tall", "elevation"}},
    {"older", true, {"age", ""}},
    {"younger", false, {"age", ""}},
    {"heavier", true, {"weight", ""}},
    {"lighter", false, {"weight", ""}},
    {"deeper", true, {"depth", "deep"}},
    {"shallower", false, {"depth", "deep"}},
    {"better", true, {}},
    {"faster", true, {"speed", ""}, true},
    {"quicker", true, {"speed", ""}, true},
    {"slower", false, {"speed", ""}, true},
}};

// The most words a comparative may stand before "than" ("more gold medals than").
constexpr int kMaxWordsToThan = 4;

// How the condition is set against the named row.
struct Said {
  bool same = false;    // "the same X as": an equality that leaves the row out
  bool placed = false;  // "finished before X": a finishing verb and a word of standing
  const Comparative* comparative = nullptr;
  size_t word_start = 0;  // the comparative, or "same"
  size_t word_end = 0;
  size_t link_start = 0;  // "than" or "as"
  size_t link_end = 0;
  size_t value_at = 0;  // where the named row's value must be written
  // "X is in the same class as which other school": the value stands first, and the words from
  // `asked_at` on only ask for the rows; 0 when the value ends the question.
  size_t asked_at = 0;
};

// The last whole words before `at`, nearest first, with their bytes.
std::vector<std::pair<size_t, size_t>> WordsBefore(std::string_view text, size_t at, int most) {
  std::vector<std::pair<size_t, size_t>> words;
  size_t end = at;
  while (end > 0 && static_cast<int>(words.size()) < most) {
    while (end > 0 && !absl::ascii_isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
    size_t start = end;
    while (start > 0 && absl::ascii_isalpha(static_cast<unsigned char>(text[start - 1]))) --start;
    if (start == end) break;
    words.emplace_back(start, end);
    end = start;
  }
  return words;
}

// "<comparative> [up to four words] than [the]", with "than" said once; nullopt otherwise.
std::optional<Said> ThanSaid(const Road& road) {
  static const RE2 kThan(R"((\bthan\s+(?:that\s+of\s+)?(?:the\s+)?))");
  re2::StringPiece rest(road.lowered), link;
  std::optional<Said> found;
  // "Other than" and "rather than" leave a value out or set one aside: no comparison.
  static const RE2 kOther(R"(\b(?:other|rather)\s+$)");
  while (RE2::FindAndConsume(&rest, kThan, &link)) {
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), road.OffsetOf(link)), kOther)) {
      continue;
    }
    if (found) return std::nullopt;
    found = Said{.link_start = road.OffsetOf(link), .value_at = road.OffsetOf(link) + link.size()};
    found->link_end = found->link_start + 4;
  }
  if (!found) return std::nullopt;
  const std::string_view lowered(road.lowered);
  for (const auto& [start, end] : WordsBefore(lowered, found->link_start, kMaxWordsToThan + 1)) {
    const std::string_view word = lowered.substr(start, end - start);
    const auto known = std::find_if(kComparatives.begin(), kComparatives.end(),
                                    [&](const Comparative& c) { return c.word == word; });
    if (known == kComparatives.end()) continue;
    found->comparative = &*known;
    found->word_start = start;
    found->word_end = end;
    return found;
  }
  return std::nullopt;
}

// "the same [words] as [the]" said once; nullopt otherwise.
std::optional<Said> SameSaid(const Road& road) {
  static const RE2 kSame(R"(\bthe\s+(same)\b.*?\s(as)\s+(?:the\s+)?)");
  static const RE2 kOnce(R"(\bsame\b)");
  re2::StringPiece count_rest(road.lowered);
  int sames = 0;
  while (RE2::FindAndConsume(&count_rest, kOnce)) ++sames;
  if (sames != 1) return std::nullopt;
  std::array<re2::StringPiece, 3> groups;
  const re2::StringPiece text(road.lowered);
  if (!kSame.Match(text, 0, text.size(), RE2::UNANCHORED, groups.data(), 3)) return std::nullopt;
  Said out{.same = true};
  out.word_start = road.OffsetOf(groups[1]);
  out.word_end = out.word_start + groups[1].size();
  out.link_start = road.OffsetOf(groups[2]);
  out.link_end = out.link_start + groups[2].size();
  out.value_at = road.OffsetOf(groups[0]) + groups[0].size();
  return out;
}

// "[the] X has|is [in] the same [words] as which|what|whom [other] ..." (or "X received the
// same"): the named row first and the rows asked for after "as"; nullopt otherwise.
std::optional<Said> SameAsWhichSaid(const Road& road) {
  static const RE2 kSameAsWhich(
      R"(^\s*(?:the\s+)?()[^?]*?\s(?:has|had|have|is|was|were|are|)"
      R"(averaged|received|earned|scored|recorded|achieved|reached|shared|played|plays|got|holds|held)"
      R"()\s+(?:(?:in|from|at|on|of)\s+)?the\s+(same)\b.*?\s(as)\s+()(?:which|what|whom|who)\b)");
  std::optional<Said> out = SameSaid(road);
  if (!out) return std::nullopt;
  std::array<re2::StringPiece, 5> groups;
  const re2::StringPiece text(road.lowered);
  if (!kSameAsWhich.Match(text, 0, text.size(), RE2::ANCHOR_START, groups.data(), 5)) {
    return std::nullopt;
  }
  out->value_at = road.OffsetOf(groups[1]);
  out->asked_at = road.OffsetOf(groups[4]);
  return out;
}

// True when a negation stands in the few words before `at` ("not more than"): the rows it
// asks for are not the ones the comparison keeps.
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bno|\bnever|n't)\s+(?:[a-z]+\s+){0,2}$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// "<finishing verb> ... before|after|ahead of|behind|above|below [the]" said once over a table with
// one place column, counted ("how many drivers finished before Siffert"); nullopt otherwise. A
// question asking for the rows themselves may ask for the one right before: the file's order
// answers that.
std::optional<Said> PlacedSaid(const Road& road, const VTable& table) {
  static const RE2 kStanding(R"((\b(?:before|after|ahead\s+of|behind|above|below)\s+(?:the\s+)?))");
  static const RE2 kNext(R"(\b(right|directly|immediately|just)\s+$)");
  const std::optional<std::pair<size_t, size_t>> verb = PlaceVerb(road);
  if (!verb || PlaceColumn(table) == nullptr) return std::nullopt;
  re2::StringPiece rest(road.lowered), link;
  std::optional<Said> found;
  while (RE2::FindAndConsume(&rest, kStanding, &link)) {
    if (found) return std::nullopt;
    const size_t start = road.OffsetOf(link);
    if (start < verb->second ||
        RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNext)) {
      return std::nullopt;
    }
    found = Said{.placed = true, .link_start = start, .value_at = start + link.size()};
    found->word_start = found->link_start;
    found->word_end = found->link_end = start + link.size();
  }
  return found;
}

// True when the places of `place` begin past the first and some of its cells are blank: the top
// finishers are the blank rows (results whose medals were shown as pictures), which a count of
// the places below a named one would leave out.
bool TopPlacesBlank(const VTable& table, const VColumn& place) {
  return place.filled >= 0 && place.filled < table.rows && place.least && *place.least > 1;
}

// The value of a filter as it may be written in the question, lower case; "" for neither a text
// nor a whole number.
std::string WrittenForm(const nlohmann::json& value) {
  if (value.is_string()) return AsciiLower(value.get<std::string>());
  if (value.is_number()) {
    const double number = value.get<double>();
    if (number == std::trunc(number) && std::fabs(number) < 1e9) {
      return std::to_string(static_cast<int64_t>(number));
    }
  }
  return "";
}

// The words that may end the question after the named row's value: a possessive, a closing
// verb, punctuation.
bool EndsQuestion(const Road& road, size_t at) {
  static const RE2 kTail(
      R"(^(?:'s|’s)?\s*(?:(?:did|does|do|had|has|have|is|was|were|are)\s*)?[?.!]*\s*$)");
  return RE2::FullMatch(re2::StringPiece(road.lowered).substr(at), kTail);
}

// True when only "has|is [in] the", or a verb of having ("received the"), stands in [at, end): the
// named value is the sentence's subject.
bool VerbToSameFollows(const Road& road, size_t at, size_t end) {
  static const RE2 kVerb(
      R"(^\s+(?:has|had|have|is|was|were|are|)"
      R"(averaged|received|earned|scored|recorded|achieved|reached|shared|played|plays|got|holds|held)"
      R"()\s+(?:(?:in|from|at|on|of)\s+)?the\s+$)");
  return at < end && RE2::FullMatch(re2::StringPiece(road.lowered.data() + at, end - at), kVerb);
}

// The row the condition is set against: the column that names it and its value there.
struct NamedValue {
  const VColumn* names = nullptr;
  nlohmann::json value;
  Filter* filter = nullptr;  // the reading's filter on the value, to be replaced; may be null
  size_t end = 0;            // the end of the value's words
};

// The head of a cell before a bracketed aside ("cuba" of "cuba (cub)"); "" when it has none.
std::string HeadBeforeBrackets(std::string_view cell) {
  static const RE2 kAside(R"(^(.*?\S)\s*\([^()]*\)$)");
  std::string head;
  if (!RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kAside, &head)) return "";
  return head;
}

// The forms a cell may be typed in, lower case, the stored one first: without its accents
// ("hernandez" of "Hernández"), and without a bracketed aside ("Cuba" of "Cuba (CUB)") where
// the column's sampled cells, all of them, hold no other cell of that head.
std::vector<std::string> TypedForms(const std::string& written, const VColumn* column) {
  std::vector<std::string> forms = {written};
  if (MayHoldAccents(written)) forms.push_back(FoldedLower(written));
  const std::string head = HeadBeforeBrackets(written);
  if (head.empty() || column == nullptr || column->looked_up || column->distinct < 0 ||
      static_cast<int64_t>(column->samples.size()) < column->distinct) {
    return forms;
  }
  const int sharing =
      std::count_if(column->samples.begin(), column->samples.end(), [&](const std::string& sample) {
        const std::string other = HeadBeforeBrackets(AsciiLower(sample));
        return other == head || AsciiLower(sample) == head;
      });
  if (sharing != 1) return forms;
  forms.push_back(head);
  if (MayHoldAccents(head)) forms.push_back(FoldedLower(head));
  return forms;
}

// The bytes from `at` that say `cell` by a run of its own whole words ("blackhawks" of "Chicago
// Blackhawks"), each letter of them read already and their end passing `ends`; 0 when none. The
// reading that took the words chose the cell for them, so only the words' place is checked here.
template <class Ends>
size_t WordsOfCellTyped(const Road& road, size_t at, const std::string& cell, const Ends& ends) {
  std::string lowered_cell = StrCat(" ", FoldedLower(cell), " ");
  // A cell may break its words over lines ("Liberal\n(Tucumán Province)").
  std::replace_if(
      lowered_cell.begin(), lowered_cell.end(),
      [](char c) { return absl::ascii_isspace(static_cast<unsigned char>(c)); }, ' ');
  constexpr size_t kShortestWords = 3;
  size_t end = at;
  while (end < road.lowered.size()) {
    // The next word's end: letters and digits, with the marks that join them inside a name.
    while (end < road.lowered.size() && road.lowered[end] == ' ') ++end;
    const size_t word_start = end;
    while (end < road.lowered.size() &&
           (absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[end])) ||
            road.lowered[end] == '-' || road.lowered[end] == '.' || road.lowered[end] == '\'')) {
      ++end;
    }
    if (end == word_start) return 0;
    const std::string typed = road.lowered.substr(at, end - at);
    if (!Contains(lowered_cell, StrCat(" ", typed, " "))) return 0;
    for (size_t byte = at; byte < end; ++byte) {
      if (road.lowered[byte] != ' ' && road.Free(byte, byte + 1)) return 0;
    }
    if (end - at >= kShortestWords && ends(end)) return end - at;
  }
  return 0;
}

// The one "=" filter of the reading whose value is written right at `at` and ends the question.
// Its column names the row when it is a text column holding the value as a whole cell alone
// among the table's columns.
std::optional<NamedValue> NamedByFilter(Road& road, const VTable& table, size_t at,
                                        size_t must_end_before = 0) {
  std::optional<NamedValue> found;
  for (Filter& filter : road.out.choices.filters) {
    if (filter.op != "=" || filter.from != "user" || filter.values.size() != 1) continue;
    const std::string written = WrittenForm(filter.values.front());
    if (written.empty()) continue;
    const VColumn* column = table.Column(filter.column);
    size_t typed = 0;
    for (const std::string& form : TypedForms(written, column)) {
      const bool ends = must_end_before == 0
                            ? EndsQuestion(road, at + form.size())
                            : VerbToSameFollows(road, at + form.size(), must_end_before);
      if (road.lowered.compare(at, form.size(), form) == 0 && ends) {
        typed = form.size();
        break;
      }
    }
    // Typed as some of its words ("the blackhawks" of Chicago Blackhawks), it is taken only as
    // a whole cell of its column, checked below.
    if (typed == 0) {
      typed = WordsOfCellTyped(road, at, written, [&](size_t end) {
        return must_end_before == 0 ? EndsQuestion(road, end)
                                    : VerbToSameFollows(road, end, must_end_before);
      });
    }
    if (typed == 0) continue;
    if (found) return std::nullopt;
    found = NamedValue{.value = filter.values.front(), .filter = &filter, .end = at + typed};
    if (column == nullptr || column->personal || column->hidden) return std::nullopt;
    const nlohmann::json& value = filter.values.front();
    const bool whole_cell = column->kind == "text" && value.is_string() &&
                            ColumnsHolding(table, value.get<std::string>()) == 1;
    const bool year = YearNumber(*column) && value.is_number();
    if (!whole_cell && !year) return std::nullopt;
    found->names = column;
  }
  return found;
}

// A year written at `at` that ends the question, over a table with one year-number column
// ("which years held higher positions than 2009"): the row of that year.
std::optional<NamedValue> NamedByYear(const Road& road, const VTable& table, size_t at) {
  static const RE2 kYear(R"(^(\d{4})\b)");
  constexpr int kFirstYear = 1800;
  constexpr int kLastYear = 2100;
  re2::StringPiece digits;
  int year = 0;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(at), kYear, &digits) ||
      !absl::SimpleAtoi(std::string(digits.data(), digits.size()), &year) || year < kFirstYear ||
      year > kLastYear || !road.Free(at, at + digits.size()) ||
      !EndsQuestion(road, at + digits.size())) {
    return std::nullopt;
  }
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!YearNumber(column)) continue;
    if (found != nullptr) return std::nullopt;
    found = &column;
  }
  if (found == nullptr) return std::nullopt;
  return NamedValue{.names = found, .value = year, .end = at + digits.size()};
}

// The one column named in [start, end) as a figure or a grouping, the names column aside; null
// when none or several.
const VColumn* ColumnNamedIn(const Road& road, const VTable& table, size_t start, size_t end,
                             const VColumn& names) {
  std::vector<std::string> columns;
  const auto add = [&](const std::string& name, size_t at) {
    if (at < start || at >= end || EqualFold(name, names.name)) return;
    if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
  };
  for (const Road::Figure& figure : road.figures) add(figure.column, figure.start);
  for (const auto& [column, at] : road.out.group_at) add(column, at);
  for (const auto& [column, at] : road.measure_at) add(column, at);
  return columns.size() == 1 ? table.Column(columns.front()) : nullptr;
}

// "The same year as X" names no column: the table's column of years, or of several the one the
// reading already holds ("appointed the same year" of Year appointed). Null when not one.
const VColumn* YearSaidBetween(const Road& road, const VTable& table, const Said& said) {
  static const RE2 kYear(R"(^\s*years?\s*$)");
  const std::string_view between =
      std::string_view(road.lowered).substr(said.word_end, said.link_start - said.word_end);
  if (!RE2::FullMatch(re2::StringPiece(between.data(), between.size()), kYear)) return nullptr;
  std::vector<const VColumn*> years;
  std::vector<const VColumn*> read;
  const Choices& choices = road.out.choices;
  for (const VColumn& column : table.Columns()) {
    if (!YearNumber(column) || column.hidden) continue;
    years.push_back(&column);
    const bool held = std::any_of(choices.measures.begin(), choices.measures.end(),
                                  [&](const Measure& m) { return m.column == column.name; }) ||
                      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                  [&](const Grouping& g) { return g.column == column.name; });
    if (held) read.push_back(&column);
  }
  if (years.size() == 1) return years.front();
  if (years.empty()) {
    // A name that begins with "year" of a verb no list knows ("Year appointed") is a column of
    // years too when its figures are.
    return OnlyColumnWhere(table, [&](const VColumn& column) {
      if (column.kind != "number" || column.hidden || !Words(column.name).starts_with("year ") ||
          !SamplesAreYears(column.samples)) {
        return false;
      }
      return true;
    });
  }
  return read.size() == 1 ? read.front() : nullptr;
}

// Takes the verb right before "[in] the same year" when it is a word of the year column's name
// ("joined the same year" of Year joined): it named the column the year is of.
void TakeVerbOfYear(Road& road, const Said& said, const VColumn& year) {
  static const RE2 kVerb(R"(\b([a-z]+)\s+(?:(in)\s+)?the\s+$)");
  re2::StringPiece verb, in;
  const re2::StringPiece before(road.lowered.data(), said.word_start);
  if (!RE2::PartialMatch(before, kVerb, &verb, &in)) return;
  const std::string words = StrCat(" ", Words(year.name), " ");
  if (!Contains(words, StrCat(" ", std::string_view(verb.data(), verb.size()), " "))) return;
  road.TakeIfFree(verb);
  if (!in.empty()) road.TakeIfFree(in);
}

// The one number column whose name holds one of the comparative's own figure words ("length"
// for "longer"); of several, the one whose name begins with it ("Length (miles)", not "Max
// length (ft)", a figure of another thing). Null when none or no one such column.
const VColumn* FigureOfWord(const VTable& table, const Comparative& comparative) {
  std::vector<const VColumn*> holding;
  std::vector<const VColumn*> beginning;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.personal) continue;
    const std::string words = StrCat(" ", Words(column.name), " ");
    for (std::string_view figure : comparative.figures) {
      if (figure.empty() || !Contains(words, StrCat(" ", figure, " "))) continue;
      holding.push_back(&column);
      if (words.starts_with(StrCat(" ", figure, " "))) beginning.push_back(&column);
      break;
    }
  }
  if (holding.size() == 1) return holding.front();
  if (beginning.size() == 1) return beginning.front();
  // With no figure named for it, a time is what is fast or long.
  const bool of_time =
      comparative.of_speed || comparative.word == "longer" || comparative.word == "shorter";
  const VColumn* times = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!of_time || !HoldsTimes(column)) continue;
    if (times != nullptr) return nullptr;
    times = &column;
  }
  return holding.empty() ? times : nullptr;
}

// The operator the comparison asks for; "" when its way is not sure. On a place the smaller
// number stands higher.
std::string OperatorOf(const Road& road, const Said& said, const VColumn& figure) {
  if (said.same) return "=";
  if (CountsPlaces(figure)) {
    const std::optional<Direction> way = PlaceDirection(road);
    if (!way) return "";
    return way->fewer ? "<" : ">";
  }
  if (said.comparative == nullptr || said.comparative->word == "better") return "";
  if (said.comparative->of_speed) {
    // Faster is less of a time, more of a speed; of a pace or a figure of seconds, not sure.
    if (HoldsTimes(figure)) return said.comparative->more ? "<" : ">";
    if (!Contains(StrCat(" ", Words(figure.name), " "), " speed ")) return "";
  }
  return said.comparative->more ? ">" : "<";
}

// What the question asks of the rows that pass: their count or a list of them.
enum class Asked { kNone, kCount, kList };

// A value left out before the question proper ("besides Canada, how many ..."), with its comma.
const RE2& LeftOutFirst() {
  static const RE2 kLeftOut(
      R"(^\s*(?:other\s+than|besides|aside\s+from|apart\s+from|except(?:\s+for)?)\s+[^,?]+,)");
  return kLeftOut;
}

Asked AskedOf(const Road& road) {
  static const RE2 kCount(R"(^\s*(how\s+many|(?:what\s+is\s+)?the\s+number\s+of)\b)");
  static const RE2 kList(R"(^\s*(which|what|who|name|list)\b)");
  re2::StringPiece asked(road.lowered);
  RE2::Consume(&asked, LeftOutFirst());
  if (RE2::PartialMatch(asked, kCount)) return Asked::kCount;
  if (RE2::PartialMatch(asked, kList)) return Asked::kList;
  return Asked::kNone;
}

// True when the reading holds nothing the condition against the row would leave unsaid.
bool PlainReading(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.chart.empty() && !choices.period && !choices.compare &&
         choices.share_of.empty() && !out.wants_share && !out.wants_change && !out.wants_trend;
}

// True when every column the reading counts, adds up or groups is the names or the figure.
bool OnlyTheseColumns(const Choices& choices, const VColumn& names, const VColumn& figure) {
  const auto ours = [&](const std::string& column) {
    return column == "*" || EqualFold(column, names.name) || EqualFold(column, figure.name);
  };
  return std::all_of(choices.measures.begin(), choices.measures.end(),
                     [&](const Measure& measure) {
                       return measure.measure_id == 0 && ours(measure.column);
                     }) &&
         std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) { return ours(grouping.column); });
}

// Takes the plural noun right after "how many" ("how many people finished before ..."), or
// after the word asking for a list ("which swimmers were faster than ...", "name the riders
// who ..."): it names the rows counted or listed.
void TakeRowsNoun(Road& road, Asked asked_as) {
  static const RE2 kCounted(R"(^\s*how\s+many\s+([a-z]+)\b)");
  static const RE2 kListed(
      R"(^\s*(?:which|what|(?:name|list)\s+(?:the|all\s+the|all))\s+([a-z]+)\b)");
  re2::StringPiece asked(road.lowered), noun;
  RE2::Consume(&asked, LeftOutFirst());
  if (!RE2::PartialMatch(asked, asked_as == Asked::kCount ? kCounted : kListed, &noun)) return;
  const std::string_view word(noun.data(), noun.size());
  const bool plural = (word.size() > 3 && word.ends_with('s') && !word.ends_with("ss")) ||
                      word == "people" || word == "men" || word == "women" || word == "children";
  const size_t start = road.OffsetOf(noun);
  if (plural && !IsStopWord(word) && road.Free(start, start + word.size())) {
    road.Take(start, start + word.size());
  }
}

// True when the rows are asked for by a singular noun ("what team has the same ...", "which
// other ship"): one row is meant, and a list of several would be no answer to it.
bool OneRowAskedByNoun(const Road& road) {
  static const RE2 kListed(
      R"(^\s*(?:which|what|name\s+(?:a|an|one|the))\s+(?:other\s+)?([a-z]+)\b)");
  re2::StringPiece asked(road.lowered), noun;
  RE2::Consume(&asked, LeftOutFirst());
  if (!RE2::PartialMatch(asked, kListed, &noun)) return false;
  const std::string_view word(noun.data(), noun.size());
  return !IsStopWord(word) && !CountsMany(word) && Singular(word) == word && !word.ends_with('s');
}

// True when the plural noun right after "how many" is the name of `column` ("how many customers"
// of customer): the column's values are what is counted, not the rows.
bool CountedNounIsColumn(const Road& road, const VColumn& column) {
  static const RE2 kNoun(R"(^\s*how\s+many\s+([a-z]+)\b)");
  re2::StringPiece asked(road.lowered), noun;
  RE2::Consume(&asked, LeftOutFirst());
  if (!RE2::PartialMatch(asked, kNoun, &noun)) return false;
  const std::string_view word(noun.data(), noun.size());
  return word.size() > 1 && word.ends_with('s') && EqualFold(Stem(word), column.name);
}

// Takes the free words that only say how the rows are asked for and set against the named one.
void TakeLinkWords(Road& road, const Said& said, size_t value_end) {
  static const RE2 kWords(
      R"(\b(how|many|number|of|the|name|list|a|an|one|any|are|is|was|were|has|have|had|did|do|)"
      R"(does|held|hold|holds|won|win|wins|got|get|finished|placed|ranked|took|take|takes|)"
      R"(lasted|s)\b)");
  road.Take(said.word_start, said.word_end);
  road.Take(said.link_start, said.link_end);
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWords, &word)) {
    road.TakeIfFree(word);
  }
  if (const std::optional<std::pair<size_t, size_t>> verb = PlaceVerb(road)) {
    road.Take(verb->first, verb->second);
  }
  if (said.asked_at == 0) {
    road.Take(value_end, road.lowered.size());
    return;
  }
  // "... as which other school": the asking words; the noun after them names the rows.
  static const RE2 kAsking(R"(\b(which|what|whom|who|other|in|from|at|on|of)\b)");
  rest = re2::StringPiece(road.lowered).substr(said.asked_at);
  while (RE2::FindAndConsume(&rest, kAsking, &word)) {
    road.TakeIfFree(word);
  }
  road.Take(value_end, said.word_start);
}

}  // namespace

void ReadThanNamedRow(Road& road, const VTable* table) {
  if (table == nullptr || !PlainReading(road)) return;
  Asked asked = AskedOf(road);
  std::optional<Said> said;
  if (asked == Asked::kNone) {
    said = SameAsWhichSaid(road);
    asked = Asked::kList;
  } else {
    said = ThanSaid(road);
    if (!said) said = SameSaid(road);
    if (!said && asked == Asked::kCount) said = PlacedSaid(road, *table);
  }
  if (!said || NegatedBefore(road, said->word_start)) return;
  const bool named_first = said->asked_at != 0;
  std::optional<NamedValue> named =
      NamedByFilter(road, *table, said->value_at, named_first ? said->word_start : 0);
  if (!named && !named_first) named = NamedByYear(road, *table, said->value_at);
  if (!named || named->names == nullptr) return;
  // A total row would pass most comparisons as if it were one more thing: it is left out, which
  // needs all its labels known and the row named to be another.
  const std::optional<Filter> totals_left_out = TotalRowsLeftOut(
      *table, named->value.is_string() ? named->value.get<std::string>() : named->value.dump());
  if (!totals_left_out) return;
  const VColumn* names = named->names;
  const VColumn* figure =
      said->same ? ColumnNamedIn(road, *table, said->word_end, said->link_start, *names)
                 : ColumnNamedIn(road, *table, 0, said->link_start, *names);
  const bool year_implied = figure == nullptr && said->same;
  if (year_implied) figure = YearSaidBetween(road, *table, *said);
  if (figure == nullptr && said->comparative != nullptr) {
    figure = FigureOfWord(*table, *said->comparative);
  }
  // "placed higher than X", "finished before X": the table's one place.
  if (figure == nullptr && !said->same && PlaceVerb(road)) figure = PlaceColumn(*table);
  if (figure == nullptr || figure == names || figure->personal) return;
  if (!said->same && figure->kind != "number") return;
  const Choices& read = road.out.choices;
  if (!OnlyTheseColumns(read, *names, *figure)) return;
  // A condition already on the figure would be a second bound the question did not say.
  for (const Filter& filter : read.filters) {
    if (&filter != named->filter && EqualFold(filter.column, figure->name)) return;
  }
  const std::string op = OperatorOf(road, *said, *figure);
  if (op.empty() || (figure == PlaceColumn(*table) && TopPlacesBlank(*table, *figure) &&
                     (op == "<" || op == "<="))) {
    return;
  }
  // Over many rows of each name (orders of customers), a figure that builds up is each name's
  // total, and the names listed or counted are those whose total beats the named one's. Only
  // the names themselves are counted so ("how many customers"); "how many orders" counts rows.
  const bool names_counted = CountedNounIsColumn(road, *names);
  const bool totals = !said->same && !said->placed &&
                      (asked == Asked::kList || (asked == Asked::kCount && names_counted)) &&
                      names->kind == "text" && !EachOnItsOwnRow(*table, *names) &&
                      BuildsUpOverRows(*figure) && read.filters.size() == 1 &&
                      named->filter != nullptr;

  const nlohmann::json value = named->value;
  if (year_implied) TakeVerbOfYear(road, *said, *figure);
  road.Take(said->value_at, named->end);
  TakeLinkWords(road, *said, named->end);
  Choices& choices = road.out.choices;
  if (named->filter != nullptr) {
    choices.filters.erase(choices.filters.begin() + (named->filter - choices.filters.data()));
  }
  choices.filters.push_back(Filter{.column = figure->name,
                                   .op = op,
                                   .values = {RowReference(names->name, value)},
                                   .from = "user"});
  // "The same apps as Byers" asks for the others.
  if (said->same) {
    choices.filters.push_back(
        Filter{.column = names->name, .op = "!=", .values = {value}, .from = "user"});
  }
  choices.groupings.clear();
  choices.top.reset();
  choices.sort.reset();
  choices.row_place.reset();
  choices.columns.clear();
  road.identifiers_named.clear();
  road.out.wants_rank = false;
  road.set_against_named_row = true;
  // The standing asked for is the place column's, not the file's order of rows.
  if (said->placed) road.row_order_asked = false;
  TakeRowsNoun(road, asked);
  if (totals) {
    choices.filters.pop_back();
    const Measure total{.column = figure->name, .agg = "sum", .from = "user"};
    choices.having =
        Having{.column = names->name, .figure = total, .op = op, .value = 0, .from = "user"};
    road.out.total_of_named = NamedRow{.column = names->name, .value = value};
    if (asked == Asked::kCount) {
      choices.measures = {Measure{.column = names->name, .agg = "count_distinct", .from = "user"}};
      choices.output = "number";
    } else {
      choices.measures = {total};
      choices.groupings = {Grouping{.column = names->name, .from = "user"}};
      choices.output = "ranking";
    }
  } else if (asked == Asked::kCount) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    choices.output = "number";
  } else {
    choices.measures.clear();
    choices.columns = {names->name, figure->name};
    choices.output = "list";
    // "which two tribunals" says how many rows it means, and is held to that elsewhere.
    if (said->same && road.out.rows_claimed == 0 && OneRowAskedByNoun(road)) {
      road.out.asserts_one_row = true;
    }
  }
  choices.output_from = "user";
  LeaveOutTotalRows(road, *totals_left_out);
  const std::string said_value = value.is_string() ? value.get<std::string>() : value.dump();
  road.out.hints.push_back(totals ? StrCat("the total ", figure->name, " of each ", names->name,
                                           " is set against that of ", said_value)
                                  : StrCat(figure->name, " is set against the ", figure->name,
                                           " of the row where ", names->name, " is ", said_value));
}

}  // namespace ks::answer::internal
