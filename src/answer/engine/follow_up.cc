#include "answer/engine/follow_up.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// The longest text still read as a follow-up: longer ones are questions of their own.
constexpr size_t kMaxFollowUpBytes = 120;

// A lead word, then the words that open a follow-up; group 1 is what the reader should keep.
const RE2& FollowUpPattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:and\s+|now\s+|ok(?:ay)?,?\s+)?)"
      R"((?:(?:the\s+)?same\s+(?:thing\s+)?(?:but\s+)?|(?:what|how)\s+about\s+|only\s+|just\s+|)"
      R"(also\s+|instead\s+|and\s+|now\s+)?)"
      R"(((?:for|in|over|during|with|by|split\s+by|broken\s+down\s+by)\b|)"
      R"((?:(?:what|how)\s+about|only|just)\b))");
  return kPattern;
}

const RE2& AlsoPattern() {
  static const RE2 kPattern(R"((?i)\b(?:also|too|as\s+well)\b)");
  return kPattern;
}

// The words by which a follow-up asks for groups: "by payment", "per week", "for each store",
// "monthly".
const RE2& GroupsWordPattern() {
  static const RE2 kPattern(
      R"((?i)\b(?:by|per|each|every|split|broken|grouped|breakdown|daily|weekly|monthly|)"
      R"(quarterly|yearly|annually)\b)");
  return kPattern;
}

// True when the follow-up was read as a grouping without a word that asks for groups: "only
// for members" over a column member keeps the members' rows, and regrouping by the column
// would answer another question.
bool GroupedUnasked(std::string_view text, bool grouped) {
  return grouped &&
         !RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), GroupsWordPattern());
}

bool Named(const Origin& from) { return from != "default"; }

bool HasColumn(const VTable& table, const std::string& column) {
  return table.Column(column) != nullptr;
}

// The filters of `previous` with `added` in place of any on the same column.
void AddFilters(std::vector<Filter>& filters, const std::vector<Filter>& added) {
  for (const Filter& filter : added) {
    std::erase_if(filters, [&](const Filter& old) { return EqualFold(old.column, filter.column); });
    filters.push_back(filter);
    filters.back().from = "user";
  }
}

// The new period, with a comparison that followed the old period moved along.
void SwapPeriod(Choices& choices, Period period, const Calendar& calendar) {
  period.from = "user";
  choices.period = std::move(period);
  if (!choices.compare) return;
  const std::string phrase = Lower(choices.compare->phrase);
  std::optional<Period> moved;
  if (phrase == "previous period") moved = calendar.Previous(*choices.period);
  if (phrase == "same period last year") moved = calendar.YearBefore(*choices.period);
  if (moved) {
    moved->from = choices.compare->from;
    choices.compare = std::move(moved);
  }
}

void SwapGroupings(Choices& choices, const std::vector<Grouping>& groupings, bool also) {
  if (!also) choices.groupings.clear();
  for (const Grouping& grouping : groupings) {
    const bool known =
        std::any_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& old) {
          return EqualFold(old.column, grouping.column) && old.grain == grouping.grain;
        });
    if (known) continue;
    choices.groupings.push_back(grouping);
    choices.groupings.back().from = "user";
  }
  // The kind of answer follows the new grouping; a top N stays with a ranking only.
  if (choices.output == "number" || choices.output == "ranking" || choices.output == "trend") {
    choices.output.clear();
    choices.output_from.clear();
  }
  if (choices.output.empty()) choices.top.reset();
}

// Whether the reading names only what a follow-up may change.
bool OnlyFollowUpParts(const Parsed& parsed) {
  const Choices& read = parsed.choices;
  const bool measure_named = std::any_of(read.measures.begin(), read.measures.end(),
                                         [](const Measure& m) { return Named(m.from); });
  return !measure_named && !read.compare && read.share_of.empty() && read.columns.empty() &&
         !read.top && !read.bin && parsed.leftover.empty() && parsed.shortcut.empty() &&
         !parsed.wants_change && !parsed.wants_share && !parsed.wants_list && !parsed.wants_rank;
}

}  // namespace

bool LooksLikeFollowUp(std::string_view text) {
  return text.size() <= kMaxFollowUpBytes &&
         RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), FollowUpPattern());
}

std::string_view FollowUpBody(std::string_view text) {
  re2::StringPiece keep;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), FollowUpPattern(), &keep)) {
    return text;
  }
  size_t from = static_cast<size_t>(keep.data() - text.data());
  // A group of lead words alone ("what about", "only") is for the pattern, not the reader.
  const std::string first = Lower(text.substr(from, std::min<size_t>(keep.size(), 4)));
  if (first == "what" || first == "how " || first == "only" || first == "just") {
    from += keep.size();
  }
  return TrimSpace(text.substr(from));
}

std::optional<Choices> ApplyFollowUp(const Choices& previous, const Parsed& parsed,
                                     std::string_view text, const Vocab& vocab,
                                     const Calendar& calendar) {
  const VTable* table = vocab.Table(previous.table);
  if (table == nullptr || !OnlyFollowUpParts(parsed)) return std::nullopt;
  const Choices& read = parsed.choices;
  std::vector<Filter> filters;
  for (const Filter& filter : read.filters) {
    if (!Named(filter.from)) continue;
    if (!HasColumn(*table, filter.column)) return std::nullopt;
    filters.push_back(filter);
  }
  std::vector<Grouping> groupings;
  for (const Grouping& grouping : read.groupings) {
    if (!Named(grouping.from)) continue;
    const std::string& column = grouping.column.empty() ? previous.date_column : grouping.column;
    if (column.empty() || !HasColumn(*table, column)) return std::nullopt;
    groupings.push_back(grouping);
    groupings.back().column = column;
  }
  const std::optional<Period> period =
      read.period && Named(read.period->from) ? read.period : std::nullopt;
  if (filters.empty() && groupings.empty() && !period) return std::nullopt;
  if (GroupedUnasked(text, !groupings.empty())) return std::nullopt;

  Choices next = previous.Clone();
  next.notes.clear();
  AddFilters(next.filters, filters);
  if (period) SwapPeriod(next, *period, calendar);
  if (!groupings.empty()) {
    SwapGroupings(next, groupings,
                  RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), AlsoPattern()));
  }
  return next;
}

}  // namespace ks::answer
