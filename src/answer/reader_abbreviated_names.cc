// A column whose name is written tersely, said in full words: "exercise" for Exer, "weight" for
// wt, "high school graduation" for HS Grad, "age group" for agegp, "cases" for ncases (the
// number of cases, which "how many cases" adds up). The forms are the table's own
// (AbbreviatedName); here the question's free words are matched to them. Where two columns of a
// table are said by overlapping words, neither is read: the question does not say which.
#include <absl/strings/ascii.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"
#include "answer/initial_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// The most words one name may take ("high school graduation" takes three).
constexpr size_t kMostNameWords = 4;

// One word of the lowered question, with where it stands.
struct QuestionWord {
  size_t start = 0;
  size_t end = 0;
  SaidWord said;
  bool free = false;
};

// A word is free when it is of letters only, no other column's or cell's term holds it, and it
// is no name: a word written with a capital after the question's first is a person's or a
// place's ("Walt" holds the letters of "wt" in order).
std::vector<QuestionWord> QuestionWordsOf(std::string_view question, std::string_view lowered,
                                          const Marks& taken) {
  std::vector<QuestionWord> words;
  size_t at = 0;
  while (at < lowered.size()) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(lowered[at]))) {
      ++at;
      continue;
    }
    const size_t start = at;
    bool letters = true;
    while (at < lowered.size() && absl::ascii_isalnum(static_cast<unsigned char>(lowered[at]))) {
      letters = letters && absl::ascii_islower(static_cast<unsigned char>(lowered[at]));
      ++at;
    }
    const std::string_view text = lowered.substr(start, at - start);
    const bool name =
        !words.empty() && absl::ascii_isupper(static_cast<unsigned char>(question[start]));
    const bool free = letters && !name &&
                      std::none_of(taken.begin() + static_cast<std::ptrdiff_t>(start),
                                   taken.begin() + static_cast<std::ptrdiff_t>(at),
                                   [](char mark) { return mark != 0; });
    words.push_back({start, at, SaidWord{text, free ? Singular(text) : std::string(text)}, free});
  }
  return words;
}

// True when only one blank or hyphen stands between words `before` and `before + 1`.
bool Joined(std::string_view lowered, const std::vector<QuestionWord>& words, size_t before) {
  const std::string_view between =
      lowered.substr(words[before].end, words[before + 1].start - words[before].end);
  return between == " " || between == "-";
}

bool IsNamed(const VColumn& column) {
  return !column.hidden && !column.personal && (column.kind == "text" || column.kind == "number");
}

// Words `first` to `last` of the question that say column `column`.
struct SaidName {
  size_t column = 0;
  size_t first = 0;
  size_t last = 0;
};

// The longest run of free, joined words from `first` that says `name`; false when none does.
// `counted` is what a figure named "n" and a plural counts ("case" of ncases, in the singular),
// or empty.
bool LongestRunFrom(std::string_view lowered, const std::vector<QuestionWord>& words,
                    const AbbreviatedName& name, std::string_view counted, size_t first,
                    size_t& last) {
  if (!words[first].free) return false;
  if (!counted.empty() && words[first].said.singular == counted) {
    last = first;
    return true;
  }
  if (name.parts.empty() || name.parts.front().front() != words[first].said.text.front()) {
    return false;
  }
  size_t end = first + 1;
  while (end < words.size() && end - first < kMostNameWords && words[end].free &&
         Joined(lowered, words, end - 1)) {
    ++end;
  }
  std::vector<SaidWord> run;
  for (size_t count = end - first; count > 0; --count) {
    run.clear();
    for (size_t at = first; at < first + count; ++at) run.push_back(words[at].said);
    if (SaysAbbreviated(name.parts, run)) {
      last = first + count - 1;
      return true;
    }
  }
  return false;
}

bool Overlap(const SaidName& x, const SaidName& y) {
  return x.first <= y.last && y.first <= x.last;
}

// Marks the words that name the rows of `table`: the words of its name, in the singular too.
void MarkRowsNoun(const VTable& table, const AbbreviatedColumns& kept,
                  std::vector<QuestionWord>& words) {
  const std::vector<std::string>& names = table.Terms().name_words;
  for (QuestionWord& word : words) {
    word.said.rows_noun = false;
    for (size_t at = 0; at < names.size() && !word.said.rows_noun; ++at) {
      word.said.rows_noun =
          names[at] == word.said.text || kept.name_singulars[at] == word.said.singular;
    }
  }
}

// Adds to `said` the columns of `kept` named by initials that runs of free, joined words say,
// one word for each initial; a run another pass took for the same column is left to it.
void SayInitialNames(std::string_view lowered, const std::vector<QuestionWord>& words,
                     const InitialNameColumns& kept, std::vector<SaidName>& said) {
  std::vector<SaidWord> run;
  for (size_t listed = 0; listed < kept.columns.size(); ++listed) {
    const std::string& initials = kept.initials[listed];
    const size_t count = initials.size();
    for (size_t first = 0; first + count <= words.size(); ++first) {
      if (!words[first].free || words[first].said.text.front() != initials.front()) continue;
      bool joined = true;
      for (size_t at = first + 1; at < first + count && joined; ++at) {
        joined = words[at].free && Joined(lowered, words, at - 1);
      }
      if (!joined) continue;
      run.clear();
      for (size_t at = first; at < first + count; ++at) run.push_back(words[at].said);
      if (!SaysInitials(initials, run, kept.throughout)) continue;
      const SaidName name{kept.columns[listed], first, first + count - 1};
      const bool known = std::any_of(said.begin(), said.end(), [&](const SaidName& other) {
        return other.column == name.column && Overlap(other, name);
      });
      if (!known) said.push_back(name);
      first += count - 1;
    }
  }
}

AbbreviatedColumns WorkOutAbbreviatedColumns(const VTable& table) {
  AbbreviatedColumns kept;
  const std::vector<AbbreviatedName>& names = table.Terms().abbreviated;
  for (size_t column_idx = 0; column_idx < names.size(); ++column_idx) {
    const AbbreviatedName& name = names[column_idx];
    const VColumn& column = table.Columns()[column_idx];
    if ((name.parts.empty() && name.counted.empty()) || !IsNamed(column)) continue;
    kept.columns.push_back(static_cast<uint32_t>(column_idx));
    // Only a figure holds the number of things.
    kept.counted.push_back(
        name.counted.empty() || column.kind != "number" ? std::string() : Singular(name.counted));
  }
  for (const std::string& word : table.Terms().name_words) {
    kept.name_singulars.push_back(Singular(word));
  }
  return kept;
}

}  // namespace

std::vector<Term> AbbreviatedNameTerms(const Road& road, const Marks& taken) {
  std::vector<Term> terms;
  std::vector<QuestionWord> words = QuestionWordsOf(road.question, road.lowered, taken);
  if (std::none_of(words.begin(), words.end(), [](const QuestionWord& w) { return w.free; })) {
    return terms;
  }
  std::vector<SaidName> said;
  for (const VTable& table : road.vocab.Tables()) {
    said.clear();
    // The columns that may be said so and the singulars of the table's name depend on the
    // table alone.
    const AbbreviatedColumns& kept =
        table.Terms().abbreviated_columns.Get([&] { return WorkOutAbbreviatedColumns(table); });
    MarkRowsNoun(table, kept, words);
    const std::vector<AbbreviatedName>& names = table.Terms().abbreviated;
    for (size_t listed = 0; listed < kept.columns.size(); ++listed) {
      const size_t column_idx = kept.columns[listed];
      const AbbreviatedName& name = names[column_idx];
      const std::string& counted = kept.counted[listed];
      for (size_t first = 0; first < words.size(); ++first) {
        size_t last = 0;
        if (LongestRunFrom(road.lowered, words, name, counted, first, last)) {
          said.push_back({column_idx, first, last});
          first = last;
        }
      }
    }
    SayInitialNames(road.lowered, words,
                    table.Terms().initial_names.Get([&] { return InitialNameColumnsOf(table); }),
                    said);
    for (const SaidName& name : said) {
      const bool shared = std::any_of(said.begin(), said.end(), [&](const SaidName& other) {
        return other.column != name.column && Overlap(other, name);
      });
      if (shared) continue;
      const VColumn& column = table.Columns()[name.column];
      terms.push_back(
          Term{.words = std::string(road.lowered.substr(
                   words[name.first].start, words[name.last].end - words[name.first].start)),
               .kind = column.role == "measure" ? "measure" : "column",
               .table = &table,
               .col = &column,
               .from = column.from_dict ? "dictionary" : "user"});
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
