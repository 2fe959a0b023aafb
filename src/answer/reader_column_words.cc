// A column said by the words of its name in another order or form: "postal code" for
// codePostal, "commune code" for codeCommune, "ISO 639-3" for iso6393, "name of stop" for
// stop_name, "molecular formula" for mf (its initials), and a code column said
// with the word "code" after its name where the name is written as a code ("the RIL100 code",
// "the COMPE code") or says what the code is made of ("the one-letter code" for oneLetter). Only
// a column that no other column of its table shares those words with is named so.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words of the question one name may take.
constexpr size_t kMostRunWords = 5;

// One word of the lowered question, with where it stands.
struct Spoken {
  size_t start = 0;
  size_t end = 0;
};

bool Letter(unsigned char byte) { return absl::ascii_isalpha(byte) || byte >= 0x80; }
bool Digit(unsigned char byte) { return absl::ascii_isdigit(byte); }

// The parts of a word split where letters meet digits ("ril100": "ril", "100").
void AddParts(std::string_view word, std::vector<std::string>& parts) {
  size_t start = 0;
  for (size_t at = 1; at <= word.size(); ++at) {
    const bool cut = at == word.size() || Digit(static_cast<unsigned char>(word[at])) !=
                                              Digit(static_cast<unsigned char>(word[at - 1]));
    if (!cut) continue;
    parts.emplace_back(word.substr(start, at - start));
    start = at;
  }
}

// The parts of a text of words split at blanks and where letters meet digits.
std::vector<std::string> PartsOf(std::string_view words) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < words.size()) {
    const size_t blank = std::min(words.find(' ', start), words.size());
    if (blank > start) AddParts(words.substr(start, blank - start), parts);
    start = blank + 1;
  }
  return parts;
}

// The words of the lowered question: runs of letters and digits.
std::vector<Spoken> SpokenWords(std::string_view lowered) {
  std::vector<Spoken> words;
  size_t at = 0;
  while (at < lowered.size()) {
    const auto byte = static_cast<unsigned char>(lowered[at]);
    if (!Letter(byte) && !Digit(byte)) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < lowered.size() && (Letter(static_cast<unsigned char>(lowered[at])) ||
                                   Digit(static_cast<unsigned char>(lowered[at])))) {
      ++at;
    }
    words.push_back({start, at});
  }
  return words;
}

// True when only one blank or hyphen stands between two words: they may be one name.
bool Joined(std::string_view lowered, const Spoken& before, const Spoken& after) {
  const std::string_view between = lowered.substr(before.end, after.start - before.end);
  return between == " " || between == "-";
}

// True when the question writes the word as a code: a digit, or two capitals or more.
bool WrittenAsCode(std::string_view written) {
  const auto capitals = std::count_if(written.begin(), written.end(), [](char c) {
    return absl::ascii_isupper(static_cast<unsigned char>(c));
  });
  return capitals >= 2 || std::any_of(written.begin(), written.end(), [](char c) {
           return absl::ascii_isdigit(static_cast<unsigned char>(c));
         });
}

// True when the word says what a code is made of ("a two-letter code", "a three-digit code").
bool CodeMadeOf(std::string_view word) {
  return word == "letter" || word == "digit" || word == "character" || word == "char";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

// True when the spoken parts name the column's parts: the same parts in another order, or, for a
// name with a digit, the same letters and digits cut elsewhere ("iso 639 3" for iso6393).
bool NamesParts(const std::vector<std::string>& said, const std::vector<std::string>& name) {
  if (said == name) return false;  // as the name says it: the column's own term
  std::vector<std::string> said_sorted = said;
  std::vector<std::string> name_sorted = name;
  std::sort(said_sorted.begin(), said_sorted.end());
  std::sort(name_sorted.begin(), name_sorted.end());
  if (name.size() >= 2 && said_sorted == name_sorted) return true;
  const std::string joined = Joined(name);
  return std::any_of(joined.begin(), joined.end(),
                     [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }) &&
         Joined(said) == joined;
}

// The first letters of the words [first, last] when each is a word of letters, no stop word,
// and there are two or more ("mf" of "molecular formula"); empty otherwise.
std::string InitialsOf(const Road& road, const std::vector<Spoken>& words, size_t first,
                       size_t last) {
  std::string initials;
  if (last == first) return initials;
  for (size_t at = first; at <= last; ++at) {
    const std::string_view word =
        std::string_view(road.lowered).substr(words[at].start, words[at].end - words[at].start);
    if (IsStopWord(word) || !std::all_of(word.begin(), word.end(), [](char c) {
          return absl::ascii_islower(static_cast<unsigned char>(c));
        })) {
      return "";
    }
    initials.push_back(word.front());
  }
  return initials;
}

// Words that say what is done with a figure, never part of its name.
bool FigureWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "total", "average", "mean",    "median", "maximum", "minimum", "max",   "min",    "sum",
      "count", "number",  "highest", "lowest", "top",     "most",    "least", "overall"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// True when the words [first, last] are the initials of the column's name and the attribute
// asked of a thing ("the molecular formula of Benzoyl" for mf): each word says nothing else of
// the table, nor what is done with a figure ("median cost" is no mc where cost is a column).
bool InitialsNameColumn(const Road& road, const std::vector<Spoken>& words, size_t first,
                        size_t last, const VTable& table, const VColumn& column) {
  if (InitialsOf(road, words, first, last) != Words(column.name)) return false;
  static const RE2 kOfAfter(R"(^\s+(?:of|for)\s)");
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(words[last].end), kOfAfter)) {
    return false;
  }
  for (size_t at = first; at <= last; ++at) {
    const std::string_view word =
        std::string_view(road.lowered).substr(words[at].start, words[at].end - words[at].start);
    if (FigureWord(word) || AnyColumnHoldsWord(table, word) ||
        AnyColumnHoldsWord(table, Singular(word))) {
      return false;
    }
  }
  return true;
}

// True when the words [first, last] name `column` in a form its own terms miss.
bool NamesColumn(const Road& road, const std::vector<Spoken>& words, size_t first, size_t last,
                 const VTable& table, const VColumn& column) {
  const std::vector<std::string> name = PartsOf(Words(column.name));
  if (name.empty()) return false;
  std::vector<std::string> said;
  for (size_t at = first; at <= last; ++at) {
    AddParts(
        std::string_view(road.lowered).substr(words[at].start, words[at].end - words[at].start),
        said);
  }
  if (NamesParts(said, name)) return true;
  const std::string_view lowered = road.lowered;
  const auto word = [&](size_t at) {
    return lowered.substr(words[at].start, words[at].end - words[at].start);
  };
  // "the name of stop A27" for stop_name, "date of birth" for birth_date.
  if (last == first + 2 && word(first + 1) == "of" && name.size() == 2 && name[0] == word(last) &&
      name[1] == word(first)) {
    return true;
  }
  if (InitialsNameColumn(road, words, first, last, table, column)) return true;
  // "<name> code": the column is the code itself, when the name is written or made as one.
  if (last == first || word(last) != "code") return false;
  if (std::find(name.begin(), name.end(), "code") != name.end()) return false;
  said.pop_back();
  if (said != name && !NamesParts(said, name)) return false;
  const std::string_view written =
      road.question.substr(words[first].start, words[last - 1].end - words[first].start);
  if (!WrittenAsCode(written) && !CodeMadeOf(word(last - 1))) return false;
  // Only as the attribute asked of a thing or before its value ("the RIL100 code of", "COMPE
  // code 341"): "have no IATA code" is said of the cells, which other readings take.
  if (last + 1 >= words.size()) return false;
  const std::string_view next = word(last + 1);
  return next == "of" || next == "for" ||
         WrittenAsCode(road.question.substr(words[last + 1].start,
                                            words[last + 1].end - words[last + 1].start));
}

bool Named(const VColumn& column) {
  return !column.hidden && !column.personal && (column.kind == "text" || column.kind == "number");
}

// The one column of `table` the words [first, last] name so; null when none, or two do.
const VColumn* OneColumnNamed(const Road& road, const VTable& table,
                              const std::vector<Spoken>& words, size_t first, size_t last) {
  const VColumn* named = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Named(column) || !NamesColumn(road, words, first, last, table, column)) continue;
    if (named != nullptr) return nullptr;
    named = &column;
  }
  return named;
}

}  // namespace

std::vector<Term> ColumnWordTerms(const Road& road) {
  std::vector<Term> terms;
  const std::vector<Spoken> words = SpokenWords(road.lowered);
  for (size_t first = 0; first < words.size(); ++first) {
    for (size_t last = first; last < words.size() && last - first < kMostRunWords; ++last) {
      if (last > first && !Joined(road.lowered, words[last - 1], words[last])) break;
      const std::string said(std::string_view(road.lowered)
                                 .substr(words[first].start, words[last].end - words[first].start));
      for (const VTable& table : road.vocab.Tables()) {
        const VColumn* column = OneColumnNamed(road, table, words, first, last);
        if (column == nullptr || AnyColumnIs(table, *column, said)) continue;
        terms.push_back(Term{.words = said,
                             .kind = column->role == "measure" ? "measure" : "column",
                             .table = &table,
                             .col = column,
                             .from = column->from_dict ? "dictionary" : "user"});
      }
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
