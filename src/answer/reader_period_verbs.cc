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
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Verbs of a beginning, with what began after them ("began airing").
constexpr std::string_view kStartVerbs =
    "(?:began|begun|begin|begins|started|start|starts)(?:\\s+(?:airing|broadcasting|showing|"
    "streaming|running|trading|selling))?";
// Verbs of an ending.
constexpr std::string_view kEndVerbs =
    "ended|ends|end|finished|finishes|finish|concluded|closed|stopped";
// Verbs of a release.
constexpr std::string_view kReleaseVerbs =
    "(?:came|come|comes)\\s+out|(?:went|go|goes)\\s+live|released|launched|published|issued|"
    "debuted|premiered";
// Verbs whose own word names the date they stand for ("added" over "date added").
constexpr std::string_view kNamingVerbs = "added|founded|opened|joined";
// Any other past participle ("created", "updated", "registered"): it names a date only where
// the date's name holds it or a noun of its deed (DateOfParticiple), and names nothing else.
constexpr std::string_view kParticiple = "[a-z]{3,}ed";

// The beginnings of the words of a date column's name that a start, an end or a release names.
constexpr std::string_view kStartStems[] = {"begin", "start", "first", "open"};
constexpr std::string_view kEndStems[] = {"end", "finish", "clos", "stop", "until"};
constexpr std::string_view kReleaseStems[] = {"releas", "launch", "publish",
                                              "issue",  "debut",  "premier"};

// The date verbs that a column's words are matched against.
enum class VerbKind { kStart, kEnd, kRelease, kNaming, kParticiple };

// The kind of date `verb` (one of the verbs above, as matched) stands for.
VerbKind KindOf(std::string_view verb) {
  static const RE2 kStart(StrCat("^(?:", kStartVerbs, ")$"));
  static const RE2 kEnd(StrCat("^(?:", kEndVerbs, ")$"));
  static const RE2 kNaming(StrCat("^(?:", kNamingVerbs, ")$"));
  static const RE2 kRelease(StrCat("^(?:", kReleaseVerbs, ")$"));
  const re2::StringPiece piece(verb.data(), verb.size());
  if (RE2::FullMatch(piece, kStart)) return VerbKind::kStart;
  if (RE2::FullMatch(piece, kEnd)) return VerbKind::kEnd;
  if (RE2::FullMatch(piece, kNaming)) return VerbKind::kNaming;
  if (RE2::FullMatch(piece, kRelease)) return VerbKind::kRelease;
  return VerbKind::kParticiple;
}

// True when a word of `column`'s name begins with a stem of the verb's kind; a verb that names
// its date by its own word ("added") matches a word with the verb's stem ("date added").
bool NamedFor(const VColumn& column, std::string_view verb, VerbKind kind) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  const std::string own_stem(verb.substr(0, verb.size() > 2 ? verb.size() - 2 : verb.size()));
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    const auto stem_of = [&](std::string_view stem) { return word.starts_with(stem); };
    switch (kind) {
      case VerbKind::kStart:
        return std::any_of(std::begin(kStartStems), std::end(kStartStems), stem_of);
      case VerbKind::kEnd:
        return std::any_of(std::begin(kEndStems), std::end(kEndStems), stem_of);
      case VerbKind::kRelease:
        return std::any_of(std::begin(kReleaseStems), std::end(kReleaseStems), stem_of);
      case VerbKind::kNaming:
        return word.starts_with(own_stem);
      case VerbKind::kParticiple:
        return false;
    }
    return false;
  });
}

// True when `column`'s name says only that it is a date.
bool PlainDate(const VColumn& column) {
  const std::string words = Words(column.name);
  return words == "date" || words == "day" || words == "datetime";
}

// The date `verb` names: the one visible date whose name has a word beginning with a stem of the
// verb's kind; else, for a start beside dates named for an end, the one plain date (the start
// of each row's span); else, for a release of the rows themselves (`rows_named`), the table's
// only visible date when its name says only when; null otherwise.
const VColumn* DateNamedBy(const VTable& table, std::string_view verb, bool rows_named) {
  const VerbKind kind = KindOf(verb);
  if (kind == VerbKind::kParticiple) return DateOfParticiple(table, verb);
  const std::vector<const VColumn*> dates = table.DateColumns();
  const VColumn* found = nullptr;
  for (const VColumn* column : dates) {
    if (!NamedFor(*column, verb, kind)) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  if (found != nullptr) return found;
  if (kind == VerbKind::kStart) {
    const bool end_named = std::any_of(dates.begin(), dates.end(), [&](const VColumn* column) {
      return NamedFor(*column, "", VerbKind::kEnd);
    });
    const auto plain = [](const VColumn* column) { return PlainDate(*column); };
    if (end_named && std::count_if(dates.begin(), dates.end(), plain) == 1) {
      return *std::find_if(dates.begin(), dates.end(), plain);
    }
    return nullptr;
  }
  // A beginning or an end is of one thing among many rows ("began trading" over daily prices):
  // only a date named for it says so. A release is each row's own where the rows' noun says it
  // of them and the rows do not repeat per thing ("products that came out" over sales is not the
  // sale date).
  if (kind != VerbKind::kRelease || !rows_named || dates.size() != 1 || RowsRepeatPerThing(table)) {
    return nullptr;
  }
  return PlainDate(*dates.front()) ? dates.front() : nullptr;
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

// The one visible date whose name holds `word` as a word of its own ("due" of Due Date, "close"
// of Close Date); null when none or several do, or when the word only says a date is one.
const VColumn* DateOfOwnWord(const VTable& table, std::string_view word) {
  static constexpr std::string_view kWhenWords[] = {"date",  "day",  "time",     "year",
                                                    "month", "week", "datetime", "timestamp"};
  if (std::find(std::begin(kWhenWords), std::end(kWhenWords), word) != std::end(kWhenWords) ||
      IsStopWord(word)) {
    return nullptr;
  }
  const VColumn* found = nullptr;
  for (const VColumn* column : table.DateColumns()) {
    const std::vector<std::string> words =
        absl::StrSplit(Words(column->name), ' ', absl::SkipEmpty());
    if (std::find(words.begin(), words.end(), word) == words.end()) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  return found;
}

// Takes the verb at [start, end) and says which date it names.
void TakeNamingDate(Road& road, size_t start, size_t end, const VColumn& date) {
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is read as the date ", date.name));
}

// "how many patches came out in 2018", "seasons that ended in 2020": the verb right before a
// period read on the date it names, or on no date yet, which is then the one named. The verb may
// already be read as what the rows did; it still says which date the period is on. Over several
// dates, a verb of a date that names none of them leaves the period unplaced.
void TakeVerbBeforePeriod(Road& road, const VTable& table) {
  static const RE2 kVerbBefore(StrCat(
      R"(\b()", kStartVerbs, "|", kEndVerbs, "|", kReleaseVerbs, "|", kNamingVerbs, "|",
      kParticiple, R"()\s+(?:(?:in|on|during|after|before|since|between|from|by|until)\s+)?$)"));
  // A word of a date's own name before a period and its preposition ("tasks due in July").
  static const RE2 kOwnWordBefore(
      R"(\b([a-z]{3,})\s+(?:in|on|during|after|before|since|between|from|by|until)\s+$)");
  Choices& choices = road.out.choices;
  if (!choices.period || road.period_unplaced) return;
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period || found.at > road.lowered.size()) continue;
    re2::StringPiece verb;
    const re2::StringPiece before(road.lowered.data(), found.at);
    const bool verb_said = RE2::PartialMatch(before, kVerbBefore, &verb);
    if (!verb_said && !RE2::PartialMatch(before, kOwnWordBefore, &verb)) continue;
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    if (NegatedBefore(road, start)) continue;
    const std::string_view word(verb.data(), verb.size());
    const VColumn* date =
        verb_said ? DateNamedBy(table, word, RowNounBefore(road, start)) : nullptr;
    if (date == nullptr && road.Free(start, end)) date = DateOfOwnWord(table, word);
    if (date == nullptr) {
      // Another past participle may say what the rows are ("orders placed"), not which date.
      if (KindOf(std::string_view(verb.data(), verb.size())) == VerbKind::kParticiple) continue;
      if (table.DateColumns().size() >= 2 && choices.date_column_from != "user") {
        road.period_unplaced = true;
        road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                        "” names none of the dates of ", table.ref));
        return;
      }
      continue;
    }
    // A date the user named stands; one taken by default yields to the date the verb names.
    const bool user_date = !choices.date_column.empty() && choices.date_column_from == "user";
    if (user_date && !EqualFold(choices.date_column, date->name)) continue;
    if (!user_date && !EqualFold(choices.date_column, date->name) &&
        (!choices.date_column.empty() || DefaultDate(road.vocab, table) != date)) {
      choices.date_column = date->name;
      choices.date_column_from = "user";
    }
    if (road.Free(start, end)) TakeNamingDate(road, start, end, *date);
  }
}

// "how many films came out in December": the verb right before a month read as a condition on
// the month of a date names that date, and says no more than the condition does.
void TakeVerbBeforeMonth(Road& road, const VTable& table) {
  static const RE2 kVerbBefore(StrCat(R"(\b()", kStartVerbs, "|", kEndVerbs, "|", kReleaseVerbs,
                                      "|", kNamingVerbs, "|", kParticiple,
                                      R"()\s+(?:in\s+the\s+month\s+of|in|during|throughout)\s+$)"));
  const std::vector<Filter>& filters = road.out.choices.filters;
  const auto month_filter = std::find_if(filters.begin(), filters.end(), [](const Filter& f) {
    return f.op == "month" && f.from == "user";
  });
  if (month_filter == filters.end()) return;
  const std::string month_date = month_filter->column;
  for (const MonthWord& month : MonthWords(road.lowered)) {
    re2::StringPiece verb;
    if (road.Free(month.start, month.end) ||
        !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), month.start), kVerbBefore,
                           &verb)) {
      continue;
    }
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    if (!road.Free(start, end) || NegatedBefore(road, start)) continue;
    const VColumn* date =
        DateNamedBy(table, std::string_view(verb.data(), verb.size()), RowNounBefore(road, start));
    if (date != nullptr && EqualFold(date->name, month_date))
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

// The one grouping of the reading when it is by periods of a date ("which year"); null otherwise.
Grouping* PeriodGrouping(Choices& choices) {
  if (choices.groupings.size() != 1 || choices.groupings.front().grain.empty()) return nullptr;
  return &choices.groupings.front();
}

// True when the reading groups by periods of `date`. Periods of the date taken by default yield
// to the date the verb names ("in which year were the most policies updated" over a creation
// date and an update date).
bool GroupsByPeriodsOf(Road& road, const VTable& table, const VColumn& date) {
  Choices& choices = road.out.choices;
  Grouping* grouping = PeriodGrouping(choices);
  if (grouping == nullptr) return false;
  if (EqualFold(grouping->column, date.name)) return true;
  const VColumn* grouped = table.Column(grouping->column);
  const bool by_default = grouped != nullptr && grouped->kind == "date" &&
                          EqualFold(choices.date_column, grouped->name) &&
                          choices.date_column_from == "default";
  if (!by_default) return false;
  grouping->column = date.name;
  choices.date_column = date.name;
  choices.date_column_from = "user";
  return true;
}

// The verb of a date closing the question, not negated and free (or, unless `free`, taken);
// empty when there is none.
re2::StringPiece ClosingDateVerb(const Road& road, bool free = true) {
  // The preposition of the period asked may close the question ("come out on", "released in").
  static const RE2 kClosing(StrCat(R"(\b()", kStartVerbs, "|", kReleaseVerbs, "|", kNamingVerbs,
                                   "|", kParticiple, R"()(?:\s+(?:on|in))?\s*[?.!]*\s*$)"));
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kClosing, &verb)) return {};
  const size_t start = road.OffsetOf(verb);
  if ((free && !road.Free(start, start + verb.size())) || NegatedBefore(road, start)) return {};
  return verb;
}

// "when was the earliest patch in the list released?", "in which year were the most policies
// created?": the verb closing a question that asks for the date it names, or ranks its periods.
void TakeVerbClosingDateAsked(Road& road, const VTable& table) {
  const re2::StringPiece verb = ClosingDateVerb(road);
  if (verb.empty()) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = start + verb.size();
  // The date asked is the rows' own where the question names them ("the earliest patch").
  const VColumn* date =
      DateNamedBy(table, std::string_view(verb.data(), verb.size()), !road.row_nouns.empty());
  if (date == nullptr) return;
  const bool ranks_periods = road.out.choices.top && GroupsByPeriodsOf(road, table, *date);
  if (!ranks_periods && !AsksForDate(road.out.choices, *date)) return;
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
  road.TakeIfFree(verb);
}

// "patch releases" over a table of patches, each row dated: each row is one release, and the
// word counts no more than the rows' noun before it.
void TakeReleasesAfterRowNoun(Road& road, const VTable& table) {
  static const RE2 kReleases(R"(^\s+(releases|launches)\b)");
  const Choices& choices = road.out.choices;
  const bool rows_counted = RowsCountedOnly(choices);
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

const VColumn* DateOfClosingVerb(const Road& road, const VTable& table) {
  const re2::StringPiece verb = ClosingDateVerb(road, /*free=*/false);
  if (verb.empty()) return nullptr;
  const VColumn* date =
      DateNamedBy(table, std::string_view(verb.data(), verb.size()), !road.row_nouns.empty());
  // A verb already read must have been read as that date ("when was ... opened" for opened_on).
  const size_t start = road.OffsetOf(verb);
  const bool read_as_date = road.Free(start, start + verb.size()) ||
                            (road.noun_columns.size() == 1 && road.noun_columns.front() == date);
  return read_as_date ? date : nullptr;
}

const VColumn* DateOfStartOrEnd(const VTable& table, std::string_view verb) {
  const VerbKind kind = KindOf(verb);
  if (kind != VerbKind::kStart && kind != VerbKind::kEnd) return nullptr;
  return DateNamedBy(table, verb, /*rows_named=*/false);
}

void ReadPeriodVerbs(Road& road, const VTable& table) {
  TakeVerbBeforePeriod(road, table);
  TakeVerbBeforeMonth(road, table);
  TakeVerbClosingDateAsked(road, table);
  TakeVerbOfRankedPeriod(road);
  TakeReleasesAfterRowNoun(road, table);
}

}  // namespace ks::answer::internal
