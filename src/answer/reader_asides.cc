// File: answer/reader_asides.cc
//
// A bracket after a few words most often says them again in other words: a value by its name
// and its code ("Germany (DE)"), a column by another of its names ("destination (headsign)"),
// a condition as the data states it ("lost money (negative profit)"). A bracket or a closing
// sentence may also say the form of the answer ("(YYYY-MM)", "(exact name)", "Give its name.").
// The reading tried in place of the question as written takes the bracket for the words right
// before it, or sets the aside on the answer's form apart. It is kept only when it reads whole
// and the words set aside were left unread anyway; a number, a capitalised name or code or a
// quoted text is never set aside unless the bracket says it too, since the data may hold it.
// The words a restatement set aside stay in Parsed::passed_names, so that the engine still
// looks them up among the cells it did not sample.
#include "answer/reader_asides.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/code_names.h"
#include "answer/place_names.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Brackets and readings tried stay few: each reading tried is a whole parse.
constexpr size_t kMostBrackets = 2;
constexpr size_t kMostBracketWords = 8;
constexpr size_t kMostWordsRestated = 3;
constexpr int kMostNestedTries = 2;

// Brackets other readings own: blank cells, rows, units and figures said in percent.
const RE2& OtherOwnersPattern() {
  static const RE2 kPattern(
      R"((?i)^(?:non[- ]?blank|not blank|blank|empty|non[- ]?empty|with an? (?:figure|value)s?|rows?|in \S+(?: \S+)?|percent(?:age)?s?|%|units?)$)");
  return kPattern;
}

// A bracket on the form of the answer: a date layout or a name to be given exactly.
const RE2& FormBracketPattern() {
  static const RE2 kPattern(
      R"((?i)^(?:(?:yyyy|yy|mm|dd)(?:\s*[-/.]\s*(?:yyyy|yy|mm|dd))*|(?:the |that |its |their )?(?:exact|exactly|full|whole)(?: \S+){0,2} names?|(?:the |that )?names? (?:exactly|in full))$)");
  return kPattern;
}

// "Give its name.", "Return the department code.": what the answer shows.
const RE2& GiveWhatPattern() {
  static const RE2 kPattern(
      R"((?i)^(?:please\s+)?(?:give|return|report|state|provide|name|show)\s+(?:me\s+)?(?:its|their|the|his|her)\s+(.+?)\s*[.!]?\s*$)");
  return kPattern;
}

// "Give it as YYYY-MM.", "Answer as a percentage.", "Give a percentage.": how it is written.
const RE2& GiveAsPattern() {
  static const RE2 kPattern(
      R"((?i)^(?:please\s+)?(?:give|answer|return|report|express|write|show)\s+(?:(?:it|them|the answer|the result|your answer|the value)\s+)?(?:as|in|with)?\s*(?:an?|the)?\s*(.+?)\s*[.!]?\s*$)");
  return kPattern;
}

const RE2& DateLayoutPattern() {
  static const RE2 kPattern(R"((?i)^(?:yyyy|yy|mm|dd)(?:\s*[-/.]\s*(?:yyyy|yy|mm|dd))*$)");
  return kPattern;
}

const RE2& PercentPattern() {
  static const RE2 kPattern(R"((?i)^(?:percentage|percent)$)");
  return kPattern;
}

const RE2& NamePattern() {
  static const RE2 kPattern(R"((?i)^(?:(?:full|exact)\s+)?names?$)");
  return kPattern;
}

// A word that ranks: a bracket of such words says again what the reading ranks by. Words that
// merely end as superlatives do ("west", "interest", "forest") are none.
const RE2& RankWordPattern() {
  static const RE2 kPattern(
      R"((?i)^(?:\w+iest|highest|lowest|largest|smallest|biggest|greatest|longest|shortest|tallest|widest|oldest|newest|latest|cheapest|dearest|fastest|slowest|hottest|coldest|warmest|coolest|wettest|driest|lightest|richest|poorest|strongest|weakest|deepest|nearest|farthest|furthest|closest|cleanest|safest|youngest|best|worst|most|least|fewest|top|bottom)$)");
  return kPattern;
}

const RE2& ListPattern() {
  static const RE2 kPattern(R"((?i)[,;]|\b(?:and|or)\b)");
  return kPattern;
}

struct Span {
  size_t start = 0;
  size_t end = 0;
};

bool WordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || byte >= 0x80 || c == '\'';
}

// The words of `text` as spans, apostrophes at their edges left out.
std::vector<Span> WordSpans(std::string_view text) {
  std::vector<Span> spans;
  for (size_t at = 0; at < text.size();) {
    if (!WordByte(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && WordByte(text[end])) ++end;
    size_t first = at;
    size_t last = end;
    while (first < last && text[first] == '\'') ++first;
    while (last > first && text[last - 1] == '\'') --last;
    if (first < last) spans.push_back({first, last});
    at = end;
  }
  return spans;
}

std::string_view Cut(std::string_view text, Span span) {
  return text.substr(span.start, span.end - span.start);
}

std::vector<std::string> LowerWords(std::string_view text) {
  std::vector<std::string> words;
  for (const Span& span : WordSpans(text)) words.push_back(Lower(Cut(text, span)));
  return words;
}

bool HasDigit(std::string_view word) {
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool Capitalised(std::string_view word) {
  return !word.empty() && std::isupper(static_cast<unsigned char>(word.front())) != 0;
}

// "JP", "MSFT", "LHR": a short code in capitals.
bool CodeLike(std::string_view word) {
  if (word.size() < 2 || word.size() > 6) return false;
  bool letter = false;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isupper(byte) != 0) {
      letter = true;
    } else if (std::isdigit(byte) == 0) {
      return false;
    }
  }
  return letter;
}

// "Japan's", "Heathrow airport", "Swiss franc": a name said in words.
bool NameLike(std::string_view text) {
  const std::vector<Span> spans = WordSpans(text);
  if (spans.empty() || spans.size() > kMostWordsRestated) return false;
  if (!Capitalised(Cut(text, spans.front()))) return false;
  return std::none_of(spans.begin(), spans.end(),
                      [&](const Span& span) { return HasDigit(Cut(text, span)); });
}

// The name without a possessive ending, lower case: "Japan's" -> "japan".
std::string PlainName(std::string_view name) {
  std::string plain = Lower(name);
  if (plain.ends_with("'s")) plain.resize(plain.size() - 2);
  return plain;
}

// True when `code` is the code of the place or currency `name` says; nullopt when the name is
// none of those.
std::optional<bool> KnownCodeOf(std::string_view name, std::string_view code) {
  const std::string plain = PlainName(name);
  bool known = false;
  for (const PlaceKind kind : {PlaceKind::kCountry, PlaceKind::kUsState}) {
    const std::vector<std::string>& codes = PlaceCodesOf(kind, plain);
    known = known || !codes.empty();
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
  }
  const std::string_view currency = CodeOfName(CodeList::kCurrency, plain);
  if (!currency.empty()) return currency == code;
  if (known) return false;
  return std::nullopt;
}

// A bracket of one code alone ("(AAPL)", "(BLZ)").
bool SingleCode(std::string_view text) {
  const std::vector<Span> spans = WordSpans(text);
  return spans.size() == 1 && spans.front().start == 0 && spans.front().end == text.size() &&
         CodeLike(text);
}

// One thing said by its name and by its code, in either order: the two name the same rows. A
// place or currency must have that code; another name must begin as its code does
// ("Microsoft (MSFT)"), so that a town beside its state's code ("Springfield (IL)") is no pair.
bool NameAndCode(std::string_view said, std::string_view bracket) {
  std::string_view name = said;
  std::string_view code = bracket;
  if (!SingleCode(code)) std::swap(name, code);
  if (!SingleCode(code) || !NameLike(name)) return false;
  if (const std::optional<bool> known = KnownCodeOf(name, code)) return *known;
  return Lower(name.substr(0, 1)) == Lower(code.substr(0, 1));
}

// One way of reading the question with an aside resolved.
struct Tried {
  enum class Kind { kRestated, kRankRestated, kForm, kShows, kShowsName, kPercent };
  Kind kind = Kind::kRestated;
  std::string text;
  // The span of the question replaced, and how long its replacement is.
  Span replaced;
  size_t inserted = 0;
  std::string set_aside;
  // Where the words set aside stand in the question.
  Span said;
  std::string bracket;
  // The column the answer is asked to show (kShows) or the rows are ranked by (kRankRestated).
  std::string shows;
};

std::string Replace(std::string_view text, Span span, std::string_view with) {
  return StrCat(text.substr(0, span.start), with, text.substr(span.end));
}

// "communes" -> "commune": a word the bracket says in the other number still stands in it.
std::string Singular(std::string_view lower_word) {
  if (lower_word.size() > 3 && lower_word.ends_with('s') && !lower_word.ends_with("ss")) {
    lower_word.remove_suffix(1);
  }
  return std::string(lower_word);
}

// A word left unread by the reading as written, or said in the bracket too: setting it aside
// loses nothing. Each word left over explains one word set aside.
class Explainer {
 public:
  Explainer(std::string_view question, const std::vector<std::string>& leftover)
      : question_(question) {
    for (const std::string& word : leftover) ++unread_[Lower(word)];
    const std::vector<Span> spans = WordSpans(question);
    first_word_ = spans.empty() ? 0 : spans.front().start;
  }

  // True when every word of `set_aside` (a span of the question) is explained; `pair` lifts the
  // guard on names and codes when the bracket says the same thing by its name or code.
  // With `unread_needed` false only the guard on names and codes holds: the words are explained
  // by a check of the reading itself.
  bool Explains(Span set_aside, std::string_view bracket, bool pair, bool unread_needed) const {
    std::vector<std::string> in_bracket = LowerWords(bracket);
    for (std::string& word : in_bracket) word = Singular(word);
    absl::flat_hash_map<std::string, int> unread = unread_;
    const std::string_view text = Cut(question_, set_aside);
    if (text.find('"') != std::string_view::npos || text.find('\'') == 0) return false;
    const std::vector<Span> spans = WordSpans(text);
    for (const Span& span : spans) {
      const std::string_view word = Cut(text, span);
      const std::string lower = Lower(word);
      const bool bracket_says =
          std::find(in_bracket.begin(), in_bracket.end(), Singular(lower)) != in_bracket.end();
      if (bracket_says) continue;
      // The run begins and ends with a word that says something: "many" of "how many" is
      // never what a bracket says again.
      const bool edge = &span == &spans.front() || &span == &spans.back();
      if (edge && unread_needed && !unread.contains(lower)) return false;
      const bool first = set_aside.start + span.start == first_word_;
      const bool value_like = HasDigit(word) || (Capitalised(word) && !first);
      if (value_like && !pair) return false;
      if (IsStopWord(lower) || !unread_needed) continue;
      auto left = unread.find(lower);
      if (left == unread.end() || left->second == 0) return false;
      --left->second;
    }
    return true;
  }

 private:
  std::string_view question_;
  absl::flat_hash_map<std::string, int> unread_;
  size_t first_word_ = 0;
};

struct Bracket {
  Span whole;   // from "(" to ")"
  Span inside;  // the words within, spaces around them left out
  std::string said;
};

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::vector<Bracket> BracketsOf(std::string_view text) {
  std::vector<Bracket> brackets;
  for (size_t open = text.find('('); open != std::string_view::npos;
       open = text.find('(', open + 1)) {
    const size_t close = text.find_first_of("()", open + 1);
    if (close == std::string_view::npos || text[close] != ')') continue;
    const std::string_view inside = TrimSpaces(text.substr(open + 1, close - open - 1));
    const size_t start = static_cast<size_t>(inside.data() - text.data());
    brackets.push_back({{open, close + 1}, {start, start + inside.size()}, std::string(inside)});
  }
  return brackets;
}

// The span from the space before a bracket to its end: what taking the bracket out removes.
Span BracketAndSpaceBefore(std::string_view text, Span bracket) {
  size_t start = bracket.start;
  while (start > 0 && text[start - 1] == ' ') --start;
  return {start, bracket.end};
}

// The words right before `at` within one clause, nearest last: no punctuation between them.
std::vector<Span> WordsRightBefore(std::string_view text, size_t at) {
  std::vector<Span> before;
  const std::vector<Span> spans = WordSpans(text.substr(0, at));
  size_t gap_end = at;
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    const std::string_view gap = text.substr(span->end, gap_end - span->end);
    if (!std::all_of(gap.begin(), gap.end(), [](char c) { return c == ' ' || c == '-'; })) break;
    before.insert(before.begin(), *span);
    if (before.size() == kMostWordsRestated) break;
    gap_end = span->start;
  }
  return before;
}

void AddBracketReadings(std::string_view text, const Bracket& bracket, std::vector<Tried>& tried) {
  const Span out = BracketAndSpaceBefore(text, bracket.whole);
  if (RE2::FullMatch(bracket.said, FormBracketPattern())) {
    tried.push_back({.kind = Tried::Kind::kForm,
                     .text = Replace(text, out, ""),
                     .replaced = out,
                     .set_aside = std::string(Cut(text, bracket.whole)),
                     .said = bracket.whole,
                     .bracket = bracket.said});
    return;
  }
  // A list in brackets adds to the words before it rather than saying them again.
  if (RE2::PartialMatch(bracket.said, ListPattern())) return;
  const std::vector<Span> before = WordsRightBefore(text, bracket.whole.start);
  for (size_t count = 1; count <= before.size(); ++count) {
    const Span first = before[before.size() - count];
    const Span said{first.start, before.back().end};
    const Span replaced{first.start, bracket.whole.end};
    tried.push_back({.kind = Tried::Kind::kRestated,
                     .text = Replace(text, replaced, bracket.said),
                     .replaced = replaced,
                     .inserted = bracket.said.size(),
                     .set_aside = std::string(Cut(text, said)),
                     .said = said,
                     .bracket = bracket.said});
  }
  // The bracket kept and the words it restates taken out ("current communes (type
  // commune-actuelle)"): any run of the words right before it. Only a condition in words can
  // say an adjective again; a bare code or name glosses the noun ("large bodies (EPCI)").
  const bool condition = WordSpans(bracket.said).size() >= 2;
  for (size_t first = 0; condition && first < before.size(); ++first) {
    for (size_t last = first; last < before.size(); ++last) {
      const Span said{before[first].start, before[last].end};
      size_t end = said.end;
      while (end < text.size() && text[end] == ' ') ++end;
      const Span removed{said.start, end};
      tried.push_back({.kind = Tried::Kind::kRestated,
                       .text = Replace(text, removed, ""),
                       .replaced = removed,
                       .set_aside = std::string(Cut(text, said)),
                       .said = said,
                       .bracket = bracket.said});
    }
  }
  // Taking the bracket out keeps the words said first: only when the bracket names the same
  // thing by its code or name, or says again that the rows are ranked.
  std::vector<std::string> inside = LowerWords(bracket.said);
  std::erase_if(inside, [](const std::string& word) { return IsStopWord(word); });
  // "(the busiest)", "(highest latitude)": a rank word, then perhaps what it ranks by.
  const bool ranks = !inside.empty() && RE2::FullMatch(inside.front(), RankWordPattern());
  const std::string ranked_by = ranks ? absl::StrJoin(inside.begin() + 1, inside.end(), " ") : "";
  if (before.empty()) return;
  std::optional<Span> named;
  for (size_t count = 1; count <= before.size() && !named; ++count) {
    const Span said{before[before.size() - count].start, before.back().end};
    if (NameAndCode(Cut(text, said), bracket.said)) named = said;
  }
  if (!ranks && !named) return;
  const Span kept = named.value_or(Span{before.front().start, before.back().end});
  tried.push_back({.kind = ranks ? Tried::Kind::kRankRestated : Tried::Kind::kRestated,
                   .text = Replace(text, out, ""),
                   .replaced = out,
                   .set_aside = bracket.said,
                   .said = bracket.inside,
                   .bracket = std::string(Cut(text, kept)),
                   .shows = ranked_by});
}

// The place after the question's first sentence where a closing sentence begins.
std::optional<size_t> ClosingSentence(std::string_view text) {
  std::optional<size_t> found;
  for (size_t at = 0; at + 2 < text.size(); ++at) {
    if (text[at] != '?' && text[at] != '.' && text[at] != '!') continue;
    size_t next = at + 1;
    if (text[next] != ' ') continue;
    while (next < text.size() && text[next] == ' ') ++next;
    if (next < text.size() && Capitalised(text.substr(next))) found = at + 1;
  }
  return found;
}

void AddSentenceReadings(std::string_view text, std::vector<Tried>& tried) {
  const std::optional<size_t> end = ClosingSentence(text);
  if (!end) return;
  const std::string sentence(TrimSpaces(text.substr(*end)));
  const Span out{*end, text.size()};
  Tried reading{.text = std::string(text.substr(0, *end)),
                .replaced = out,
                .set_aside = sentence,
                .said = out};
  std::string what;
  std::string as;
  if (RE2::FullMatch(sentence, GiveWhatPattern(), &what)) {
    if (RE2::FullMatch(what, NamePattern())) {
      reading.kind = Tried::Kind::kShowsName;
    } else if (RE2::FullMatch(what, PercentPattern())) {
      reading.kind = Tried::Kind::kPercent;
    } else {
      reading.kind = Tried::Kind::kShows;
      reading.shows = what;
    }
  } else if (RE2::FullMatch(sentence, GiveAsPattern(), &as)) {
    if (RE2::FullMatch(as, DateLayoutPattern())) {
      reading.kind = Tried::Kind::kForm;
    } else if (RE2::FullMatch(as, PercentPattern())) {
      reading.kind = Tried::Kind::kPercent;
    } else {
      return;
    }
  } else {
    return;
  }
  tried.push_back(std::move(reading));
}

std::vector<std::string> ShownColumns(const Choices& choices) {
  std::vector<std::string> shown;
  for (const Grouping& grouping : choices.groupings) shown.push_back(Lower(grouping.column));
  for (const std::string& column : choices.columns) shown.push_back(Lower(column));
  return shown;
}

bool NamesThing(std::string_view lower_column) {
  return Contains(lower_column, "name") || Contains(lower_column, "title");
}

// "Give its name." keeps a reading that shows a name already, or one whose table has no name
// column it could show instead.
bool ShowsName(const Vocab& vocab, const Choices& choices) {
  const std::vector<std::string> shown = ShownColumns(choices);
  if (shown.empty()) return false;
  if (std::any_of(shown.begin(), shown.end(), NamesThing)) return true;
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr) return false;
  return std::none_of(table->Columns().begin(), table->Columns().end(),
                      [](const VColumn& column) { return NamesThing(Lower(column.name)); });
}

// The column `said` names in the reading's table; null for none.
const VColumn* ColumnSaid(const Vocab& vocab, const Choices& choices, std::string_view said) {
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr) return nullptr;
  std::string joined(said);
  std::replace(joined.begin(), joined.end(), ' ', '_');
  const VColumn* column = table->Column(said);
  return column != nullptr ? column : table->Column(joined);
}

// "Give the department code." keeps a reading that shows that very column.
bool ShowsColumn(const Vocab& vocab, const Choices& choices, std::string_view said) {
  const VColumn* column = ColumnSaid(vocab, choices, said);
  if (column == nullptr) return false;
  const std::vector<std::string> shown = ShownColumns(choices);
  return std::find(shown.begin(), shown.end(), Lower(column->name)) != shown.end();
}

bool GivesPercent(const Parsed& parsed) {
  const std::vector<Measure>& measures = parsed.choices.measures;
  return parsed.wants_share || parsed.choices.output == "share" ||
         std::any_of(measures.begin(), measures.end(),
                     [](const Measure& measure) { return measure.format == "percent"; });
}

// True when the reading ranks its rows, by the column `by` names when it names one.
bool RanksRows(const Vocab& vocab, const Parsed& parsed, std::string_view by) {
  const Choices& choices = parsed.choices;
  if (!choices.top && !choices.sort && !parsed.wants_rank) return false;
  if (by.empty()) return true;
  const VColumn* column = ColumnSaid(vocab, choices, by);
  if (column == nullptr) return false;
  const auto ranks_by = [&](const std::string& name) { return EqualFold(name, column->name); };
  if (choices.sort && ranks_by(choices.sort->column)) return true;
  return std::any_of(choices.measures.begin(), choices.measures.end(),
                     [&](const Measure& measure) { return ranks_by(measure.column); });
}

// True when the aside set apart leaves what the reading answers as the question asked it.
bool Keeps(const Vocab& vocab, const Tried& tried, const Parsed& reading) {
  switch (tried.kind) {
    case Tried::Kind::kRestated:
    case Tried::Kind::kForm:
      return true;
    case Tried::Kind::kRankRestated:
      return RanksRows(vocab, reading, tried.shows);
    case Tried::Kind::kShows:
      return ShowsColumn(vocab, reading.choices, tried.shows);
    case Tried::Kind::kShowsName:
      return ShowsName(vocab, reading.choices);
    case Tried::Kind::kPercent:
      return GivesPercent(reading);
  }
  return false;
}

bool Restates(Tried::Kind kind) {
  return kind == Tried::Kind::kRestated || kind == Tried::Kind::kRankRestated;
}

bool HasRankWord(std::string_view text) {
  const std::vector<std::string> words = LowerWords(text);
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return RE2::FullMatch(word, RankWordPattern());
  });
}

// A bracket that ranks says again words that rank, or words right after one ("the most times
// (most versions)"): "the net loss (lowest net income)" would gain a ranking never asked.
bool RankedAlike(std::string_view question, const Tried& tried) {
  if (!HasRankWord(tried.bracket)) return true;
  if (HasRankWord(tried.set_aside)) return true;
  const std::vector<Span> before = WordSpans(question.substr(0, tried.said.start));
  return !before.empty() && HasRankWord(Cut(question, before.back()));
}

// Positions in the reading tried, moved back onto the question as written.
void MapPositions(const Tried& tried, Parsed& reading) {
  const size_t inserted_end = tried.replaced.start + tried.inserted;
  for (auto& [column, at] : reading.group_at) {
    if (at >= inserted_end) {
      at = at - inserted_end + tried.replaced.end;
    } else if (at > tried.replaced.start) {
      at = tried.replaced.start;
    }
  }
}

std::string Hint(const Tried& tried) {
  if (Restates(tried.kind)) {
    return StrCat("“", tried.set_aside, "” read as said again by “", tried.bracket, "”");
  }
  return StrCat("“", tried.set_aside, "” read as the form of the answer");
}

// How deep readings tried are within readings tried, on this thread.
thread_local int nested_tries = 0;

}  // namespace

Parsed ReadAsides(const Vocab& vocab, std::string_view question, const Calendar& calendar,
                  Parsed whole) {
  if (whole.complete || whole.writes_data || nested_tries >= kMostNestedTries) return whole;
  std::vector<Bracket> brackets = BracketsOf(question);
  if (brackets.size() > kMostBrackets) return whole;
  std::vector<Tried> tried;
  AddSentenceReadings(question, tried);
  for (const Bracket& bracket : brackets) {
    if (bracket.said.empty() || LowerWords(bracket.said).size() > kMostBracketWords ||
        RE2::FullMatch(bracket.said, OtherOwnersPattern())) {
      continue;
    }
    AddBracketReadings(question, bracket, tried);
  }
  if (tried.empty()) return whole;
  const Explainer explainer(question, whole.leftover);
  ++nested_tries;
  std::optional<Parsed> taken;
  for (const Tried& reading : tried) {
    if (Restates(reading.kind)) {
      const bool pair = NameAndCode(reading.set_aside, reading.bracket);
      const bool unread_needed = reading.kind != Tried::Kind::kRankRestated;
      if (!explainer.Explains(reading.said, reading.bracket, pair, unread_needed)) continue;
      if (reading.kind == Tried::Kind::kRestated && !RankedAlike(question, reading)) continue;
    }
    Parsed parsed = Parse(vocab, reading.text, calendar);
    if (!parsed.complete || parsed.writes_data || !Keeps(vocab, reading, parsed)) continue;
    // A code alone in brackets that is no name's code must name a column ("bank codes (BLZ)"):
    // else it is a value the words before it do not say ("apple's (AAPL)" in lower case).
    if (reading.kind == Tried::Kind::kRestated && SingleCode(reading.bracket) &&
        !NameAndCode(reading.set_aside, reading.bracket) &&
        ColumnSaid(vocab, parsed.choices, reading.bracket) == nullptr) {
      continue;
    }
    MapPositions(reading, parsed);
    if (Restates(reading.kind)) {
      for (const std::string& word : LowerWords(reading.set_aside)) {
        if (!IsStopWord(word)) parsed.passed_names.push_back(word);
      }
    }
    parsed.hints.push_back(Hint(reading));
    taken = std::move(parsed);
    break;
  }
  --nested_tries;
  return taken ? *std::move(taken) : whole;
}

}  // namespace ks::answer::internal
