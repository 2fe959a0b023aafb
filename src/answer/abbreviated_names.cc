#include "answer/abbreviated_names.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>

#include "answer/name_parts.h"
#include "answer/table_terms.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

// A word said alone stands for a name it begins only when the name is at least this long and
// the word this many letters longer: "temps" is the plural of temp, "temperature" the word.
constexpr size_t kShortestSoleStart = 3;
constexpr size_t kSoleCutAtLeast = 3;
// The fewest letters of a count noun after a leading "n" ("ncases"): shorter runs are words.
constexpr size_t kShortestCounted = 4;

bool AllLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return absl::ascii_islower(static_cast<unsigned char>(c));
  });
}

// Superlatives, comparatives and adverbs describe, never name: "lowest" holds the letters of
// "lwt" in order, and "only" those of "oy".
bool DescribingForm(std::string_view word) {
  static constexpr std::array<std::string_view, 3> kEndings = {"est", "ier", "ly"};
  return std::any_of(kEndings.begin(), kEndings.end(),
                     [&](std::string_view ending) { return word.ends_with(ending); });
}

// Verb forms said alone are what is done, not a column ("clapping" is no "clap" spelt out);
// beside other words they may be ("writing hand").
bool VerbForm(std::string_view word) { return word.ends_with("ed") || word.ends_with("ing"); }

// True when `piece` holds letters of `word` in order, from its first letter to its last ("wt"
// of weight, "dept" of department, "gp" of group).
bool LettersInOrder(std::string_view piece, std::string_view word) {
  if (piece.size() < 2 || piece.size() >= word.size() || piece.front() != word.front() ||
      piece.back() != word.back()) {
    return false;
  }
  size_t at = 0;
  for (const char letter : word) {
    if (at < piece.size() && piece[at] == letter) ++at;
  }
  return at == piece.size();
}

// The same of a word in the plural, whose piece may keep the "s" ("pts" of points) or not.
bool LettersOfNoun(std::string_view piece, const SaidWord& word) {
  if (LettersInOrder(piece, word.singular)) return true;
  return piece.ends_with('s') && word.text.ends_with('s') && word.singular != word.text &&
         LettersInOrder(piece.substr(0, piece.size() - 1), word.singular);
}

// How a piece of a name stands for a word: the word itself, its beginning, its letters in order
// from first to last, or its initial.
enum class Piece { kNone, kWhole, kStart, kLetters, kInitial };

// Endings that make another word of a whole word: "powerful" is no power written out, nor
// "popular" a pop.
bool DerivedEnding(std::string_view rest) {
  static constexpr std::array<std::string_view, 21> kEndings = {
      "ful", "fully", "less", "ness",  "ish",  "ous",  "ular", "ary",  "ity",  "ism", "ist",
      "ize", "ise",   "ment", "ation", "ical", "ally", "ship", "hood", "able", "ible"};
  return std::find(kEndings.begin(), kEndings.end(), rest) != kEndings.end();
}

// How `piece`, cut from a part of a name, stands for `word`. `alone` when the word is all the
// question says of the name; `whole_part` when the piece is the part entire.
Piece PieceOf(std::string_view piece, const SaidWord& word, bool alone, bool whole_part) {
  const std::string_view text = word.text;
  // A negation keeps rows out ("have no controls"); it never stands for the "n" of a count's
  // name (ncontrols) nor for any other piece.
  if (text == "no" || text == "not" || text == "none" || text == "nor") return Piece::kNone;
  if (piece == text || piece == word.singular) {
    // A stop word is said as a part of its own ("rev per mile"), never inside a run.
    return whole_part || !IsStopWord(text) ? Piece::kWhole : Piece::kNone;
  }
  if (IsStopWord(text) || DescribingForm(text)) return Piece::kNone;
  if (alone) {
    if (VerbForm(text) || IsKindWord(text) || IsKindWord(word.singular)) return Piece::kNone;
    if (LettersOfNoun(piece, word)) return Piece::kLetters;
    const bool starts = piece.size() >= kShortestSoleStart &&
                        text.size() >= piece.size() + kSoleCutAtLeast && text.starts_with(piece) &&
                        !DerivedEnding(text.substr(piece.size()));
    return starts ? Piece::kStart : Piece::kNone;
  }
  if (piece.size() == 1) return piece.front() == text.front() ? Piece::kInitial : Piece::kNone;
  if (LettersOfNoun(piece, word)) return Piece::kLetters;
  if (text.size() > piece.size() && text.starts_with(piece) &&
      !DerivedEnding(text.substr(piece.size()))) {
    return Piece::kStart;
  }
  return Piece::kNone;
}

// What the pieces taken so far have shown.
struct Taken {
  bool cut = false;           // a piece was cut from its word, or initials were said
  bool long_piece = false;    // a piece of two letters or more
  bool initial = false;       // a piece was one word's initial
  bool last_initial = false;  // the piece before, in the same part, was an initial
  bool noun_initial = false;  // a piece was the initial of the rows' noun
};

// True when words from `word` on say the parts from `part` on, `pos` letters of it said.
bool SaysFrom(const std::vector<std::string>& parts, const std::vector<SaidWord>& words,
              size_t part, size_t pos, size_t word, Taken taken) {
  if (word == words.size()) {
    // Initials alone say too little ("hs" is any two words), save beside the table's own noun.
    return part == parts.size() && taken.cut &&
           (!taken.initial || taken.long_piece || taken.noun_initial);
  }
  if (part == parts.size()) return false;
  const std::string& name = parts[part];
  const bool alone = words.size() == 1;
  for (size_t length = 1; pos + length <= name.size(); ++length) {
    const std::string_view piece = std::string_view(name).substr(pos, length);
    const Piece met = PieceOf(piece, words[word], alone, pos == 0 && length == name.size());
    if (met == Piece::kNone) continue;
    // Initials lead a part ("hs" of high school, "h" of "hwt", heart weight), and what follows
    // them in it is a word or its letters: "name" is no "n" of north and "ame" of America, nor
    // "eur" an "r" of rate after "eu" of euro.
    const bool leads = pos == 0 || taken.last_initial;
    if (met == Piece::kInitial && !leads) continue;
    if (met == Piece::kStart && taken.last_initial) continue;
    Taken next = taken;
    next.cut = next.cut || met != Piece::kWhole;
    next.long_piece = next.long_piece || length >= 2;
    next.initial = next.initial || met == Piece::kInitial;
    next.noun_initial = next.noun_initial || (met == Piece::kInitial && words[word].rows_noun);
    const bool part_done = pos + length == name.size();
    next.last_initial = met == Piece::kInitial && !part_done;
    if (SaysFrom(parts, words, part_done ? part + 1 : part, part_done ? 0 : pos + length, word + 1,
                 next)) {
      return true;
    }
  }
  return false;
}

}  // namespace

AbbreviatedName AbbreviatedNameOf(const NameForms& forms) {
  AbbreviatedName name;
  if (forms.parts.empty() || !std::all_of(forms.parts.begin(), forms.parts.end(), AllLetters)) {
    return name;
  }
  size_t letters = 0;
  for (const std::string& part : forms.parts) letters += part.size();
  if (letters < 2) return name;
  name.parts = forms.parts;
  if (forms.parts.size() == 1) {
    const std::string& only = forms.parts.front();
    // "ncases", "numcases": the number of cases.
    for (const std::string_view lead : {"num", "n"}) {
      if (only.starts_with(lead) && only.size() >= lead.size() + kShortestCounted &&
          only.ends_with('s')) {
        name.counted = only.substr(lead.size());
        break;
      }
    }
  }
  return name;
}

bool SaysAbbreviated(const std::vector<std::string>& parts, const std::vector<SaidWord>& words) {
  if (parts.empty() || words.empty() || (words.size() == 1 && parts.size() != 1)) return false;
  return SaysFrom(parts, words, 0, 0, 0, Taken{});
}

}  // namespace ks::answer
