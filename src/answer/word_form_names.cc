#include "answer/word_form_names.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "answer/ascii.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Endings that turn one verb into its participle, gerund or noun ("employed", "employing",
// "employment", "generation"), the plural before the singular.
constexpr std::array<std::string_view, 6> kEndings = {"ments", "ment", "ions", "ion", "ing", "ed"};

// A stem shorter than this is shared by too many other words ("rat" of "rated", "rations").
constexpr size_t kShortestStem = 5;

bool WordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::vector<std::string_view> WordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at < text.size();) {
    if (!WordByte(text[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < text.size() && WordByte(text[at])) ++at;
    words.push_back(text.substr(start, at - start));
  }
  return words;
}

std::string_view EndingOf(std::string_view word) {
  for (std::string_view ending : kEndings) {
    if (word.size() >= ending.size() + kShortestStem && word.ends_with(ending)) return ending;
  }
  return {};
}

// True when another column's name holds a word that begins with `stem`: the form could name it.
bool StemOfOtherColumn(const VTable& table, const VColumn& column, std::string_view stem) {
  const std::vector<std::vector<std::string>>& form_words = KeptFormWords(table);
  for (size_t index = 0; index < form_words.size(); ++index) {
    if (&table.Columns()[index] == &column) continue;
    for (std::string_view word : form_words[index]) {
      if (word.starts_with(stem)) return true;
    }
  }
  return false;
}

// True when a comparison with a number follows the question's word at `end` ("priced over 10000").
bool ComparedAfter(std::string_view lowered, size_t end) {
  static const RE2 kComparison(
      R"(^\s+(?:at\s+(?:least|most)\s+|(?:more|less|higher|lower|greater)\s+than\s+|over\s+|)"
      R"(under\s+|above\s+|below\s+|between\s+)[$]?\d)");
  return RE2::PartialMatch(lowered.substr(end), kComparison);
}

// True when the word before the question's word at `start` (past "is", "are", "was", "were")
// is a word of a column's name: "machine types priced over 5" says what each type is priced at,
// which rows of many per type do not give; "diamonds priced over 10000" are the rows.
bool AfterColumnWord(const VTable& table, std::string_view lowered, size_t start) {
  const std::vector<std::string_view> before = WordsOf(lowered.substr(0, start));
  size_t at = before.size();
  while (at > 0 && (before[at - 1] == "is" || before[at - 1] == "are" || before[at - 1] == "was" ||
                    before[at - 1] == "were")) {
    --at;
  }
  if (at == 0) return false;
  std::string_view word = before[at - 1];
  if (word.size() > 3 && word.ends_with('s')) word.remove_suffix(1);
  const std::vector<std::vector<std::string>>& form_words = KeptFormWords(table);
  return std::any_of(form_words.begin(), form_words.end(),
                     [&](const std::vector<std::string>& own) {
                       return std::find(own.begin(), own.end(), word) != own.end();
                     });
}

}  // namespace

std::string_view WordFormStem(std::string_view word) {
  return word.substr(0, word.size() - EndingOf(word).size());
}

std::vector<std::vector<std::string>> WorkOutFormWords(const VTable& table) {
  std::vector<std::vector<std::string>> form_words;
  form_words.reserve(table.Columns().size());
  for (const VColumn& column : table.Columns()) {
    const std::string words = Lower(column.words.empty() ? column.name : column.words);
    const std::vector<std::string_view> own = WordsOf(words);
    form_words.emplace_back(own.begin(), own.end());
  }
  return form_words;
}

std::vector<std::string> WordFormNames(const VTable& table, const VColumn& column,
                                       std::string_view as_words, std::string_view lowered) {
  std::vector<std::string> names;
  if (column.kind != "number" || column.personal || as_words.empty()) return names;
  const std::vector<std::string_view> parts = WordsOf(as_words);
  std::vector<std::string_view> said;
  for (size_t index = 0; index < parts.size(); ++index) {
    const std::string_view part = parts[index];
    const std::string_view own = EndingOf(part);
    // A noun said as the participle of its verb before a comparison: "priced over 10000".
    const bool bare = own.empty() && part.size() >= kShortestStem - 1;
    const std::string_view stem = part.substr(0, part.size() - own.size());
    if (!bare && own.empty()) continue;
    if (lowered.find(stem) == std::string_view::npos) continue;
    if (said.empty()) said = WordsOf(lowered);
    for (std::string_view word : said) {
      if (word == part || !word.starts_with(stem)) continue;
      const std::string_view ending = word.substr(stem.size());
      bool form = false;
      if (bare) {
        const size_t start = static_cast<size_t>(word.data() - lowered.data());
        form = (ending == "d" || ending == "ed") && stem.back() != 'd' &&
               ComparedAfter(lowered, start + word.size()) &&
               !AfterColumnWord(table, lowered, start);
      } else {
        form = std::find(kEndings.begin(), kEndings.end(), ending) != kEndings.end();
      }
      if (!form || StemOfOtherColumn(table, column, stem)) continue;
      std::string written;
      for (size_t at = 0; at < parts.size(); ++at) {
        if (at > 0) written += ' ';
        written += at == index ? word : parts[at];
      }
      if (std::find(names.begin(), names.end(), written) == names.end()) names.push_back(written);
    }
  }
  // "the change in nonfarm" of nonfarm_change, "the density of population" of
  // population_density: a name of two words said the other way round.
  // Cheap test first: the question holds neither turned name unless it holds both words.
  if (parts.size() == 2 && parts[0].size() >= 3 && parts[1].size() >= 3 &&
      lowered.find(parts[0]) != std::string_view::npos &&
      lowered.find(parts[1]) != std::string_view::npos) {
    for (std::string_view link : {" in ", " of "}) {
      std::string turned = StrCat(parts[1], link, parts[0]);
      const size_t at = lowered.find(turned);
      const bool whole =
          at != std::string_view::npos && (at == 0 || !WordByte(lowered[at - 1])) &&
          (at + turned.size() == lowered.size() || !WordByte(lowered[at + turned.size()]));
      if (whole) names.push_back(std::move(turned));
    }
  }
  return names;
}

}  // namespace ks::answer
