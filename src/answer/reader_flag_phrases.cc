// A yes or no column said of the rows by its name or by its plain opposite: "how many deliveries
// were on time" over On Time, "how many assets are out of service" over In Service, "how many
// shipments were delivered late", "how many hours were not billable", "what share of
// subscriptions churned". The name keeps the rows whose flag is yes; "not" before it, "out of"
// for its "in", "late" for "on time" and "in-", "un-" or "non-" run before a one-word name keep
// those whose flag is no. Where two flags could be meant by the same words, neither is read.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// One way of saying a flag: its words and whether they say its yes.
struct FlagForm {
  std::string words;
  bool yes = true;
};

// The flag's name and its plain opposites.
std::vector<FlagForm> FormsOfFlag(const std::string& name) {
  std::vector<FlagForm> forms = {{.words = name}};
  if (name.starts_with("in ")) forms.push_back({.words = StrCat("out of ", name.substr(3))});
  if (name == "on time") forms.push_back({.words = "late"});
  // A short one-word name ("ok") makes no opposite that surely says it.
  constexpr size_t kShortest = 4;
  if (name.find(' ') == std::string::npos && name.size() >= kShortest) {
    for (const std::string_view lead : {"in", "un", "non-", "non", "non "}) {
      forms.push_back({.words = StrCat(lead, name)});
    }
  }
  for (size_t i = 1; i < forms.size(); ++i) forms[i].yes = false;
  return forms;
}

struct FlagSaid {
  const VColumn* column = nullptr;
  bool yes = true;
  // Where the words said begin (with a "not" before them) and end.
  size_t start = 0;
  size_t end = 0;
  // Where the flag's own words begin, and whether "not" stands before them.
  size_t at = 0;
  bool negated = false;
  // Where the words right before the flag's, read with them as its column, begin.
  size_t read_from = 0;
};

// True when the words at [start, end) are said of the rows: after "is", "are", "were" or "be",
// or after a verb's past form ("arrived on time", "were delivered late"); a name that is itself
// a past form needs neither where it closes the clause ("what share of subscriptions churned"),
// though not before a noun it qualifies ("approved values").
bool SaidOfRows(const Road& road, size_t start, std::string_view words) {
  static const RE2 kBeing(R"(\b(?:is|are|was|were|be|been|being)\s+(?:not\s+)?$)");
  static const RE2 kPast(R"(\b[a-z]{3,}ed\s+$)");
  static const RE2 kClauseEnds(
      R"(^\s*(?:[?.!,;]|$|\b(?:in|during|since|before|after|last|this|and|or)\b))");
  const re2::StringPiece before(road.lowered.data(), start);
  if (RE2::PartialMatch(before, kBeing) || RE2::PartialMatch(before, kPast)) return true;
  const std::string_view after = std::string_view(road.lowered).substr(start + words.size());
  return words.ends_with("ed") && words.find(' ') == std::string_view::npos &&
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kClauseEnds);
}

// Where the reading took the flag's column as named, if that began within the two words right
// before `start` and ran to the flag's words ("subscriptions churned" read as churned).
std::optional<size_t> ReadAsColumnFrom(const Road& road, const VColumn& column, size_t start) {
  static const RE2 kTwoWords(R"((?:\b[a-z]+\s+){1,2}$)");
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped == road.out.group_at.end() || grouped->second >= start) return std::nullopt;
  re2::StringPiece between(road.lowered.data() + grouped->second, start - grouped->second);
  if (!RE2::FullMatch(between, kTwoWords)) return std::nullopt;
  return grouped->second;
}

// Every place the question says one of the table's flags.
std::vector<FlagSaid> FlagsSaid(const Road& road, const VTable& table) {
  static const RE2 kNot(R"((\bnot\s+)$)");
  static const RE2 kPastVerb(R"((\b[a-z]{3,}ed\s+)$)");
  std::vector<FlagSaid> said;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !YesNoCondition(column, true)) continue;
    for (const FlagForm& form : FormsOfFlag(Lower(FlagWords(column)))) {
      const RE2 pattern(StrCat(R"(\b()", RE2::QuoteMeta(form.words), R"()\b)"));
      re2::StringPiece rest(road.lowered);
      re2::StringPiece found;
      while (RE2::FindAndConsume(&rest, pattern, &found)) {
        const size_t at = road.OffsetOf(found);
        // "on-time", "out-of-service" are one word with what follows.
        if (at + found.size() < road.lowered.size() && road.lowered[at + found.size()] == '-') {
          continue;
        }
        if (!SaidOfRows(road, at, form.words)) continue;
        FlagSaid one{
            .column = &column, .yes = form.yes, .start = at, .end = at + found.size(), .at = at};
        one.read_from = ReadAsColumnFrom(road, column, at).value_or(at);
        re2::StringPiece negation;
        re2::StringPiece verb;
        const re2::StringPiece before(road.lowered.data(), at);
        if (RE2::PartialMatch(before, kNot, &negation)) {
          one.yes = !one.yes;
          one.start = road.OffsetOf(negation);
          one.negated = true;
        } else if (RE2::PartialMatch(before, kPastVerb, &verb) &&
                   road.Free(road.OffsetOf(verb), at)) {
          // "arrived on time": the verb of what befell the row says no more than the flag.
          one.start = road.OffsetOf(verb);
        }
        // An opposite that names a column of its own says that column.
        if (!form.yes && ColumnNamed(table, form.words) != nullptr) continue;
        said.push_back(one);
      }
    }
  }
  return said;
}

}  // namespace

void ReadFlagPhrases(Road& road, const VTable& table) {
  const std::vector<FlagSaid> said = FlagsSaid(road, table);
  for (const FlagSaid& one : said) {
    // The same words said of two flags ("active" over Active and Is Active) leave it unsure.
    const bool shared = std::any_of(said.begin(), said.end(), [&](const FlagSaid& other) {
      return other.column != one.column && other.start < one.end && one.start < other.end;
    });
    if (shared) continue;
    const VColumn& column = *one.column;
    if ((one.negated && !road.Free(one.start, one.at)) ||
        !FreeOrReadAsColumn(road, column, one.read_from, one.end)) {
      continue;
    }
    const std::optional<Filter> filter = YesNoCondition(column, one.yes);
    if (!filter || FilteredOtherwise(road, column, *filter)) continue;
    if (one.read_from < one.start) ForgetColumnRead(road, column, one.read_from, one.end);
    KeepCondition(road, column, *filter, one.start, one.end, one.yes ? "is yes" : "is no");
    // A blank cell of a flag said not so is neither a yes nor a no: only the rows marked no
    // are kept, and the card says so. A plain opposite ("late", "out of service") says the no
    // itself.
    if (one.negated && HasBlanks(table, column)) {
      road.out.choices.notes.push_back(
          StrCat("A blank ", ChatOf(&table, column.name),
                 " is counted as neither yes nor no: only the rows marked no are kept."));
    }
  }
}

}  // namespace ks::answer::internal
