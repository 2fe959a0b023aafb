// The part of a long column name people say for the whole.
#include "answer/name_parts.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr size_t kShortestPart = 3;

// Words that say what kind of cell a column holds, or how a figure is taken, rather than what it
// is about: "the level" or "the type" alone may be any column's.
bool KindWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "name",    "names", "type", "types",  "kind",    "level",   "title",   "code",        "codes",
      "id",      "no",    "num",  "number", "date",    "time",    "total",   "value",       "count",
      "status",  "group", "rate", "amount", "other",   "text",    "label",   "key",         "desc",
      "info",    "flag",  "url",  "link",   "image",   "img",     "icon",    "min",         "max",
      "avg",     "mean",  "sum",  "pct",    "percent", "index",   "first",   "last",        "full",
      "short",   "long",  "new",  "old",    "current", "display", "unit",    "units",       "main",
      "primary", "mode",  "data", "field",  "item",    "detail",  "details", "description", "ratio",
      "is",      "has",   "raw",  "str",    "ref",     "list"};
  return kWords.contains(word);
}

// Words before "of" that count or measure what follows ("Years of Experience", "Number of
// seats"): what follows is what the column is about.
bool MeasuringWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "years",   "year",   "number", "no",         "count", "total",  "amount",
      "percent", "share",  "rate",   "percentage", "level", "degree", "type",
      "kind",    "months", "days",   "hours",      "size",  "length"};
  return kWords.contains(word);
}

// Units a figure's name may close with ("wait_minutes", "distance_km"): what it is said in.
bool UnitWord(std::string_view word) {
  // Hours, days and years are as often what is counted ("trading hours"): not among them.
  static const absl::flat_hash_set<std::string_view> kWords = {
      "minutes", "mins", "seconds", "secs", "sec", "ms", "hrs", "km",  "kg",
      "mi",      "lbs",  "usd",     "eur",  "gbp", "cm", "mm",  "kwh", "knots"};
  return kWords.contains(word);
}

// A word that cuts what a name is about from its unit or the qualifier after it ("Speed in
// knots", "Status at signing").
bool CuttingWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "in", "at", "on", "for", "by", "from", "to", "after", "before", "during", "with"};
  return kWords.contains(word);
}

// What a name's words say of its whole that a part of it would lose: a figure taken one way
// ("average_price" is no price), a flag ("is_default"), the kind of thing each row is
// ("exception_type": the exceptions are the rows), a number of its own ("score_2019"), a rate
// ("Cases per 100K" is no count of cases), an identifier's or a code's words.
bool KeepsNameWhole(const std::vector<std::string>& words) {
  static const absl::flat_hash_set<std::string_view> kTaken = {
      "average", "avg",     "mean", "median", "min",      "minimum",    "max", "maximum",
      "lowest",  "highest", "std",  "stdev",  "variance", "cumulative", "cum", "per"};
  static const absl::flat_hash_set<std::string_view> kFlagStarts = {"is",  "has",  "was", "can",
                                                                    "did", "does", "had"};
  static const absl::flat_hash_set<std::string_view> kRowKinds = {"type", "types", "kind", "kinds"};
  static const absl::flat_hash_set<std::string_view> kIdEndings = {"id",   "no",  "num", "number",
                                                                   "code", "key", "nr"};
  const bool numbered = std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  });
  return numbered || kFlagStarts.contains(words.front()) || kRowKinds.contains(words.back()) ||
         kIdEndings.contains(words.back()) ||
         std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return kTaken.contains(word); });
}

// The pieces of `text` between any of `breaks`, empty ones left out.
std::vector<std::string> SplitAt(std::string_view text, std::string_view breaks) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of(breaks, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string> SplitWords(std::string_view words) { return SplitAt(words, " "); }

// The words written all in capitals inside a name of mixed case ("IAS" of "Speed IAS in
// knots"), lowered: a short form that qualifies, not what a person calls the column.
absl::flat_hash_set<std::string> CapitalWords(std::string_view name) {
  absl::flat_hash_set<std::string> out;
  const bool mixed =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (!mixed) return out;
  for (const std::string& token : SplitAt(name, " _-.,()/")) {
    if (token.size() >= 2 && std::all_of(token.begin(), token.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        })) {
      out.insert(AsciiLower(token));
    }
  }
  return out;
}

// What a column's name says it is about, and the forms a question may say it in.
struct Subject {
  std::vector<std::string> words;  // the name without its unit, base or measuring words
  std::string without_of;          // "years experience" of "years of experience", if any
};

Subject SubjectOf(const std::vector<std::string>& words) {
  Subject subject;
  subject.words = words;
  for (size_t at = 1; at + 1 < words.size(); ++at) {
    if (words[at] == "of") {
      if (MeasuringWord(words[at - 1])) {
        subject.words.assign(words.begin() + static_cast<long>(at) + 1, words.end());
        std::string joined;
        for (size_t word = 0; word < words.size(); ++word) {
          if (word == at) continue;
          if (!joined.empty()) joined += ' ';
          joined += words[word];
        }
        subject.without_of = std::move(joined);
      } else {
        subject.words.assign(words.begin(), words.begin() + static_cast<long>(at));
      }
      return subject;
    }
    if (CuttingWord(words[at])) {
      subject.words.assign(words.begin(), words.begin() + static_cast<long>(at));
      return subject;
    }
  }
  return subject;
}

// The word a person says for the column: the last word about it, past any kind word or short
// form in capitals that closes the name ("education" of Education Level). Empty when none is.
std::string PartWord(const std::vector<std::string>& words,
                     const absl::flat_hash_set<std::string>& capitals) {
  for (size_t at = words.size(); at > 0; --at) {
    const std::string& word = words[at - 1];
    if (KindWord(word) || UnitWord(word) || capitals.contains(word)) continue;
    if (word.size() < kShortestPart || IsStopWord(word)) return {};
    // A column of the lesser kind ("subCategory") is no column of the kind itself.
    if (at >= 2 && words[at - 2] == "sub") return {};
    return word;
  }
  return {};
}

// True when the words of another column's name hold `part` as a word, in the singular or not
// ("sub category" aside: a column of the lesser kind leaves the kind word to the other).
bool NameHoldsWord(const std::vector<std::string>& words, std::string_view part) {
  for (size_t at = 0; at < words.size(); ++at) {
    if (words[at] != part && internal::Singular(words[at]) != part) continue;
    if (at > 0 && words[at - 1] == "sub") continue;
    return true;
  }
  return false;
}

bool EndsWithWords(std::string_view words, std::string_view tail) {
  return words == tail || (words.size() > tail.size() && words.ends_with(tail) &&
                           words[words.size() - tail.size() - 1] == ' ');
}

// True when `part` of column `index` is claimed by anything else of the table: another
// column's name or chat name, a cell of another text column, or the table's rows.
bool Claimed(const VTable& table, size_t index, const std::vector<std::vector<std::string>>& split,
             const std::vector<NameForms>& forms, const std::vector<std::string>& row_nouns,
             std::string_view part) {
  const bool one_word = part.find(' ') == std::string_view::npos;
  for (size_t other = 0; other < split.size(); ++other) {
    if (other == index) continue;
    const VColumn& column = table.Columns()[other];
    if (EqualFold(column.chat, part)) return true;
    if (one_word ? NameHoldsWord(split[other], part) : EndsWithWords(forms[other].words, part)) {
      return true;
    }
    if (column.kind != "text" || column.hidden) continue;
    for (const std::string& sample : column.samples) {
      if (EqualFold(sample, part) || EqualFold(internal::Singular(AsciiLower(sample)), part)) {
        return true;
      }
    }
  }
  return std::any_of(row_nouns.begin(), row_nouns.end(), [&](const std::string& noun) {
    return noun == part || internal::Singular(noun) == part ||
           EndsWithWords(internal::Singular(noun), part);
  });
}

void AddPart(const VTable& table, size_t index, const std::vector<std::vector<std::string>>& split,
             const std::vector<NameForms>& forms, const std::vector<std::string>& row_nouns,
             std::string words, std::vector<NamePart>& parts) {
  if (words.empty() || words == forms[index].words) return;
  if (Claimed(table, index, split, forms, row_nouns, words)) return;
  const bool known = std::any_of(parts.begin(), parts.end(), [&](const NamePart& part) {
    return part.column == index && part.words == words;
  });
  if (!known) parts.push_back({index, std::move(words)});
}

// The words a heading joins by slashes as alternatives for one thing, each of which a person
// may say alone: "college" and "junior" of College/Junior/Club Team, "city" of City/county. Only
// a word of letters said before a slash, or closing the heading's first line after one, is
// offered; the last alternative of "Club Team" goes on with words of its own, which the name's
// tails offer already.
std::vector<std::string> SlashAlternatives(std::string_view heading) {
  std::vector<std::string> out;
  const std::string_view line = heading.substr(0, heading.find('\n'));
  const auto letters = [](std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
      return absl::ascii_isalpha(static_cast<unsigned char>(c));
    });
  };
  const std::vector<std::string> tokens = SplitAt(line, " ");
  for (size_t token_idx = 0; token_idx < tokens.size(); ++token_idx) {
    const std::vector<std::string> alternatives = SplitAt(tokens[token_idx], "/");
    if (alternatives.size() < 2 ||
        !std::all_of(alternatives.begin(), alternatives.end(), letters)) {
      continue;
    }
    const bool closes_line = token_idx + 1 == tokens.size();
    for (size_t at = 0; at < alternatives.size(); ++at) {
      if (at + 1 == alternatives.size() && !closes_line) break;
      out.push_back(alternatives[at]);
    }
  }
  return out;
}

// True when `word` (lowered) is a cell of `column`: "home" of Home/Away is a value it holds,
// not a name of it.
bool CellOfColumn(const VColumn& column, std::string_view word) {
  return std::any_of(column.samples.begin(), column.samples.end(),
                     [&](const std::string& sample) { return EqualFold(sample, word); });
}

// The parts of a figure's or a text column's name.
void AddColumnParts(const VTable& table, size_t index,
                    const std::vector<std::vector<std::string>>& split,
                    const std::vector<NameForms>& forms, const std::vector<std::string>& row_nouns,
                    std::vector<NamePart>& parts) {
  const VColumn& column = table.Columns()[index];
  const std::vector<std::string>& words = split[index];
  if (words.size() < 2) return;
  if (KeepsNameWhole(words)) return;
  const Subject subject = SubjectOf(words);
  // The loaded name is lower-cased; the file's own heading still shows its short forms.
  const absl::flat_hash_set<std::string> capitals =
      CapitalWords(column.heading.empty() ? column.name : column.heading);
  const std::string part = PartWord(subject.words, capitals);
  if (!part.empty() && !IsGrainWord(part)) {
    AddPart(table, index, split, forms, row_nouns, internal::Singular(part), parts);
  }
  if (!subject.without_of.empty()) {
    AddPart(table, index, split, forms, row_nouns, internal::Singular(subject.without_of), parts);
  }
  const std::string_view heading = column.heading.empty() ? column.name : column.heading;
  for (const std::string& alternative : SlashAlternatives(heading)) {
    const std::string word = AsciiLower(alternative);
    if (word.size() < kShortestPart || IsStopWord(word) || KindWord(word) || UnitWord(word) ||
        IsGrainWord(word) || capitals.contains(word) || CellOfColumn(column, word)) {
      continue;
    }
    AddPart(table, index, split, forms, row_nouns, internal::Singular(word), parts);
  }
  // The name without its first words ("coverage group" of Vaccination Coverage Group), where
  // what is left says more than a kind word.
  for (size_t from = 1; from + 1 < subject.words.size(); ++from) {
    const bool about =
        std::any_of(subject.words.begin() + static_cast<long>(from), subject.words.end(),
                    [](const std::string& word) { return !KindWord(word) && !IsStopWord(word); });
    if (!about || subject.words[from] == "of" || subject.words[from - 1] == "sub") continue;
    std::string tail;
    for (size_t at = from; at < subject.words.size(); ++at) {
      if (!tail.empty()) tail += ' ';
      tail += subject.words[at];
    }
    AddPart(table, index, split, forms, row_nouns, internal::Singular(tail), parts);
  }
}

// The event word of a date column called "<event> date" ("order" of Order Date), unless another
// date column is called by it too.
std::string DateEvent(const std::vector<std::string>& words) {
  static const absl::flat_hash_set<std::string_view> kDateWords = {"date",      "time", "datetime",
                                                                   "timestamp", "day",  "dt"};
  if (words.size() != 2 || !kDateWords.contains(words[1])) return {};
  const std::string& event = words[0];
  if (event.size() < kShortestPart || IsStopWord(event) || KindWord(event) || IsGrainWord(event)) {
    return {};
  }
  return event;
}

bool IsDate(const VColumn& column) {
  return column.kind == "date" || (column.role == "date" && !YearNumber(column));
}

}  // namespace

bool IsKindWord(std::string_view word) { return KindWord(word); }

bool IsGrainWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "day",      "days", "week",  "weeks",   "month",    "months", "quarter",
      "quarters", "year", "years", "weekday", "weekdays", "hour",   "hours"};
  return kWords.contains(word);
}

NameParts WorkOutNameParts(const VTable& table, const std::vector<NameForms>& forms,
                           const std::vector<std::string>& row_nouns) {
  NameParts out;
  const std::vector<VColumn>& columns = table.Columns();
  std::vector<std::vector<std::string>> split;
  split.reserve(forms.size());
  for (const NameForms& form : forms) split.push_back(SplitWords(form.words));
  std::vector<std::string> events(columns.size());
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    if (column.hidden || column.personal) continue;
    if (IsDate(column)) {
      events[index] = DateEvent(split[index]);
      continue;
    }
    if (column.role == "id" || (column.kind != "number" && column.kind != "text") ||
        YearNumber(column)) {
      continue;
    }
    AddColumnParts(table, index, split, forms, row_nouns, out.parts);
  }
  for (size_t index = 0; index < columns.size(); ++index) {
    if (events[index].empty()) continue;
    const auto same = std::count(events.begin(), events.end(), events[index]);
    if (same == 1) out.date_modifiers.push_back({index, events[index]});
  }
  return out;
}

}  // namespace ks::answer
