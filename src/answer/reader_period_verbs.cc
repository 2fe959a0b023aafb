// Verbs of how dated rows came about: "patches came out in 2018", "titles began airing in 2018",
// "when was the earliest patch released", "which year saw the most patch releases". The verb
// names the date the period (or the date asked) is on: a date whose name says so ("begin" for
// "began"), else, for a release of the rows the question names, the table's only date when its
// name says only "date". Anywhere else, or said with "not", the verb stays unread.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_row_verbs.h"
#include "answer/start_end_dates.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Verbs of a beginning, with what began after them ("began airing").
constexpr std::string_view kStartVerbs =
    "(?:began|begun|begin|begins|started|start|starts)(?:\\s+(?:airing|broadcasting|showing|"
    "streaming|running|trading|selling))?";
// Verbs of a release.
constexpr std::string_view kReleaseVerbs =
    "(?:came|come|comes)\\s+out|(?:went|go|goes)\\s+live|released|launched|published|issued|"
    "debuted|premiered";

// The beginnings of the words of a date column's name that a start or a release names.
constexpr std::string_view kStartStems[] = {"begin", "start", "first", "open"};
constexpr std::string_view kReleaseStems[] = {"releas", "launch", "publish",
                                              "issue",  "debut",  "premier"};

// True when `verb` is one of kStartVerbs, as matched.
bool StartVerb(std::string_view verb) {
  static const RE2 kStart(StrCat("^(?:", kStartVerbs, ")$"));
  return RE2::FullMatch(re2::StringPiece(verb.data(), verb.size()), kStart);
}

// The date `verb` names: the one visible date whose name has a word beginning with a stem of the
// verb's kind, else, for a release of the rows themselves (`rows_named`), the table's only
// visible date when its name says only when; null otherwise.
const VColumn* DateNamedBy(const VTable& table, std::string_view verb, bool rows_named) {
  const bool start = StartVerb(verb);
  const auto named = [&](const VColumn& column) {
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
      const auto stem_of = [&](std::string_view stem) { return word.starts_with(stem); };
      return start ? std::any_of(std::begin(kStartStems), std::end(kStartStems), stem_of)
                   : std::any_of(std::begin(kReleaseStems), std::end(kReleaseStems), stem_of);
    });
  };
  const std::vector<const VColumn*> dates = table.DateColumns();
  const VColumn* found = nullptr;
  for (const VColumn* column : dates) {
    if (!named(*column)) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  // Beside an end date, the plain date is when each row began.
  if (found == nullptr && start) found = PlainStartDate(table);
  // A beginning is of one thing among many rows ("began trading" over daily prices): only a date
  // named for it says so. A release is each row's own where the rows' noun says it of them and
  // the rows do not repeat per thing ("products that came out" over sales is not the sale date).
  if (found != nullptr || start || !rows_named || dates.size() != 1 || RowsRepeatPerThing(table)) {
    return found;
  }
  const std::string words = Words(dates.front()->name);
  return words == "date" || words == "day" || words == "datetime" ? dates.front() : nullptr;
}

// True when the rows' noun stands right before the verb at `at`, past a form of "be" or "that"
// ("patches came out", "patches that were released").
bool RowNounBefore(const Road& road, size_t at) {
  static const RE2 kLinks(
      R"(((?:\s+(?:that|which|were|was|are|is|have|has|had|been|first|all))*\s*)$)");
  re2::StringPiece before(road.lowered.data(), at), links;
  if (!RE2::PartialMatch(before, kLinks, &links)) return false;
  const size_t noun_end = road.OffsetOf(links);
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& noun) { return noun.second == noun_end; });
}

// True when "not", "never" or a word ending in "n't" stands right before the verb at `at`.
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegated(
      R"(\b(?:not|never|no|yet|[a-z]+n't|[a-z]+n’t)\s+(?:(?:be|been|being|is|are|was|were|have|has|had)\s+)*$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegated);
}

// Takes the verb at [start, end) and says which date it names.
void TakeNamingDate(Road& road, size_t start, size_t end, const VColumn& date) {
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is read as the date ", date.name));
}

// "how many patches came out in 2018", "titles that began airing in 2018": the verb right before
// a period read on the date it names, or on no date yet, which is then the one named.
void TakeVerbBeforePeriod(Road& road, const VTable& table) {
  static const RE2 kVerbBefore(
      StrCat(R"(\b()", kStartVerbs, "|", kReleaseVerbs,
             R"()\s+(?:(?:in|on|during|after|before|since|between|from|by|until)\s+)?$)"));
  Choices& choices = road.out.choices;
  if (!choices.period || road.period_unplaced) return;
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period || found.at > road.lowered.size()) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), found.at), kVerbBefore, &verb)) {
      continue;
    }
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    const VColumn* date =
        DateNamedBy(table, std::string_view(verb.data(), verb.size()), RowNounBefore(road, start));
    if (date == nullptr || !road.Free(start, end) || NegatedBefore(road, start) ||
        (!choices.date_column.empty() && !EqualFold(choices.date_column, date->name))) {
      continue;
    }
    if (choices.date_column.empty() && DefaultDate(road.vocab, table) != date) {
      choices.date_column = date->name;
      choices.date_column_from = "user";
    }
    TakeNamingDate(road, start, end, *date);
  }
}

// True when the reading asks for `date` itself: its earliest or latest, or its cell shown.
bool AsksForDate(const Choices& choices, const VColumn& date) {
  if (choices.measures.empty()) {
    return choices.columns.size() == 1 && EqualFold(choices.columns.front(), date.name) &&
           choices.groupings.empty();
  }
  const Measure& measure = choices.measures.front();
  return choices.measures.size() == 1 && (measure.agg == "min" || measure.agg == "max") &&
         EqualFold(measure.column, date.name);
}

// "when was the earliest patch in the list released?": the verb closing a question that asks for
// the date it names.
void TakeVerbClosingDateAsked(Road& road, const VTable& table) {
  static const RE2 kClosing(StrCat(R"(\b()", kStartVerbs, "|", kReleaseVerbs, R"()\s*[?.!]*\s*$)"));
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kClosing, &verb)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = start + verb.size();
  // The date asked is the rows' own where the question names them ("the earliest patch").
  const VColumn* date =
      DateNamedBy(table, std::string_view(verb.data(), verb.size()), !road.row_nouns.empty());
  if (date == nullptr || !AsksForDate(road.out.choices, *date) || !road.Free(start, end) ||
      NegatedBefore(road, start)) {
    return;
  }
  TakeNamingDate(road, start, end, *date);
}

// "which year saw the most patch releases", "what month witnessed the highest sales": the verb of
// the period ranked by its grain.
void TakeVerbOfRankedPeriod(Road& road) {
  static const RE2 kSaw(
      R"(\b(?:which|what)\s+(?:calendar\s+|fiscal\s+|financial\s+)?(?:year|month|day|week|quarter|weekday|date)\s+(saw|sees|witnessed)\s+(?:the\s+)?(?:most|fewest|least|highest|lowest|largest|smallest|biggest|greatest)\b)");
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || choices.groupings.front().grain.empty() || !choices.top ||
      choices.measures.size() != 1) {
    return;
  }
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kSaw, &verb)) return;
  const size_t start = road.OffsetOf(verb);
  if (road.Free(start, start + verb.size())) road.Take(start, start + verb.size());
}

// "patch releases" over a table of patches, each row dated: each row is one release, and the
// word counts no more than the rows' noun before it.
void TakeReleasesAfterRowNoun(Road& road, const VTable& table) {
  static const RE2 kReleases(R"(^\s+(releases|launches)\b)");
  const Choices& choices = road.out.choices;
  const bool rows_counted = choices.measures.size() == 1 &&
                            choices.measures.front().column == "*" &&
                            choices.measures.front().agg == "count";
  if (!rows_counted || table.DateColumns().empty()) return;
  for (const auto& [noun_start, noun_end] : road.row_nouns) {
    if (noun_end > road.lowered.size()) continue;
    re2::StringPiece word;
    const re2::StringPiece after(road.lowered.data() + noun_end, road.lowered.size() - noun_end);
    if (!RE2::PartialMatch(after, kReleases, &word)) continue;
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size()) &&
        !VerbMayNameOtherColumn(road, table, std::string_view(word.data(), word.size()))) {
      road.Take(start, start + word.size());
    }
  }
}

}  // namespace

void ReadPeriodVerbs(Road& road, const VTable& table) {
  TakeVerbBeforePeriod(road, table);
  TakeVerbClosingDateAsked(road, table);
  TakeVerbOfRankedPeriod(road);
  TakeReleasesAfterRowNoun(road, table);
}

}  // namespace ks::answer::internal
