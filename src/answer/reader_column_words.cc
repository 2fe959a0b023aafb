// A column said by the words of its name in another order or form: "postal code" for
// codePostal, "commune code" for codeCommune, "ISO 639-3" for iso6393, "name of stop" for
// stop_name, "molecular formula" for mf (its initials), and a code column said
// with the word "code" after its name where the name is written as a code ("the RIL100 code",
// "the COMPE code"), says what the code is made of ("the one-letter code" for oneLetter) or holds
// codes alone ("the iata code" over cells "ZZV", "00M"). Only
// a column that no other column of its table shares those words with is named so.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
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

// True when every sampled cell of the text column is one code ("ZZV", "00M"): the column is
// the code, however its name is typed ("the iata code for").
bool HoldsCodes(const VColumn& column) {
  constexpr size_t kLongestCode = 12;
  return column.kind == "text" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
           return cell.size() <= kLongestCode && cell.find(' ') == std::string::npos &&
                  WrittenAsCode(cell);
         });
}

// A column the question may name, with its name's forms as its table keeps them.
struct ColumnName {
  const VTable* table = nullptr;
  const VColumn* column = nullptr;
  const ColumnWordName* name = nullptr;
};

// A run of the question's words [first, last], worked out once for every column.
struct Run {
  size_t first = 0;
  size_t last = 0;
  std::vector<std::string> parts;
  std::vector<std::string> sorted;
  std::string joined;
  std::string initials;  // empty when the run has none (see InitialsOf)
};

std::vector<std::string> Sorted(std::vector<std::string> parts) {
  std::sort(parts.begin(), parts.end());
  return parts;
}

// True when the spoken parts name the column's parts: the same parts in another order, or, for a
// name with a digit, the same letters and digits cut elsewhere ("iso 639 3" for iso6393).
bool NamesParts(const std::vector<std::string>& said, const std::vector<std::string>& said_sorted,
                const std::string& said_joined, const ColumnName& name) {
  if (said == name.name->parts) return false;  // as the name says it: the column's own term
  if (name.name->parts.size() >= 2 && said_sorted == name.name->sorted) return true;
  return name.name->digit && said_joined == name.name->joined;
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

// True when the run is the initials of the column's name and the attribute asked of a thing
// ("the molecular formula of Benzoyl" for mf): each word says nothing else of the table, nor
// what is done with a figure ("median cost" is no mc where cost is a column).
bool InitialsNameColumn(const Road& road, const std::vector<Spoken>& words, const Run& run,
                        const ColumnName& name) {
  if (run.initials.empty() || run.initials != name.column->words) return false;
  static const RE2 kOfAfter(R"(^\s+(?:of|for)\s)");
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(words[run.last].end), kOfAfter)) {
    return false;
  }
  for (size_t at = run.first; at <= run.last; ++at) {
    const std::string_view word =
        std::string_view(road.lowered).substr(words[at].start, words[at].end - words[at].start);
    if (FigureWord(word) || AnyColumnHoldsWord(*name.table, word) ||
        AnyColumnHoldsWord(*name.table, Singular(word))) {
      return false;
    }
  }
  return true;
}

// True when the run names the column in a form its own terms miss.
bool NamesColumn(const Road& road, const std::vector<Spoken>& words, const Run& run,
                 const ColumnName& name) {
  if (NamesParts(run.parts, run.sorted, run.joined, name)) return true;
  const std::string_view lowered = road.lowered;
  const auto word = [&](size_t at) {
    return lowered.substr(words[at].start, words[at].end - words[at].start);
  };
  const size_t first = run.first;
  const size_t last = run.last;
  // "the name of stop A27" for stop_name, "date of birth" for birth_date.
  const std::vector<std::string>& parts = name.name->parts;
  if (last == first + 2 && parts.size() == 2 && word(first + 1) == "of" && parts[0] == word(last) &&
      parts[1] == word(first)) {
    return true;
  }
  if (InitialsNameColumn(road, words, run, name)) return true;
  // "<name> code": the column is the code itself, when the name is written or made as one.
  if (last == first || name.name->code || word(last) != "code") return false;
  std::vector<std::string> said = run.parts;
  said.pop_back();
  if (said != parts) {
    std::string joined;
    for (const std::string& part : said) joined += part;
    if (!NamesParts(said, Sorted(said), joined, name)) return false;
  }
  const std::string_view written =
      road.question.substr(words[first].start, words[last - 1].end - words[first].start);
  if (!WrittenAsCode(written) && !CodeMadeOf(word(last - 1)) && !HoldsCodes(*name.column)) {
    return false;
  }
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

// True when the run of letters may stand for the initials of a name ("mf").
bool MayBeInitials(std::string_view words) {
  constexpr size_t kMostInitials = kMostRunWords;
  return words.size() >= 2 && words.size() <= kMostInitials &&
         std::all_of(words.begin(), words.end(),
                     [](char c) { return absl::ascii_islower(static_cast<unsigned char>(c)); });
}

// The forms of the names of the table's columns that may be named so, in column order.
std::vector<ColumnWordName> WorkOutColumnWordNames(const VTable& table) {
  std::vector<ColumnWordName> names;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& column = table.Columns()[column_idx];
    if (!Named(column)) continue;
    ColumnWordName name{.column = static_cast<uint32_t>(column_idx)};
    name.parts = PartsOf(column.words);
    if (name.parts.empty()) continue;
    const std::string_view words_of = column.words;
    for (size_t start = 0; start < words_of.size();) {
      const size_t blank = std::min(words_of.find(' ', start), words_of.size());
      name.words.emplace_back(words_of.substr(start, blank - start));
      start = blank + 1;
    }
    name.may_be_initials = MayBeInitials(words_of);
    for (const std::string& part : name.parts) name.joined += part;
    name.sorted = Sorted(name.parts);
    name.digit = std::any_of(name.joined.begin(), name.joined.end(), [](char c) {
      return absl::ascii_isdigit(static_cast<unsigned char>(c));
    });
    name.code = std::find(name.parts.begin(), name.parts.end(), "code") != name.parts.end();
    names.push_back(std::move(name));
  }
  return names;
}

// The names of the columns the question may name in one of these forms: every part of the name
// among the question's parts, the name's letters and digits run together in the question, or a
// name short enough to be initials. Most columns of a large vocabulary are none of these.
std::vector<ColumnName> ColumnNames(const Road& road, const std::vector<Spoken>& words) {
  absl::flat_hash_set<std::string> said;
  std::string compact;
  for (const Spoken& word : words) {
    const std::string_view text =
        std::string_view(road.lowered).substr(word.start, word.end - word.start);
    std::vector<std::string> parts;
    AddParts(text, parts);
    said.insert(parts.begin(), parts.end());
    compact.append(text);
  }
  // The pairs of bytes side by side in the letters: a word whose pairs do not all stand there
  // is not searched for.
  constexpr size_t kPairBits = 64;
  std::vector<uint64_t> pairs(256 * 256 / kPairBits);
  const auto pair_at = [](char first, char second) {
    return size_t{static_cast<unsigned char>(first)} * 256 + static_cast<unsigned char>(second);
  };
  for (size_t at = 1; at < compact.size(); ++at) {
    const size_t pair = pair_at(compact[at - 1], compact[at]);
    pairs[pair / kPairBits] |= uint64_t{1} << (pair % kPairBits);
  }
  const auto in_compact = [&](std::string_view word) {
    for (size_t at = 1; at < word.size(); ++at) {
      const size_t pair = pair_at(word[at - 1], word[at]);
      if (((pairs[pair / kPairBits] >> (pair % kPairBits)) & 1) == 0) return false;
    }
    return compact.find(word) != std::string::npos;
  };
  std::vector<ColumnName> names;
  for (const VTable& table : road.vocab.Tables()) {
    // The forms of the names depend on the table alone; only whether the question may say them
    // is asked here.
    const std::vector<ColumnWordName>& kept =
        table.Terms().column_word_names.Get([&] { return WorkOutColumnWordNames(table); });
    for (const ColumnWordName& name : kept) {
      // Each word of the name stands in the question's letters in both forms: a cheap test that
      // passes over most columns.
      bool in_letters = !name.words.empty();
      for (size_t at = 0; in_letters && at < name.words.size(); ++at) {
        in_letters = in_compact(name.words[at]);
      }
      if (!in_letters && !name.may_be_initials) continue;
      const bool all_said =
          std::all_of(name.parts.begin(), name.parts.end(),
                      [&](const std::string& part) { return said.contains(part); });
      if (!all_said && compact.find(name.joined) == std::string::npos && !name.may_be_initials) {
        continue;
      }
      names.push_back({&table, &table.Columns()[name.column], &name});
    }
  }
  return names;
}

}  // namespace

std::vector<Term> ColumnWordTerms(const Road& road) {
  std::vector<Term> terms;
  const std::vector<Spoken> words = SpokenWords(road.lowered);
  if (words.empty()) return terms;
  const std::vector<ColumnName> names = ColumnNames(road, words);
  if (names.empty()) return terms;
  for (size_t first = 0; first < words.size(); ++first) {
    Run run{.first = first};
    for (size_t last = first; last < words.size() && last - first < kMostRunWords; ++last) {
      if (last > first && !Joined(road.lowered, words[last - 1], words[last])) break;
      const std::string_view word =
          std::string_view(road.lowered)
              .substr(words[last].start, words[last].end - words[last].start);
      run.last = last;
      AddParts(word, run.parts);
      run.sorted = Sorted(run.parts);
      run.joined.append(word);
      run.initials = InitialsOf(road, words, first, last);
      const std::string said(std::string_view(road.lowered)
                                 .substr(words[first].start, words[last].end - words[first].start));
      // Only one column of a table may be named by the run: two leave it to other readings.
      const VTable* table = nullptr;
      const ColumnName* named = nullptr;
      bool twice = false;
      const auto flush = [&] {
        if (named != nullptr && !twice && !AnyColumnIs(*named->table, *named->column, said)) {
          terms.push_back(Term{.words = said,
                               .kind = named->column->role == "measure" ? "measure" : "column",
                               .table = named->table,
                               .col = named->column,
                               .from = named->column->from_dict ? "dictionary" : "user"});
        }
        named = nullptr;
        twice = false;
      };
      for (const ColumnName& name : names) {
        if (name.table != table) {
          flush();
          table = name.table;
        }
        if (!NamesColumn(road, words, run, name)) continue;
        twice = named != nullptr;
        if (!twice) named = &name;
      }
      flush();
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
