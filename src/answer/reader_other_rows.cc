// "Alpha and what other team scored 15 points?", "which two firms other than Alpha ...",
// "besides Alpha, what other side ...": the others asked for are things of the kind of the
// value named, so the column holding that value is the one listed, even when the question calls
// them by a noun no column is headed by ("competitor", "company", "person").
#include "answer/reader_other_rows.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_phrasing.h"
#include "answer/road_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The counts a question may say of the rows; ReadClaimedRowCount reads those after "which".
constexpr std::string_view kCount = R"((?:two|three|four|five|six|seven|eight|nine|ten|[2-9]))";
// The words opening a question that leave a value out ("besides X, ...").
constexpr std::string_view kLeavingOut =
    R"((?:besides|aside\s+from|apart\s+from|other\s+than|except(?:\s+for)?|excluding))";

// "X and what other [two] NOUN".
const RE2& NounAfterAndOther() {
  static const RE2 kPattern(
      StrCat(R"(\b(?:and|&)\s+(?:what|which)\s+other\s+(?:)", kCount, R"(\s+)?([a-z]+)\b)"));
  return kPattern;
}

// "which [other] [two] NOUN other than X", "what NOUN besides X".
const RE2& NounBeforeOtherThan() {
  static const RE2 kPattern(StrCat(R"(\b(?:which|what)\s+(?:other\s+)?(?:)", kCount,
                                   R"(\s+)?([a-z]+)\s+(?:other\s+than|besides|aside\s+from|)",
                                   R"(apart\s+from|except(?:\s+for)?)\b)"));
  return kPattern;
}

// "besides X, what other [two] NOUN": the comma closes what the opening word is said of.
const RE2& NounAfterBesidesOpening() {
  static const RE2 kPattern(StrCat("^", kLeavingOut, R"(\b[^,?]{1,60},\s*(?:what|which)\s+)",
                                   R"((?:other\s+)?(?:)", kCount, R"(\s+)?([a-z]+)\b)"));
  return kPattern;
}

// "..., Kim Lee and who?" and "... are Kim Lee and who?": the value named closes the question.
const RE2& NamedAndWhoAtEnd() {
  static const RE2 kPattern(
      R"(^.*(?:,|\b(?:are|were|is|was))\s+([^,?]{3,60}?)\s+and\s+who\s*\??\s*$)");
  return kPattern;
}

// "the two who ...", "two runners ...": a count at the opening of a question ending "X and
// who?" counts X among the rows; the word after it may be the rows' noun.
const RE2& CountAtOpening() {
  static const RE2 kPattern(StrCat(R"(^(?:the\s+)?()", kCount, R"()\b(?:\s+([a-z]+)\b)?)"));
  return kPattern;
}

// "who else ..." and "besides X, who ...": "who" asks for another of X's kind.
const RE2& WhoAfterLeftOut() {
  static const RE2 kPattern(
      StrCat(R"(\bwho\s+(else)\b|^)", kLeavingOut, R"(\b[^,?]{1,60},\s*who\b)"));
  return kPattern;
}

// "Kim Lee was one of two ..., who was the other?": the value named opens the question and the
// other is asked at its end; the count said counts the value named too.
const RE2& OtherAskedAtEnd() {
  static const RE2 kPattern(R"(\bwho\s+(?:was|is)\s+the\s+other(?:\s+one)?\s*\??\s*$)");
  return kPattern;
}
const RE2& OneOfCount() {
  static const RE2 kPattern(StrCat(R"(\bone\s+of\s+(?:the\s+)?()", kCount, R"()\b)"));
  return kPattern;
}

// Words after "what other" that are no noun of things, or that name a time or a figure of the
// rows rather than their kind ("what other year", "what other number").
bool NotANounOfThings(std::string_view word) {
  static constexpr std::array<std::string_view, 34> kWords = {
      "is",      "was",   "are",   "were",   "did",    "does",  "do",   "has",   "have",
      "had",     "can",   "will",  "one",    "ones",   "of",    "the",  "a",     "an",
      "year",    "years", "month", "months", "day",    "days",  "date", "dates", "season",
      "seasons", "time",  "times", "number", "amount", "total", "week"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// True when the reading asks for nothing yet: no figure, no column, no ranking.
bool NothingAsked(const Road& road) {
  return AsksForNothingYet(road) && !road.out.choices.sort && !road.out.asserts_one_row &&
         road.out.rows_claimed == 0;
}

// The one filter of the user's on a text column matching `is_kept`; null when none or more.
template <class Pred>
Filter* OneFilter(Choices& choices, const VTable& table, Pred is_kept) {
  Filter* found = nullptr;
  for (Filter& filter : choices.filters) {
    if (filter.from != "user" || !is_kept(filter)) continue;
    const VColumn* column = table.Column(filter.column);
    if (found != nullptr || column == nullptr || column->kind != "text") return nullptr;
    found = &filter;
  }
  return found;
}

// True when a condition other than the one on `column` picks rows.
bool OtherConditionPicks(const Choices& choices, std::string_view column) {
  return choices.period.has_value() ||
         std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
           return filter.from == "user" && !EqualFold(filter.column, column);
         });
}

void ListColumnOf(Road& road, const std::string& column) {
  Choices& choices = road.out.choices;
  choices.columns = {column};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(
      StrCat(column, " is shown for the others of the kind of the value left out"));
}

// "X and what other NOUN ...": the noun is taken as the kind of X.
bool ReadNounOfLeftOut(Road& road, const VTable& table) {
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, NounAfterAndOther(), &noun) &&
      !RE2::PartialMatch(road.lowered, NounBeforeOtherThan(), &noun) &&
      !RE2::PartialMatch(road.lowered, NounAfterBesidesOpening(), &noun)) {
    return false;
  }
  const ByteSpan span = road.SpanOf(noun);
  const std::string_view word(noun.data(), noun.size());
  if (!road.Free(span.start, span.end) || NotANounOfThings(word) || ClaimedCount(word) > 0) {
    return false;
  }
  Choices& choices = road.out.choices;
  const Filter* left_out = OneFilter(choices, table, [](const Filter& filter) {
    return filter.op == "!=" || filter.op == "not_in";
  });
  if (left_out == nullptr || !OtherConditionPicks(choices, left_out->column)) return false;
  const std::string column = left_out->column;
  ListColumnOf(road, column);
  road.Take(span.start, span.end);
  return true;
}

// "who else besides X ...", "besides X, who ...": X's column is listed.
bool ReadWhoOfLeftOut(Road& road, const VTable& table) {
  re2::StringPiece word_else;
  if (!RE2::PartialMatch(road.lowered, WhoAfterLeftOut(), &word_else)) return false;
  Choices& choices = road.out.choices;
  const Filter* left_out = OneFilter(choices, table, [](const Filter& filter) {
    return filter.op == "!=" || filter.op == "not_in";
  });
  if (left_out == nullptr || !OtherConditionPicks(choices, left_out->column)) return false;
  const std::string column = left_out->column;
  ListColumnOf(road, column);
  if (!word_else.empty()) road.TakeIfFree(word_else);
  return true;
}

// The one filter keeping the rows to the value said at [start, end) of the question.
Filter* FilterOfValueAt(Road& road, const VTable& table, size_t start, size_t end) {
  while (start < end && road.lowered[start] == ' ') ++start;
  while (end > start && road.lowered[end - 1] == ' ') --end;
  const std::string_view said = std::string_view(road.lowered).substr(start, end - start);
  return OneFilter(road.out.choices, table, [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_string() &&
           EqualFold(TrimSpaces(filter.values.front().get_ref<const std::string&>()), said);
  });
}

// "apart from X": the reading left X out already, but "apart" alone is no word of leaving out.
void TakeApartOfLeftOut(Road& road) {
  static const RE2 kApart(R"(\b(apart)\s+from\b)");
  re2::StringPiece apart;
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (!RE2::PartialMatch(road.lowered, kApart, &apart) ||
      std::none_of(filters.begin(), filters.end(), [](const Filter& filter) {
        return filter.from == "user" && (filter.op == "!=" || filter.op == "not_in");
      })) {
    return;
  }
  road.TakeIfFree(apart);
}

// "who else besides X": the column "who" lists already holds X, left out; "else" says so again.
void TakeElseOfListedLeftOut(Road& road) {
  static const RE2 kWhoElse(R"(\bwho\s+(else)\b)");
  re2::StringPiece word_else;
  const Choices& choices = road.out.choices;
  if (choices.output != "list" || choices.columns.size() != 1 ||
      !RE2::PartialMatch(road.lowered, kWhoElse, &word_else)) {
    return;
  }
  const bool left_out =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return filter.from == "user" && (filter.op == "!=" || filter.op == "not_in") &&
               EqualFold(filter.column, choices.columns.front());
      });
  if (left_out) road.TakeIfFree(word_else);
}

// "X and who else ...": X is left out, its column listed.
bool ReadNamedAndWhoElse(Road& road, const VTable& table) {
  static const RE2 kAndWhoElse(R"(\s+and\s+who\s+(else)\b)");
  re2::StringPiece word_else;
  if (!RE2::PartialMatch(road.lowered, kAndWhoElse, &word_else)) return false;
  const size_t else_at = road.OffsetOf(word_else);
  const size_t and_at = road.lowered.rfind(" and ", else_at);
  // The value runs from the opening or a comma to "and".
  const size_t comma = road.lowered.rfind(',', and_at);
  const size_t start = comma == std::string::npos ? 0 : comma + 1;
  Filter* kept = FilterOfValueAt(road, table, start, and_at);
  if (kept == nullptr || !OtherConditionPicks(road.out.choices, kept->column)) return false;
  kept->op = "!=";
  const std::string column = kept->column;
  ListColumnOf(road, column);
  road.TakeIfFree(word_else);
  return true;
}

// "X was one of two ..., who was the other?": X is left out and one other row claimed.
bool ReadOtherOfNamedOpening(Road& road, const VTable& table) {
  static const RE2 kOpening(R"(^\s*(.{3,60}?)\s+(?:was|is)\s+one\b)");
  re2::StringPiece named;
  if (!RE2::PartialMatch(road.lowered, OtherAskedAtEnd()) ||
      !RE2::PartialMatch(road.lowered, kOpening, &named)) {
    return false;
  }
  const size_t start = road.OffsetOf(named);
  Filter* kept = FilterOfValueAt(road, table, start, start + named.size());
  if (kept == nullptr || !OtherConditionPicks(road.out.choices, kept->column)) return false;
  re2::StringPiece count;
  if (RE2::PartialMatch(road.lowered, OneOfCount(), &count)) {
    // "one of three ..., who was the other" says two counts at once.
    if (ClaimedCount(std::string_view(count.data(), count.size())) != 2) return false;
    road.TakeIfFree(count);
  }
  kept->op = "!=";
  const std::string column = kept->column;
  ListColumnOf(road, column);
  road.out.rows_claimed = 1;
  return true;
}

// "... are X and who?": X is left out, and a count at the opening counts it too.
void ReadNamedAndWho(Road& road, const VTable& table) {
  re2::StringPiece named;
  if (!RE2::PartialMatch(road.lowered, NamedAndWhoAtEnd(), &named)) return;
  const std::string said(TrimSpaces(std::string_view(named.data(), named.size())));
  Choices& choices = road.out.choices;
  Filter* kept = OneFilter(choices, table, [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_string() &&
           EqualFold(TrimSpaces(filter.values.front().get_ref<const std::string&>()), said);
  });
  if (kept == nullptr || !OtherConditionPicks(choices, kept->column)) return;
  int claimed = 0;
  re2::StringPiece count, noun;
  if (RE2::PartialMatch(road.lowered, CountAtOpening(), &count, &noun)) {
    const ByteSpan span = road.SpanOf(count);
    claimed = ClaimedCount(std::string_view(count.data(), count.size())) - 1;
    if (!road.Free(span.start, span.end)) return;
    road.Take(span.start, span.end);
    const ByteSpan noun_span = road.SpanOf(noun);
    if (!noun.empty() && road.Free(noun_span.start, noun_span.end) &&
        !NotANounOfThings(std::string_view(noun.data(), noun.size()))) {
      road.Take(noun_span.start, noun_span.end);
    }
  }
  kept->op = "!=";
  const std::string column = kept->column;
  ListColumnOf(road, column);
  road.out.rows_claimed = claimed;
}

}  // namespace

bool NegationSaidOfValueBefore(const Road& road, size_t word_at, size_t value_at) {
  static const RE2 kBeing(R"((\b(?:is|are|was|were|from|in|at|for|with|on)\b))");
  if (word_at >= value_at || value_at > road.lowered.size()) return false;
  re2::StringPiece rest(road.lowered.data() + word_at, value_at - word_at);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kBeing, &verb)) {
    size_t before = road.OffsetOf(verb);
    while (before > word_at && road.lowered[before - 1] == ' ') --before;
    if (before > word_at && !road.Free(before - 1, before)) return true;
  }
  return false;
}

void ReadOtherRowsOfNamedValue(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeApartOfLeftOut(road);
  TakeElseOfListedLeftOut(road);
  if (!NothingAsked(road)) return;
  if (ReadNounOfLeftOut(road, *table) || ReadWhoOfLeftOut(road, *table) ||
      ReadNamedAndWhoElse(road, *table) || ReadOtherOfNamedOpening(road, *table)) {
    return;
  }
  ReadNamedAndWho(road, *table);
}

}  // namespace ks::answer::internal
