// A column whose name is made of parts written short, as statistics tools and spreadsheets
// export them ("life_exp", "gdp_percap", "hrs_wk", "precip_mm"), said in full words ("life
// expectancy", "gdp per capita", "hours worked per week", "precipitation"). Each part of the
// name meets a word of the question in order: the same word, the word it begins (three letters
// or more), or the word it is the usual short form of; a part may hold two words ("percap") and
// a word two parts ("lifeexp"); a unit at the end of the name may go unsaid. Only a name one
// column of its table answers to so is read, and only from words no other reading needs.
#include <absl/container/inlined_vector.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/name_parts.h"
#include "answer/reader_road.h"
#include "answer/short_names.h"
#include "answer/table_terms.h"
#include "answer/unit_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words of the question one name may take.
constexpr size_t kMostRunWords = 7;
// The most words between two parts that say nothing of the name ("hours worked per week").
constexpr size_t kMostFillers = 2;
// A part stands for a longer word it begins only when at least this long ("exp", "cap") and the
// word is at least this many letters longer: "temps" is the plural, "temperature" the word.
constexpr size_t kShortestStart = 3;
constexpr size_t kCutAtLeast = 3;

// Short forms of name parts beside the ones every reading spells out (SpelledOutWord): read here
// only where the question writes the word in full, so "hr" is never said to be an hour alone.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kMoreShortForms = {{
    {"hr", "hour"},
    {"yrs", "year"},
    {"wks", "week"},
    {"nbr", "number"},
    {"emp", "employment"},
    {"emp", "employees"},
    {"pop", "population"},
    {"cap", "capita"},
}};

// The longest of those short forms: a longer part is none of them.
constexpr size_t kLongestMoreShortForm = [] {
  size_t longest = 0;
  for (const auto& [short_form, full] : kMoreShortForms) {
    longest = std::max(longest, short_form.size());
  }
  return longest;
}();

// Parts a name may hold that the question may leave out ("gdp_per_cap" said "gdp capita" is
// rare, but "years_of_educ" said "years education" is not).
bool Connector(std::string_view part) { return part == "of" || part == "per" || part == "in"; }

// Words between two parts that say nothing of which column is meant.
bool Filler(std::string_view word) {
  return word == "of" || word == "per" || word == "a" || word == "an" || word == "the";
}

// Irregular past participles said between a thing and "per" ("miles driven per day").
bool IrregularParticiple(std::string_view word) {
  static constexpr std::string_view kWords[] = {"spent", "driven", "made",  "done",  "paid",
                                                "run",   "won",    "sold",  "given", "taken",
                                                "slept", "flown",  "grown", "lost",  "kept"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// True when `word` reads as a verb's or an adjective's form, not a noun a short part begins:
// "expected" is no "exp" written out.
bool VerbOrAdjectiveForm(std::string_view word) {
  static constexpr std::string_view kEndings[] = {"ed", "ing", "ly", "iest", "ier", "est", "ful"};
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](std::string_view ending) { return word.ends_with(ending); });
}

bool AllLetters(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_islower(static_cast<unsigned char>(c));
  });
}

// One word of the lowered question, with where it stands.
struct Spoken {
  size_t start = 0;
  size_t end = 0;
  std::string_view text;
};

std::vector<Spoken> SpokenWords(std::string_view lowered) {
  std::vector<Spoken> words;
  size_t at = 0;
  while (at < lowered.size()) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(lowered[at]))) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < lowered.size() && absl::ascii_isalnum(static_cast<unsigned char>(lowered[at]))) {
      ++at;
    }
    words.push_back({start, at, lowered.substr(start, at - start)});
  }
  return words;
}

// How a part met the question's word.
enum class Met { kNot, kSame, kWritten };

// True when `word` is the thing `full` names, in the singular or the plural.
bool SameNoun(std::string_view word, std::string_view full) {
  if (word == full) return true;
  // Singular changes only a word that ends in "s", shortens it by two letters at most, changes
  // at most its last three and keeps its first: words that differ so are two nouns, known
  // without making either singular. Every part of every name is asked of the question's words,
  // and nearly all differ so.
  if (!word.ends_with('s') && !full.ends_with('s')) return false;
  constexpr size_t kMostShortened = 2;
  constexpr size_t kEndingChanged = 3;
  if (word.size() > full.size() + kMostShortened || full.size() > word.size() + kMostShortened) {
    return false;
  }
  const size_t shorter = std::min(word.size(), full.size());
  if (shorter > 0 && word.front() != full.front()) return false;
  if (shorter > kEndingChanged &&
      word.substr(0, shorter - kEndingChanged) != full.substr(0, shorter - kEndingChanged)) {
    return false;
  }
  return Singular(word) == Singular(full);
}

// The other column of the table whose name holds a part that `word` is, or that begins `word`
// and is longer than `part`: "exper" over "experience" says more of it than "exp" does.
bool OtherColumnSaysMore(const VTable& table, const VColumn& column, std::string_view part,
                         std::string_view word) {
  const std::string singular = Singular(word);
  for (const VColumn& other : table.Columns()) {
    if (&other == &column || other.hidden) continue;
    for (const std::string& said : KeptNameForms(table, other).parts) {
      if (said == word || singular == said ||
          (said.size() > part.size() && word.starts_with(said))) {
        return true;
      }
    }
  }
  return false;
}

// `spelled` is SpelledOutWord(part).
Met PartMeets(const VTable& table, const VColumn& column, std::string_view part,
              std::string_view spelled, std::string_view word) {
  if (part == word) return Met::kSame;
  if (!AllLetters(word)) return Met::kNot;
  if (SameNoun(word, part)) return Met::kSame;
  // A short form may stand for a word the reader otherwise passes over ("wk" for "week"). A
  // part that is none was just asked as itself.
  if (spelled != part && SameNoun(word, spelled)) return Met::kWritten;
  if (part.size() <= kLongestMoreShortForm) {
    for (const auto& [short_form, full] : kMoreShortForms) {
      if (short_form == part && SameNoun(word, full)) return Met::kWritten;
    }
  }
  // A part of one letter is an initial ("b" of "bwt", body weight) where the name has one
  // other part to say.
  const bool initial = part.size() == 1 && KeptNameForms(table, column).parts.size() == 2;
  if ((part.size() < kShortestStart && !initial) || word.size() < part.size() + kCutAtLeast ||
      !word.starts_with(part) || IsStopWord(word) || VerbOrAdjectiveForm(word) ||
      OtherColumnSaysMore(table, column, part, word)) {
    return Met::kNot;
  }
  return Met::kWritten;
}

// A match of a name's parts to a run of the question's words.
struct Match {
  size_t last = 0;              // the last word taken
  std::vector<size_t> written;  // the words a part met other than as itself
};

// Finds the longest run of the question's words, from a given one, that says every part of a
// name in order.
class PartMatcher {
 public:
  // `spelled` holds what each part is the short form of, empty where it is none.
  PartMatcher(const VTable& table, const VColumn& column, const std::vector<std::string>& parts,
              const std::vector<std::string_view>& spelled, const std::vector<Spoken>& words,
              std::string_view lowered)
      : table_(table),
        column_(column),
        parts_(parts),
        spelled_(spelled),
        words_(words),
        lowered_(lowered) {}

  // The longest match that begins at word `first`; nullopt when none does, or when every part
  // is said as written (the column's own name).
  std::optional<Match> From(size_t first) {
    first_ = first;
    best_.reset();
    current_ = Match{};
    Step(0, first, 0);
    return best_;
  }

 private:
  // True when only one blank or hyphen stands between words `before` and `before + 1`.
  bool Joined(size_t before) const {
    const std::string_view between =
        lowered_.substr(words_[before].end, words_[before + 1].start - words_[before].end);
    return between == " " || between == "-";
  }

  // Takes word `word` for the parts before `next_part`, and goes on.
  void Take(size_t word, bool written, size_t next_part, size_t fillers) {
    const Match kept = current_;
    if (written) current_.written.push_back(word);
    current_.last = word;
    Step(next_part, word + 1, fillers);
    current_ = kept;
  }

  void Step(size_t part, size_t word, size_t fillers) {
    if (part == parts_.size()) {
      if (!current_.written.empty() && (!best_ || current_.last > best_->last)) best_ = current_;
      return;
    }
    if (part > 0 && Connector(parts_[part])) Step(part + 1, word, fillers);
    if (word >= words_.size() || word - first_ >= kMostRunWords ||
        (word > first_ && !Joined(word - 1))) {
      return;
    }
    const std::string_view text = words_[word].text;
    if (part > 0 && fillers < kMostFillers && word + 1 < words_.size() &&
        (Filler(text) ||
         (words_[word + 1].text == "per" && (text.ends_with("ed") || IrregularParticiple(text))))) {
      Step(part, word + 1, fillers + 1);
    }
    const std::string_view whole = parts_[part];
    const std::string_view spelled = spelled_[part].empty() ? whole : spelled_[part];
    const Met met = PartMeets(table_, column_, whole, spelled, text);
    if (met != Met::kNot) Take(word, met == Met::kWritten, part + 1, fillers);
    // A part that holds two words: "percap" said "per capita".
    if (word + 1 < words_.size() && whole.size() > text.size() + 1 && text.size() >= 2 &&
        whole.starts_with(text) && Joined(word)) {
      const std::string rest(whole.substr(text.size()));
      if (PartMeets(table_, column_, rest, SpelledOutWord(rest), words_[word + 1].text) !=
          Met::kNot) {
        current_.written.push_back(word);
        Take(word + 1, true, part + 1, fillers);
        current_.written.pop_back();
      }
    }
    // A word that holds two parts or more: "lifeexp" for life_exp. A part of one letter is no
    // word of its own ("destination_s" of "Destination(s)" is no "destinations").
    if (part + 1 == parts_.size() || !text.starts_with(parts_[part]) ||
        parts_[part].size() == text.size()) {
      return;
    }
    std::string joined = parts_[part];
    for (size_t next = part + 1; next < parts_.size() && joined.size() < text.size(); ++next) {
      if (parts_[part].size() < 2 || parts_[next].size() < 2) break;
      joined += parts_[next];
      if (joined == text) Take(word, true, next + 1, fillers);
    }
  }

  const VTable& table_;
  const VColumn& column_;
  const std::vector<std::string>& parts_;
  const std::vector<std::string_view>& spelled_;
  const std::vector<Spoken>& words_;
  std::string_view lowered_;
  size_t first_ = 0;
  Match current_;
  std::optional<Match> best_;
};

bool IsNamed(const VColumn& column) {
  return !column.hidden && !column.personal && (column.kind == "text" || column.kind == "number");
}

// True when a text column of the table holds `word` as a whole cell: the word names that cell.
bool SomeCellIs(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return other.kind == "text" &&
           std::any_of(other.samples.begin(), other.samples.end(),
                       [&](const std::string& sample) { return EqualFold(sample, word); });
  });
}

// True when `word`, a time grain, may be a grain the rows are taken by: the table has a date,
// or, for years, a year number beside `column`.
bool GrainOfRows(const VTable& table, const VColumn& column, std::string_view word) {
  if (!IsGrainWord(word)) return false;
  const bool years = Singular(word) == "year";
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return !other.hidden &&
           (other.kind == "date" || (years && &other != &column && KeptYearNumber(table, other)));
  });
}

// True when every word a part met other than as itself is free for this reading: no cell of the
// table and no grain its rows may be taken by.
bool WrittenWordsFree(const VTable& table, const VColumn& column, const std::vector<Spoken>& words,
                      const Match& match) {
  return std::none_of(match.written.begin(), match.written.end(), [&](size_t word) {
    return SomeCellIs(table, words[word].text) || GrainOfRows(table, column, words[word].text);
  });
}

// The part lists a column is said by, as its table keeps them: its name's parts, and those
// before a unit at its end. None when its name is of one part.
using PartLists = absl::InlinedVector<const std::vector<std::string>*, 2>;
PartLists SaidParts(const NameForms& forms) {
  PartLists lists;
  if (forms.parts.size() < 2) return lists;
  lists.push_back(&forms.parts);
  if (!forms.without_unit.empty()) lists.push_back(&forms.parts_without_unit);
  return lists;
}

// One column a run of words names, and where the run ends.
struct NamedRun {
  const VColumn* column = nullptr;
  size_t last = 0;
};

// Adds the term of the longest run from word `first`, unless two columns are named by runs that
// long: the question then does not say which it means.
void AddLongestRun(const Road& road, const VTable& table, const std::vector<Spoken>& words,
                   size_t first, const std::vector<NamedRun>& runs, std::vector<Term>& terms) {
  const NamedRun* longest = nullptr;
  bool twice = false;
  for (const NamedRun& run : runs) {
    if (longest == nullptr || run.last > longest->last) {
      longest = &run;
      twice = false;
    } else if (run.last == longest->last && run.column != longest->column) {
      twice = true;
    }
  }
  if (longest == nullptr || twice) return;
  const VColumn& column = *longest->column;
  std::string said(
      road.lowered.substr(words[first].start, words[longest->last].end - words[first].start));
  if (AnyColumnIs(table, column, said)) return;
  terms.push_back(Term{.words = std::move(said),
                       .kind = column.role == "measure" ? "measure" : "column",
                       .table = &table,
                       .col = &column,
                       .from = column.from_dict ? "dictionary" : "user"});
}

// The part lists of the table's columns that may be said by their parts, by the byte they
// begin with.
ShortPartStarts WorkOutShortPartStarts(const VTable& table) {
  ShortPartStarts starts;
  const std::vector<NameForms>& name_forms = table.Terms().name_forms;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const NameForms& forms = name_forms[column_idx];
    // A name of one part has no parts to say apart.
    if (!IsNamed(table.Columns()[column_idx]) || forms.parts.size() < 2) continue;
    const PartLists lists = SaidParts(forms);
    for (const std::vector<std::string>* list : lists) {
      ShortPartList kept{.column = static_cast<uint32_t>(column_idx),
                         .without_unit = list == &forms.parts_without_unit};
      // Only the views into the short forms' own table are kept: a part's own text is its
      // list's.
      for (const std::string& part : *list) {
        const std::string_view spelled = SpelledOutWord(part);
        kept.spelled.push_back(spelled.data() == part.data() ? std::string_view() : spelled);
      }
      starts.lists.push_back(std::move(kept));
    }
  }
  const auto first_byte = [&](const ShortPartList& list) {
    const NameForms& forms = name_forms[list.column];
    return static_cast<unsigned char>(
        (list.without_unit ? forms.parts_without_unit : forms.parts).front().front());
  };
  std::stable_sort(starts.lists.begin(), starts.lists.end(),
                   [&](const ShortPartList& x, const ShortPartList& y) {
                     return first_byte(x) < first_byte(y);
                   });
  constexpr size_t kBytes = 256;
  starts.from.assign(kBytes + 1, 0);
  for (const ShortPartList& list : starts.lists) ++starts.from[first_byte(list) + 1];
  for (size_t byte = 1; byte <= kBytes; ++byte) starts.from[byte] += starts.from[byte - 1];
  return starts;
}

}  // namespace

std::vector<Term> ShortPartTerms(const Road& road) {
  std::vector<Term> terms;
  const std::vector<Spoken> words = SpokenWords(road.lowered);
  if (words.empty()) return terms;
  // The letters the question's words begin with: a name whose first part begins with none of
  // them cannot be said.
  uint32_t first_letters = 0;
  for (const Spoken& word : words) {
    const char letter = word.text.empty() ? '\0' : word.text.front();
    if (letter >= 'a' && letter <= 'z') first_letters |= 1u << (letter - 'a');
  }
  const auto may_be_said = [&](const NameForms& forms) {
    const char letter = forms.parts.front().front();
    return letter < 'a' || letter > 'z' || (first_letters & (1u << (letter - 'a'))) != 0;
  };
  std::vector<NamedRun> runs;
  for (const VTable& table : road.vocab.Tables()) {
    // Which columns may be said by their parts, and by the word of which first byte, depends on
    // the table alone: a word of the question walks only the lists that begin as it does, in
    // column order.
    const ShortPartStarts& starts =
        table.Terms().short_part_starts.Get([&] { return WorkOutShortPartStarts(table); });
    if (starts.lists.empty()) continue;
    const std::vector<NameForms>& name_forms = table.Terms().name_forms;
    for (size_t first = 0; first < words.size(); ++first) {
      runs.clear();
      const auto byte = static_cast<unsigned char>(words[first].text.front());
      for (uint32_t at = starts.from[byte]; at < starts.from[byte + 1]; ++at) {
        const ShortPartList& list = starts.lists[at];
        const NameForms& forms = name_forms[list.column];
        if (!may_be_said(forms)) continue;
        const std::vector<std::string>& parts =
            list.without_unit ? forms.parts_without_unit : forms.parts;
        const VColumn& column = table.Columns()[list.column];
        PartMatcher matcher(table, column, parts, list.spelled, words, road.lowered);
        const std::optional<Match> match = matcher.From(first);
        if (!match || !WrittenWordsFree(table, column, words, *match)) continue;
        runs.push_back({&column, match->last});
      }
      AddLongestRun(road, table, words, first, runs, terms);
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
