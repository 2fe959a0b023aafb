#include "answer/reader.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/best_paid.h"
#include "answer/character_references.h"
#include "answer/count_word_slips.h"
#include "answer/counted_noun.h"
#include "answer/data_date_order.h"
#include "answer/gap_word_slips.h"
#include "answer/idle_words.h"
#include "answer/missing_apostrophes.h"
#include "answer/number_words.h"
#include "answer/reader_asides.h"
#include "answer/reader_cell_options.h"
#include "answer/reader_phrasing.h"
#include "answer/reader_place_said.h"
#include "answer/reader_road.h"
#include "answer/reader_slips.h"
#include "answer/reader_table_subject_name.h"
#include "answer/reader_typed_accents.h"
#include "answer/reader_years_joined.h"
#include "answer/record_extremes.h"
#include "answer/reworded_verbs.h"
#include "answer/terse_forms.h"
#include "answer/where_at_extreme.h"
#include "answer/where_figure_at_extreme.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using internal::Road;

// How many to show said in words, as "the three countries" or "top ten"; one to twenty only.
constexpr std::string_view kCountWordsFromTwo =
    "two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|"
    "sixteen|seventeen|eighteen|nineteen|twenty";

// The count a rank pattern caught, in digits or words; 0 when it is neither.
int CountOf(std::string_view said) {
  constexpr int kLastCountWord = 20;
  const std::string lower = Lower(said);
  if (const std::optional<int> n = CardinalWordValue(lower); n && *n >= 1 && *n <= kLastCountWord) {
    return *n;
  }
  int n = 0;
  return absl::SimpleAtoi(lower, &n) ? n : 0;
}

// A count word joined on by a hyphen describes a thing ("the three-letter code", "a 5-star
// hotel"), it never says how many to show.
bool JoinedByHyphen(std::string_view question, const re2::StringPiece& said) {
  const size_t end = static_cast<size_t>(said.data() - question.data()) + said.size();
  return end < question.size() && question[end] == '-';
}

// The verbs that ask to change data when they open a question.
const RE2& WriteVerbPattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:please\s+|can\s+you\s+|could\s+you\s+|kindly\s+)?(delete|remove|drop|truncate|update|insert|increase|decrease|raise|reduce|set|modify|alter|create|grant|revoke|rename|erase|purge|wipe|overwrite|edit|change\s+the|add\s+a\s+new|add\s+new|mark|cancel)\b)");
  return kPattern;
}

const RE2& WriteStatementPattern() {
  static const RE2 kPattern(
      R"((?i)\b(delete\s+from|drop\s+table|truncate\s+table|insert\s+into|update\s+\S+\s+set|alter\s+table|create\s+table|grant\s+\w+\s+on)\b)");
  return kPattern;
}

// The word after an opening verb that shows the verb is a noun of a read question: "Increase
// in sales", "Set of customers", "Drop vs last year". A verb that ends the question is a noun
// too ("Sales increase?" never opens with it, but "Increase?" asks about one).
const RE2& NounUsePattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:$|[?.!]|(?:in|of|on|at|for|from|by|over|across|between|during|since|vs\.?|versus|per|rate|rates|ratio|trend|trends|compared|is|was|were|are|has|had|and|or)\b))");
  return kPattern;
}

// What "create" may make in a read question.
const RE2& CreateReadPattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:an?\s+|the\s+|me\s+an?\s+)?(?:chart|graph|report|summary|list|breakdown|pie|bar|line|view|table\s+of|dashboard)\b)");
  return kPattern;
}

const RE2& ShortcutPattern() {
  static const RE2 kPattern(R"((?i)^\s*/(top|bottom|trend|compare|share|list)\b\s*(\d+)?)");
  return kPattern;
}

const RE2& MentionPattern() {
  static const RE2 kPattern(R"re(@(?:"([^"]+)"|\[([^\]]+)\]|([\p{L}\p{N}_.]+)))re");
  return kPattern;
}

const RE2& TopPattern() {
  static const RE2 kPattern(StrCat(
      R"((?i)\b(top|best|highest|largest|biggest|leading|bottom|worst|lowest|smallest|least)\s+(\d{1,4}|one|)",
      kCountWordsFromTwo, R"()\b)"));
  return kPattern;
}

// "one" is left out here: "the one with the highest price" names a row, not how many.
const RE2& WhichNumberPattern() {
  static const RE2 kPattern(
      StrCat(R"((?i)\b(?:which|what|the|list|show)\s+(\d{1,4}|)", kCountWordsFromTwo, R"()\b)"));
  return kPattern;
}

// "3 states with the lowest rate": a count that opens the question before a plural noun says
// how many of those things are asked for, as "which 3 states" does.
const RE2& OpeningNumberPattern() {
  static const RE2 kPattern(StrCat(R"((?i)^\s*(\d{1,4}|)", kCountWordsFromTwo, R"()\s+[a-z]+s\b)"));
  return kPattern;
}

const RE2& GrainPattern() {
  static const RE2 kPattern(
      R"((?i)\b(?:(daily|weekly|monthly|quarterly|yearly|annually|annual)|(by|per|each|every|for\s+each|month\s+by|which|what)\s+(weekdays?|days?\s+of\s+(?:the\s+)?week|day|week|month|quarter|financial\s+year|fiscal\s+year|fy|calendar\s+year|year))\b)");
  return kPattern;
}

const RE2& ChangePattern() {
  static const RE2 kPattern(
      R"((?i)\b(grow|grew|growth|change|changed|increase|increased|decrease|decreased|decline|declined|drop|dropped|rise|rose|fell|fall|up|down|compared?|comparison|versus|vs\.?|against|over\s+last|moved?|what\s+moved|why)\b)");
  return kPattern;
}

const RE2& SharePattern() {
  static const RE2 kPattern(
      R"((?i)\b(share|percentage|percent|proportion|fraction|portion|mix|%)\b|\b(?:what|which|the)\s+%|)"
      R"((?:^|\s)%\s+of\b)");
  return kPattern;
}

const RE2& ListPattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:list|show\s+(?:me\s+)?(?:the\s+)?(?:names|details|list))\b)");
  return kPattern;
}

const RE2& RankPattern() {
  static const RE2 kPattern(
      R"((?i)\b(top|best|most|highest|largest|biggest|greatest|leading|bottom|worst|lowest|least|fewest|smallest|rank|ranking)\b)");
  return kPattern;
}

re2::StringPiece Piece(std::string_view text) { return {text.data(), text.size()}; }

// The first match of `re` in `text` with `groups` submatches beyond the whole; false when none.
bool FindIn(const RE2& re, std::string_view text, std::vector<re2::StringPiece>& groups,
            size_t from = 0) {
  groups.assign(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1, {});
  const re2::StringPiece piece = Piece(text);
  return re.Match(piece, from, piece.size(), RE2::UNANCHORED, groups.data(),
                  static_cast<int>(groups.size()));
}

size_t Offset(std::string_view text, re2::StringPiece part) {
  return static_cast<size_t>(part.data() - text.data());
}

// The first rank word of `question` from `from`, in `groups` as RankPattern's; false when none.
// "At least" and "at most" bound a figure ("at least 5 goals"): they rank nothing.
bool FindRankWord(std::string_view question, std::vector<re2::StringPiece>& groups,
                  size_t from = 0) {
  static const RE2 kAtBefore(R"((?i)(?:^|\W)at\s+$)");
  while (FindIn(RankPattern(), question, groups, from)) {
    const size_t start = Offset(question, groups[1]);
    const std::string word = Lower(std::string_view(groups[1].data(), groups[1].size()));
    if ((word != "least" && word != "most") ||
        !RE2::PartialMatch(Piece(question.substr(0, start)), kAtBefore)) {
      return true;
    }
    from = start + groups[1].size();
  }
  return false;
}

std::string_view View(re2::StringPiece piece) { return {piece.data(), piece.size()}; }

bool AscWord(std::string_view word) {
  const std::string lower = Lower(word);
  return lower == "bottom" || lower == "worst" || lower == "lowest" || lower == "smallest" ||
         lower == "least" || lower == "fewest";
}

// True when the rank word `said` only says how the ranking is shown ("lowest first", "from
// highest to lowest"), not which end is asked for.
bool SaysShownOrder(std::string_view question, re2::StringPiece said) {
  static const RE2 kAfter(R"((?i)^\s+(?:first|last|to)\b)");
  static const RE2 kBefore(R"((?i)\b(?:from|to)\s+$)");
  const size_t start = Offset(question, said);
  const size_t end = start + said.size();
  return RE2::PartialMatch(Piece(question.substr(end)), kAfter) ||
         RE2::PartialMatch(Piece(question.substr(0, start)), kBefore);
}

// True when `said`, the word that asks for a ranking, asks for the low end. "Top" only says a
// ranking is asked: "the top 3 states with the lowest rate" ranks from the lowest, so the next
// rank word after it (from `after`) that says an end decides. "Rank" says no end either, and is
// often a column's name ("which rank won the fewest silver").
bool LowRankWord(std::string_view question, re2::StringPiece said, size_t after) {
  const std::string first = Lower(View(said));
  if (first != "top" && first != "rank" && first != "ranking") return AscWord(first);
  std::vector<re2::StringPiece> next;
  for (size_t from = after; FindRankWord(question, next, from);
       from = Offset(question, next[1]) + next[1].size()) {
    const std::string word = Lower(View(next[1]));
    if (word == "top" || word == "rank" || word == "ranking" || SaysShownOrder(question, next[1])) {
      continue;
    }
    return AscWord(word);
  }
  return false;
}

std::string_view TrimSpace(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

void ReadShortcut(Road& road) {
  std::vector<re2::StringPiece> groups;
  if (!FindIn(ShortcutPattern(), road.question, groups)) return;
  Parsed& out = road.out;
  Choices& choices = out.choices;
  out.shortcut = Lower(View(groups[1]));
  road.Take(Offset(road.question, groups[0]), Offset(road.question, groups[0]) + groups[0].size());
  const bool bottom = out.shortcut == "bottom";
  if (!groups[2].empty()) {
    uint64_t n = 0;
    if (!absl::SimpleAtoi(ToAbsl(View(groups[2])), &n) ||
        n > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
      n = static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    choices.top = Top{.n = static_cast<int>(n), .asc = bottom, .from = "user"};
  }
  if (out.shortcut == "top" || bottom) {
    choices.output = "ranking";
    choices.output_from = "user";
    if (!choices.top) choices.top = Top{.n = 5, .asc = bottom, .from = "user"};
  } else if (out.shortcut == "compare") {
    out.wants_change = true;
  } else {
    choices.output = out.shortcut;
    choices.output_from = "user";
  }
}

// The table that has a column for every mentioned name, the one with most columns first.
const VTable* CommonTable(const Vocab& vocab, const std::vector<std::string>& names) {
  const VTable* best = nullptr;
  for (const VTable& table : vocab.Tables()) {
    bool all = true;
    for (const std::string& name : names) all = all && table.Column(name) != nullptr;
    if (all && (best == nullptr || table.Columns().size() > best->Columns().size())) best = &table;
  }
  return best;
}

void ReadMentions(Road& road) {
  struct Mention {
    size_t start = 0;
    size_t end = 0;
    std::string name;
  };
  // Cheap test first: every mention begins with "@", which few questions hold.
  if (road.question.find('@') == std::string_view::npos) return;
  std::vector<Mention> mentions;
  std::vector<re2::StringPiece> groups;
  for (size_t from = 0;
       from < road.question.size() && FindIn(MentionPattern(), road.question, groups, from);) {
    Mention mention;
    mention.start = Offset(road.question, groups[0]);
    mention.end = mention.start + groups[0].size();
    for (size_t group = 1; group < groups.size(); ++group) {
      if (groups[group].data() != nullptr) mention.name = std::string(View(groups[group]));
    }
    mentions.push_back(std::move(mention));
    from = std::max(mentions.back().end, mentions.back().start + 1);
  }
  if (mentions.empty()) return;

  const VTable* common = nullptr;
  if (mentions.size() >= 2) {
    std::vector<std::string> names;
    for (const Mention& mention : mentions) names.push_back(mention.name);
    common = CommonTable(road.vocab, names);
  }
  for (const Mention& mention : mentions) {
    ColumnRef ref;
    if (common != nullptr) {
      ref = {common, common->Column(mention.name)};
    } else {
      ref = FindColumn(road.vocab, mention.name);
    }
    if (ref.column == nullptr) continue;
    road.Take(mention.start, mention.end);
    road.out.mentions.push_back(ref.column->name);
    road.mentioned.push_back(ref);
  }
}

void ReadPeriods(Road& road) {
  Parsed& out = road.out;
  out.periods = FindPeriods(road.calendar, road.question);
  std::vector<Found> words = PeriodWords(road.vocab, road.lowered, road.calendar, out.periods);
  for (Found& found : words) out.periods.push_back(std::move(found));
  ReadYearJoinedByAnd(road);
  for (const Found& found : out.periods) {
    if (found.as_of) {
      const size_t end = std::min(found.end, road.question.size());
      const size_t start = std::min(found.at, end);
      out.hints.push_back(StrCat("“", TrimSpace(road.question.substr(start, end - start)),
                                 "” is a point in time, not a period"));
      continue;
    }
    if (!found.period && found.marker.empty()) {  // a date said but left unread
      out.hints.push_back(found.note);
      continue;
    }
    road.Take(found.at, found.end);
    if (!found.note.empty()) out.choices.notes.push_back(found.note);
  }
}

void ReadTop(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.top) return;
  std::vector<re2::StringPiece> groups;
  if (FindIn(TopPattern(), road.question, groups) &&
      !Lower(road.question.substr(0, Offset(road.question, groups[0]))).ends_with("at ") &&
      !JoinedByHyphen(road.question, groups[2])) {
    const int n = CountOf(View(groups[2]));
    const size_t start = Offset(road.question, groups[0]);
    choices.top = Top{.n = n,
                      .asc = LowRankWord(road.question, groups[1], start + groups[0].size()),
                      .from = "user"};
    road.Take(start, start + groups[0].size());
    return;
  }
  std::vector<re2::StringPiece> rank;
  if ((FindIn(WhichNumberPattern(), road.question, groups) ||
       FindIn(OpeningNumberPattern(), road.question, groups)) &&
      FindRankWord(road.question, rank) && !JoinedByHyphen(road.question, groups[1])) {
    const int n = CountOf(View(groups[1]));
    if (n < 1 || n > 999) return;
    // "which 3 origins have the lowest horsepower": the rank word says which end.
    choices.top = Top{.n = n, .asc = AscWord(View(rank[1])), .from = "user"};
    const size_t start = Offset(road.question, groups[1]);
    road.Take(start, start + groups[1].size());
  }
}

// A grain ranked by the words before it ("the best month for sales", "the most profitable
// year", "the highest profit month") asks which one, as "which month" does.
const RE2& RankedGrainPattern() {
  static const RE2 kPattern(
      R"((?i)\b(?:(?:best|worst|top|highest|lowest|biggest|largest|smallest|busiest|quietest|)"
      R"(strongest|weakest)(?:\s+[a-z]+)?|most\s+[a-z]+|least\s+[a-z]+)\s+)"
      R"((day|week|month|quarter|year)\b([-']?))");
  return kPattern;
}

// "year with the most precipitation", "the month with the lowest sales": a grain opening the
// question before a superlative asks which one, as "which year" does.
const RE2& OpeningGrainWithPattern() {
  static const RE2 kPattern(
      R"((?i)^\s*(?:(?:show|tell|give)\s+me\s+)?(?:the\s+)?(day|week|month|quarter|year)\s+)"
      R"((?:with|that\s+had|that\s+has|having)\s+the\s+)"
      R"((?:most|highest|largest|biggest|greatest|lowest|least|smallest|fewest)\b)");
  return kPattern;
}

// True when the grain's words at [grain_at, grain_end) go on to name a longer period it is a place
// in ("month of the year", "day of the month"); "day of the week" is the weekday grain itself.
bool GrainWithinPeriod(const Road& road) {
  static const RE2 kWithin(
      R"(^\s+(?:of|in)\s+(?:the\s+|a\s+|each\s+|any\s+|every\s+)?(year|month|week)\b)");
  if (road.grain == "weekday") return false;
  re2::StringPiece longer;
  const re2::StringPiece after(road.lowered.data() + road.grain_end,
                               road.lowered.size() - road.grain_end);
  if (!RE2::PartialMatch(after, kWithin, &longer)) return false;
  const std::string_view said(longer.data(), longer.size());
  return said != road.grain && road.grain != "year";
}

// "the 3 years with the most deaths", "top 5 days for sales": the grain said in the plural right
// after the count of a ranking read already; its word, nullopt when none.
std::optional<re2::StringPiece> TopGrain(const Road& road) {
  static const RE2 kPattern(StrCat(
      R"((?i)(?:^\s*|\b(?:top|bottom|best|worst|highest|lowest|the|which|what)\s+)(?:\d{1,3}|)",
      kCountWordsFromTwo, R"()\s+(days|weeks|months|quarters|years)\b)"));
  std::vector<re2::StringPiece> groups;
  if (!road.out.choices.top || road.out.choices.top->n < 2 ||
      !FindIn(kPattern, road.question, groups)) {
    return std::nullopt;
  }
  return groups[1];
}

void ReadGrain(Road& road) {
  std::vector<re2::StringPiece> groups;
  if (!FindIn(GrainPattern(), road.question, groups)) {
    std::vector<re2::StringPiece> ranked;
    // "the highest month-end balance" names no grain.
    const bool ranked_grain =
        (FindIn(RankedGrainPattern(), road.question, ranked) && ranked[2].empty()) ||
        FindIn(OpeningGrainWithPattern(), road.question, ranked);
    const std::optional<re2::StringPiece> top_grain = ranked_grain ? std::nullopt : TopGrain(road);
    if (!ranked_grain && !top_grain) return;
    if (top_grain) ranked = {*top_grain, *top_grain};
    std::string word = Lower(View(ranked[1]));
    if (top_grain) word.pop_back();
    road.grain_asked = true;
    road.grain = word == "day"                  ? "day"
                 : word == "week"               ? "week"
                 : word == "month"              ? "month"
                 : word == "quarter"            ? "quarter"
                 : road.calendar.FYStart() != 1 ? "fy"
                                                : "year";
    road.grain_at = Offset(road.question, ranked[1]);
    road.grain_end = road.grain_at + ranked[1].size();
    road.Take(road.grain_at, road.grain_end);
    road.grain_within_period = GrainWithinPeriod(road);
    return;
  }
  const std::string word = Lower(View(groups[1].data() != nullptr ? groups[1] : groups[3]));
  // "by day or by night" over cells Day and Night offers two cells, not a grain.
  if (groups[3].data() != nullptr &&
      GrainWordOfferedAsCell(road, word, Offset(road.question, groups[0]),
                             Offset(road.question, groups[0]) + groups[0].size())) {
    return;
  }
  if (groups[1].data() != nullptr) road.grain_word = word;
  const std::string before = Lower(View(groups[2]));
  road.grain_asked = before == "which" || before == "what";
  if (word.starts_with("weekday") || Contains(word, " of")) {
    road.grain = "weekday";
  } else if (word.starts_with("da")) {
    road.grain = "day";
  } else if (word.starts_with("week")) {
    road.grain = "week";
  } else if (word.starts_with("month")) {
    road.grain = "month";
  } else if (word.starts_with("quarter")) {
    road.grain = "quarter";
  } else if (word == "fy" || Contains(word, "financial") || Contains(word, "fiscal")) {
    road.grain = "fy";
  } else if (road.calendar.FYStart() != 1 && !Contains(word, "calendar")) {
    road.grain = "fy";
  } else {
    road.grain = "year";
  }
  road.grain_at = Offset(road.question, groups[0]);
  road.grain_end = road.grain_at + groups[0].size();
  road.Take(road.grain_at, road.grain_end);
  road.grain_within_period = GrainWithinPeriod(road);
}

// Two found periods that name different date ranges.
bool TwoDateRanges(const std::vector<Found>& periods) {
  absl::flat_hash_set<std::string> ranges;
  for (const Found& found : periods) {
    if (found.as_of || !found.period || !found.marker.empty()) continue;
    ranges.insert(found.period->start + found.period->end);
  }
  return ranges.size() >= 2;
}

// True when a word of change is said, other than the "up" of a verb of being seen ("which type
// shows up the least", "turned up"), which says nothing rose.
bool ChangeWordSaid(std::string_view question) {
  static const RE2 kSeenVerb(
      R"((?i)\b(?:shows?|showed|shown|turns?|turned|comes?|came|crops?|cropped|pops?|popped)\s+$)");
  re2::StringPiece rest = Piece(question);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, ChangePattern(), &word)) {
    const size_t start = Offset(question, word);
    if (Lower(View(word)) != "up" ||
        !RE2::PartialMatch(Piece(question.substr(0, start)), kSeenVerb)) {
      return true;
    }
  }
  return false;
}

void ReadIntents(Road& road) {
  Parsed& out = road.out;
  const re2::StringPiece question = Piece(road.question);
  bool marker = false;
  for (const Found& found : out.periods) marker = marker || !found.marker.empty();
  const bool change_words = ChangeWordSaid(road.question);
  const bool change_otherwise = out.wants_change || marker || TwoDateRanges(out.periods);
  out.wants_change = change_otherwise || change_words;
  road.change_from_words_only = change_words && !change_otherwise;
  out.wants_share = RE2::PartialMatch(question, SharePattern());
  out.wants_trend = internal::AsksForTrend(road);
  out.wants_list = RE2::PartialMatch(question, ListPattern());
  std::vector<re2::StringPiece> groups;
  const bool rank_word = FindRankWord(road.question, groups);
  out.wants_rank = rank_word || out.choices.top.has_value();
  out.rank_asc = rank_word && LowRankWord(road.question, groups[1],
                                          Offset(road.question, groups[1]) + groups[1].size());
}

}  // namespace

namespace internal {

bool AsksForTrend(const Road& road) {
  // Financial years and days of the week are compared side by side, not followed over time.
  const bool over_time = !road.grain.empty() && road.grain != "fy" && road.grain != "weekday";
  return over_time || Contains(road.lowered, "trend") || Contains(road.lowered, "over time");
}

bool IsChangeWord(std::string_view lower_word) {
  return RE2::FullMatch(Piece(lower_word), ChangePattern());
}

bool ChangeWordOutside(const Road& road, const std::vector<std::pair<size_t, size_t>>& spans) {
  re2::StringPiece rest = Piece(road.question);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, ChangePattern(), &word)) {
    const size_t start = Offset(road.question, word);
    const size_t end = start + word.size();
    const auto inside = [&](const auto& span) { return span.first <= start && end <= span.second; };
    if (std::none_of(spans.begin(), spans.end(), inside)) return true;
  }
  return false;
}

}  // namespace internal

nlohmann::ordered_json Parsed::Json() const {
  nlohmann::ordered_json out;
  out["choices"] = nlohmann::ordered_json::parse(choices.Json(), nullptr, false);
  out["complete"] = complete;
  if (!shortcut.empty()) out["shortcut"] = shortcut;
  if (!mentions.empty()) out["mentions"] = mentions;
  if (!leftover.empty()) out["leftover"] = leftover;
  if (!hints.empty()) out["hints"] = hints;
  if (writes_data) out["writes_data"] = true;
  return out;
}

bool WritesData(std::string_view text) {
  const re2::StringPiece piece = Piece(text);
  if (RE2::PartialMatch(piece, WriteStatementPattern())) return true;
  std::vector<re2::StringPiece> groups;
  if (!FindIn(WriteVerbPattern(), text, groups)) return false;
  // The opening word only asks for a change when it is used as a verb.
  const re2::StringPiece rest = piece.substr(groups[0].size());
  if (RE2::PartialMatch(rest, NounUsePattern())) return false;
  if (EqualFold(View(groups[1]), "create") && RE2::PartialMatch(rest, CreateReadPattern())) {
    return false;
  }
  return true;
}

std::vector<Found> PeriodWords(const Vocab& vocab, std::string_view lowered,
                               const Calendar& calendar, const std::vector<Found>& found) {
  std::vector<Found> added;
  const auto overlaps = [&](size_t start, size_t end) {
    const auto hits = [&](const Found& other) { return start < other.end && other.at < end; };
    return std::any_of(found.begin(), found.end(), hits) ||
           std::any_of(added.begin(), added.end(), hits);
  };
  for (const Rule& rule : vocab.rules) {
    const RuleMachine& machine = rule.machine;
    if (machine.kind != "word" || machine.word.empty() || machine.phrase.empty()) continue;
    const std::optional<Period> period = Resolve(calendar, machine.phrase);
    if (!period) continue;
    const std::string word = Lower(TrimSpace(machine.word));
    for (const auto& [start, end] : WordIndex(lowered, word)) {
      if (overlaps(start, end)) continue;
      Found place;
      place.at = start;
      place.end = end;
      place.period = *period;
      place.period->from = "rule";
      place.note = StrCat("“", machine.word, "” read as ", Lower(period->label),
                          " (a rule in the data dictionary)");
      added.push_back(std::move(place));
    }
  }
  return added;
}

namespace {

// Two neighbouring letters of an asking word typed the wrong way round ("avergae", "mnay")
// leave the question unread, though nothing else could be meant.
// The asking word that `lower_word` is with one pair of neighbouring letters swapped; empty when
// none is.
std::string_view AskingWordSwapped(std::string_view lower_word) {
  for (const std::string_view asking : internal::AskingWords()) {
    if (asking.size() != lower_word.size() || asking == lower_word) continue;
    size_t first = 0;
    while (asking[first] == lower_word[first]) ++first;
    if (first + 1 < asking.size() && asking[first] == lower_word[first + 1] &&
        asking[first + 1] == lower_word[first] &&
        asking.substr(first + 2) == lower_word.substr(first + 2)) {
      return asking;
    }
  }
  return {};
}

// True when a word of a column's name or of a sampled value of `vocab` is `lower_word`: the
// data's own word is never taken for a slip.
bool VocabularyHolds(const Vocab& vocab, std::string_view lower_word) {
  const auto holds = [&](std::string_view text) {
    const std::string words = Words(text);
    return !WordIndex(words, lower_word).empty();
  };
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (holds(column.name) || std::any_of(column.samples.begin(), column.samples.end(), holds)) {
        return true;
      }
    }
  }
  return false;
}

// Writes into `fixed` the question with each asking word typed with two letters swapped put
// right, byte for byte over the same places, and a note for each; false when none is.
bool FixSwappedLetters(const Vocab& vocab, std::string_view question, std::string& fixed,
                       std::vector<std::string>& notes) {
  constexpr size_t kShortestSlip = 4;
  bool any = false;
  for (const auto& [at, end] : LetterRuns(question)) {
    const std::string_view typed = question.substr(at, end - at);
    const std::string lower = Lower(typed);
    const std::string_view meant =
        typed.size() >= kShortestSlip ? AskingWordSwapped(lower) : std::string_view();
    if (!meant.empty() && !VocabularyHolds(vocab, lower)) {
      if (!any) fixed = std::string(question);
      any = true;
      for (size_t index = 0; index < meant.size(); ++index) {
        const bool upper = absl::ascii_isupper(static_cast<unsigned char>(typed[index]));
        fixed[at + index] =
            upper ? absl::ascii_toupper(static_cast<unsigned char>(meant[index])) : meant[index];
      }
      notes.push_back(StrCat("“", typed, "” read as “", meant, "”"));
    }
  }
  return any;
}

Parsed ParseAsWritten(const Vocab& vocab, std::string_view question, const Calendar& calendar) {
  Parsed out;
  out.choices.v = 1;
  out.choices.source_id = vocab.source_id;
  if (WritesData(question)) {
    out.writes_data = true;
    return out;
  }
  const internal::AskedAs asked = internal::AsWhichQuestion(question);
  Road road(vocab, asked.text, calendar, out);
  road.one_claimed = asked.one_claimed;
  road.any_one_asked = asked.any_one_asked;
  ReadShortcut(road);
  ReadMentions(road);
  ReadPeriods(road);
  ReadTop(road);
  ReadGrain(road);
  internal::ReadGrainOfNamedEvent(road);
  ReadIntents(road);
  internal::ReadTerms(road);
  return out;
}

// True for an ASCII letter or digit.
bool AsciiWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Writes a name typed as its column is headed ("average temp_max", "unit_price by ship_mode")
// in words, as the vocabulary names columns and slug cells; an @-mention keeps its name as
// written. False, `spaced` untouched, when no underscore joins two words outside a mention.
bool SpaceUnderscores(std::string_view question, std::string& spaced) {
  bool changed = false;
  bool in_mention = false;
  for (size_t at = 0; at < question.size(); ++at) {
    const char c = question[at];
    if (c == '@') in_mention = true;
    if (in_mention && (c == ' ' || c == ']')) in_mention = false;
    if (c != '_' || in_mention || at == 0 || at + 1 == question.size() ||
        !AsciiWordByte(question[at - 1]) || !AsciiWordByte(question[at + 1])) {
      continue;
    }
    if (!changed) spaced = std::string(question);
    spaced[at] = ' ';
    changed = true;
  }
  return changed;
}

// True when the reading bounds its rows by `year`: a period of it, or a condition on a column
// holding it.
bool ReadsYear(const Parsed& parsed, int year) {
  const Choices& choices = parsed.choices;
  const std::string said = std::to_string(year);
  if (choices.period && choices.period->phrase.find(said) != std::string::npos) return true;
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return std::any_of(filter.values.begin(), filter.values.end(), [&](const auto& value) {
      return value == nlohmann::json(year) || value == nlohmann::json(said);
    });
  });
}

Parsed ParseTyped(const Vocab& vocab, std::string_view question, const Calendar& calendar) {
  // A question copied from a web page is read as the page shows it ("&#931;" is "Σ").
  std::string referenced;
  if (internal::DecodeCharacterReferences(question, referenced)) question = referenced;
  // Read with its accents folded, as the vocabulary's words are matched: "Pokémon" meets a
  // file's "pokemon", and "region" its "Région". Values still go into SQL as stored.
  const std::string_view typed = question;
  std::string folded;
  if (MayHoldAccents(question)) {
    folded = FoldAccents(question);
    question = folded;
  }
  // "per cent" is read as the one word "percent": "per" would otherwise group by a "cent".
  std::string joined;
  if (internal::JoinPerCent(question, joined)) question = joined;
  // A statement that writes is refused as typed.
  std::string spaced;
  if (!WritesData(question) && SpaceUnderscores(question, spaced)) question = spaced;
  std::string apostrophes;
  if (internal::RestoreApostrophes(vocab, question, apostrophes)) question = apostrophes;
  std::string fixed;
  std::vector<std::string> slips;
  if (FixSwappedLetters(vocab, question, fixed, slips)) question = fixed;
  Parsed parsed =
      internal::ReadAsides(vocab, question, calendar, ParseAsWritten(vocab, question, calendar));
  // A word of the data typed with a slip is read as that word only where the question as typed
  // stays unread and the mended one reads whole.
  std::string mended;
  std::vector<std::string> mends;
  if (!parsed.complete && !parsed.writes_data &&
      internal::MendSlips(vocab, question, parsed.leftover, mended, mends)) {
    Parsed reread =
        internal::ReadAsides(vocab, mended, calendar, ParseAsWritten(vocab, mended, calendar));
    if (reread.complete) {
      parsed = std::move(reread);
      for (std::string& mend : mends) slips.push_back(std::move(mend));
    }
  }
  // The word that asks for a gap typed with a slip is read so only where the mended question
  // reads whole as a gap.
  std::string gap_mended;
  std::vector<std::string> gap_mends;
  if (!parsed.complete && !parsed.writes_data &&
      internal::MendGapWord(question, parsed.leftover, gap_mended, gap_mends)) {
    Parsed reread = internal::ReadAsides(vocab, gap_mended, calendar,
                                         ParseAsWritten(vocab, gap_mended, calendar));
    if (reread.complete && reread.choices.output == "difference") {
      parsed = std::move(reread);
      for (std::string& mend : gap_mends) slips.push_back(std::move(mend));
    }
  }
  // "where" typed for "were", or the counted noun left singular, is read so only where the
  // mended question reads whole.
  std::string count_mended;
  std::vector<std::string> count_mends;
  if (!parsed.complete && !parsed.writes_data &&
      internal::MendCountWords(question, parsed.leftover, count_mended, count_mends)) {
    Parsed reread = internal::ReadAsides(vocab, count_mended, calendar,
                                         ParseAsWritten(vocab, count_mended, calendar));
    if (reread.complete) {
      parsed = std::move(reread);
      for (std::string& mend : count_mends) slips.push_back(std::move(mend));
    }
  }
  // A question typed in short ("no. of cars", "max temp 2015", "where status = paid") is read
  // again with its short forms spelled out, and that reading kept only where it is whole and,
  // for a bare year, reads the year as such.
  if (!parsed.complete && !parsed.writes_data) {
    if (const std::optional<internal::SpelledOut> spelled =
            internal::SpellOutTerseForms(question)) {
      Parsed reread = internal::ReadAsides(vocab, spelled->question, calendar,
                                           ParseAsWritten(vocab, spelled->question, calendar));
      // "2015 total precipiation": a slip in the spelled-out question is mended as in the typed.
      std::vector<std::string> spelled_mends;
      if (!reread.complete && !reread.writes_data &&
          internal::MendSlips(vocab, spelled->question, reread.leftover, mended, spelled_mends)) {
        reread =
            internal::ReadAsides(vocab, mended, calendar, ParseAsWritten(vocab, mended, calendar));
      }
      if (reread.complete && (!spelled->bare_year || ReadsYear(reread, *spelled->bare_year))) {
        parsed = std::move(reread);
        for (std::string& mend : spelled_mends) slips.push_back(std::move(mend));
      }
    }
  }
  for (std::string& slip : slips) parsed.choices.notes.push_back(std::move(slip));
  internal::KeepTypedAccents(vocab, typed, parsed);
  NameCountedRows(typed, parsed.choices);
  return parsed;
}

Parsed ParseQuestion(const Vocab& vocab, std::string_view question,
                     const Calendar& asked_calendar) {
  const std::optional<Calendar> data_dates =
      internal::CalendarOfDataDates(vocab, question, asked_calendar);
  const Calendar& calendar = data_dates ? *data_dates : asked_calendar;
  Parsed parsed = ParseTyped(vocab, question, calendar);
  if (parsed.writes_data) return parsed;
  if (parsed.complete) {
    // "The largest monthly change" over a row for each month asks for one cell, not a trend.
    const Choices& choices = parsed.choices;
    if (choices.output != "trend" || choices.groupings.size() != 1 || choices.top ||
        choices.groupings.front().grain.empty()) {
      return parsed;
    }
    const Grouping per = choices.groupings.front();
    const auto without = internal::WithoutGrainAfterExtreme(question, per.grain);
    if (!without) return parsed;
    Parsed cell = ParseTyped(vocab, *without, calendar);
    return internal::KeepsExtremeCell(per, cell) ? cell : parsed;
  }
  if (const std::optional<std::string> asked = internal::QuestionAfterGivenPlace(question)) {
    Parsed alone = ParseTyped(vocab, *asked, calendar);
    if (alone.complete) {
      alone.choices.notes.push_back(
          StrCat("read as “", *asked, "”, the place stated before it given"));
      return alone;
    }
  }
  // A verb the reader has no words for ("did sales peak") is read again in words it has, and
  // that reading kept only where it asks what the verb asked.
  for (const internal::Rewording& rewording : internal::RewordVerbs(question)) {
    Parsed reworded = ParseTyped(vocab, rewording.text, calendar);
    if (!internal::KeepsRewording(rewording, reworded)) continue;
    reworded.choices.notes.push_back(rewording.note);
    return reworded;
  }
  std::string pay;
  if (const auto paid = internal::BestPaidAsPay(vocab, question, parsed, pay)) {
    Parsed reread = ParseTyped(vocab, *paid, calendar);
    if (internal::KeepsBestPaid(pay, reread)) {
      reread.choices.notes.push_back(StrCat("“paid” read as ", pay));
      return reread;
    }
  }
  std::string place_asked;
  if (const auto which = internal::WhereAtExtremeAsWhich(vocab, question, parsed, place_asked)) {
    Parsed reread = ParseTyped(vocab, *which, calendar);
    if (internal::KeepsWhereAtExtreme(place_asked, reread)) {
      reread.choices.notes.push_back(StrCat("“where” read as the ", place_asked, " of that row"));
      return reread;
    }
  }
  if (const auto which =
          internal::WhereFigureAtExtremeAsWhich(vocab, question, parsed, place_asked)) {
    Parsed reread = ParseTyped(vocab, *which, calendar);
    if (internal::KeepsWhereFigureAtExtreme(vocab, place_asked, reread)) {
      reread.choices.notes.push_back(StrCat("“where” read as the ", place_asked));
      return reread;
    }
  }
  std::string extreme_figure;
  if (const auto record =
          internal::ExtremeRecordAsFigure(vocab, question, parsed, extreme_figure)) {
    Parsed reread = ParseTyped(vocab, *record, calendar);
    if (internal::KeepsExtremeOfFigure(extreme_figure, reread)) {
      reread.choices.notes.push_back(
          StrCat("the record at the extreme read as its ", extreme_figure));
      return reread;
    }
  }
  if (const auto idle = internal::WithoutIdleWords(question, parsed)) {
    Parsed reread = ParseTyped(vocab, idle->text, calendar);
    if (internal::KeepsWithoutIdleWords(vocab, *idle, reread)) {
      reread.choices.notes.push_back(idle->note);
      return reread;
    }
  }
  if (internal::ReadLevelScore(vocab, question, parsed)) return parsed;
  std::string figure;
  if (const auto named = internal::HowMuchOfOnlyFigure(vocab, question, parsed, figure)) {
    Parsed reworded = ParseTyped(vocab, *named, calendar);
    if (internal::KeepsOnlyFigure(figure, reworded)) {
      reworded.choices.notes.push_back(parsed.leftover.empty()
                                           ? StrCat("read as ", figure, ", the table's only figure")
                                           : StrCat("“", parsed.leftover.front(), "” read as ",
                                                    figure, ", the table's only figure"));
      return reworded;
    }
  }
  // A name of the one subject the table records, which no cell holds, is read as that subject.
  for (const auto& subject :
       {internal::WithoutTableSubjectName(vocab, question, parsed),
        internal::WithoutTableSubjectNameBeforeVerb(vocab, question, parsed)}) {
    if (!subject) continue;
    Parsed reread = ParseTyped(vocab, subject->question, calendar);
    if (reread.complete) {
      reread.choices.notes.push_back(
          StrCat("“", subject->name, "” taken as the subject the whole table is about"));
      reread.passed_names.push_back(subject->name);
      reread.table_subject = subject->name;
      return reread;
    }
  }
  return parsed;
}

}  // namespace

Parsed Parse(const Vocab& vocab, std::string_view question, const Calendar& calendar) {
  Parsed parsed = ParseQuestion(vocab, question, calendar);
  // Two values each taken for one row, which the samples cannot show, answer only once the
  // source bears that out.
  if (parsed.complete && !parsed.one_row_each.empty()) {
    parsed.choices_if_one_row_each = parsed.choices;
    parsed.complete = false;
  }
  return parsed;
}

}  // namespace ks::answer
