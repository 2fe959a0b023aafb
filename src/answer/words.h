// File: answer/words.h
//
// The word-level tools of the rule-based question reader: a lower-casing that keeps every byte
// offset, the search for a phrase as whole words (with a plural ending), the words no reading
// step has taken, the test for a number, the stop words, the terms a vocabulary offers and the
// look-up of a column by a name the user typed after "@".
//
// Positions are byte offsets into the question as received (UTF-8), end exclusive. Everything
// here is a pure function over its arguments; any number of threads may call it at once. Terms
// point into the vocabulary they were made from and live no longer than it.
//
// Example:
//   std::string lowered = LowerKeepOffsets("Sales by Region");
//   for (auto [start, end] : WordIndex(lowered, "sale")) ...   // (0, 5)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// One phrase the reader can recognise.
struct Term {
  std::string words;  // normal form
  std::string kind;   // "measure", "column", "value" or "view" (the reader adds "rows")
  const VTable* table = nullptr;
  const VColumn* col = nullptr;  // null for a published measure and for a view
  std::string value;             // a value term's sample as stored
  int64_t meas_id = 0;           // the published measure the phrase names
  Origin from;
};

// One place where a term stands in a question.
struct Hit {
  const Term* term = nullptr;
  size_t a = 0;
  size_t b = 0;
};

// Taken marks: one flag per byte of the question.
using Marks = std::vector<char>;

// Lower-cased (Unicode), Latin accents folded ("Région" -> "region", see FoldAccents), runs of
// white space made one blank, ends trimmed: the form words are matched by.
std::string NormalPhrase(std::string_view text);

// The same with the accents kept: a phrase as typed, for a source that compares cells as stored.
std::string NormalPhraseKeepingAccents(std::string_view text);

// Lower-cased character by character with the simple mapping; a character whose lower-case form
// has another UTF-8 length, and every invalid byte, is copied unchanged. Same length as `text`.
std::string LowerKeepOffsets(std::string_view text);

// Every place of `phrase` in `text` as whole words, a following "s" or "es" included, in order
// of position; occurrences may overlap. Phrases shorter than 2 bytes never match. `text` is
// expected lower-cased (upper-case ASCII letters are no word bytes).
std::vector<std::pair<size_t, size_t>> WordIndex(std::string_view text, std::string_view phrase);

// The words of `text` (letters, digits and "'") whose first byte is not taken, as written.
// REQUIRES: taken.size() == text.size().
std::vector<std::string> SplitWords(std::string_view text, const Marks& taken);

// True when the text, stripped of leading and trailing ",", "." and "%", reads as a number.
bool IsNumber(std::string_view text);

// True for one of the reader's 215 stop words (lower case).
bool IsStopWord(std::string_view word);

// The terms of the vocabulary, with the given saved views, in the fixed order that decides ties:
// published measures, dictionary rule words, views, then columns and their sampled values.
std::vector<Term> TermsWith(const Vocab& vocab, const std::vector<const VTable*>& views);

// A lowered question, indexed so that phrases that cannot stand in it are passed over cheaply.
class QuestionText {
 public:
  explicit QuestionText(std::string_view lowered);

  // False only when the normal form of `phrase` certainly does not occur in the question (its
  // first two bytes never stand side by side there); decided without making the normal form.
  // Inline: every term of a vocabulary is asked on every question.
  bool MayHold(std::string_view phrase) const { return MayHoldPair(FirstPairOf(phrase)); }
  // What MayHold looks at in a phrase, which a caller asking of the same phrase on every
  // question may keep: the pair of its normal form's first two bytes (first * 256 + second),
  // kAnyPair when that form is left to Holds, kNoPair when it is too short to stand as a word.
  static constexpr int32_t kAnyPair = -1;
  static constexpr int32_t kNoPair = -2;
  static int32_t FirstPairOf(std::string_view phrase) {
    // Most phrases begin with two bytes of plain ASCII, neither a blank.
    if (phrase.size() >= 2) {
      const auto first = static_cast<unsigned char>(phrase[0]);
      const auto second = static_cast<unsigned char>(phrase[1]);
      if (first < 0x80 && second < 0x80 && !Blank(static_cast<char>(first)) &&
          !Blank(static_cast<char>(second))) {
        return static_cast<int32_t>(PairAt(LowerAscii(first), LowerAscii(second)));
      }
    }
    return FirstPairAfterBlanks(phrase);
  }
  bool MayHoldPair(int32_t pair) const {
    return pair == kAnyPair || (pair >= 0 && ((pairs_[static_cast<size_t>(pair) / kPairBits] >>
                                               (static_cast<size_t>(pair) % kPairBits)) &
                                              1) != 0);
  }
  // False only when the normal form of `phrase` certainly does not occur in the question: it
  // ends in two letters or digits of plain ASCII that never stand side by side there.
  bool MayHoldEnd(std::string_view phrase) const {
    if (phrase.size() < 2) return true;
    const auto last = static_cast<unsigned char>(phrase.back());
    const auto before = static_cast<unsigned char>(phrase[phrase.size() - 2]);
    if (!PlainAsciiWordByte(last) || !PlainAsciiWordByte(before)) return true;
    return Pair(LowerAscii(before), LowerAscii(last));
  }
  // False only when the normal form of `phrase` certainly does not occur in the question: two
  // bytes side by side in it never stand so there. Decided as the form is read, without making
  // it; a phrase with bytes outside ASCII is left to Holds.
  bool MayHoldEveryPairOf(std::string_view phrase) const;
  // False only when the words of a column name (Words) certainly do not occur in the question.
  bool MayHoldWordsOf(std::string_view name) const;
  // True when `words` (a normal form of at least 2 bytes) occurs in the question as bytes.
  // Every pair of bytes side by side in it must stand so in the question: most phrases that
  // share only their first pair with the question are passed over without a search.
  bool Holds(std::string_view words) const {
    if (words.size() < 2) return false;
    for (size_t at = 1; at < words.size(); ++at) {
      if (!Pair(static_cast<unsigned char>(words[at - 1]), static_cast<unsigned char>(words[at]))) {
        return false;
      }
    }
    return lowered_.find(words) != std::string_view::npos;
  }
  // The first word of the question that begins with `prefix` and is at least `more` bytes
  // longer ("expectancy" for "expect"); empty when none is.
  std::string_view WordExtending(std::string_view prefix, size_t more) const;
  // The word of the question written with punctuation inside it ("node.js") whose letters and
  // digits alone are `letters` ("nodejs"); empty when none is.
  std::string_view PunctuatedWordOf(std::string_view letters) const;
  bool HoldsPunctuatedWord() const { return !punctuated_.empty(); }
  // True when such a word has `letters` letters and digits: a cell of another length, as it
  // stands, cannot be that word without its punctuation.
  bool HoldsPunctuatedWordOfSize(size_t letters) const;
  // The lowered question as given.
  std::string_view Lowered() const { return lowered_; }

 private:
  static constexpr size_t kPairBits = 64;

  // A word of the question with punctuation inside it, and its letters and digits alone.
  struct Punctuated {
    std::string letters;
    std::string_view word;
  };

  // FirstPairOf a phrase that begins with a blank or a byte outside ASCII.
  static int32_t FirstPairAfterBlanks(std::string_view phrase);

  std::string_view lowered_;
  std::vector<uint64_t> pairs_;  // one bit by first byte * 256 + second byte
  std::vector<Punctuated> punctuated_;

  static bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  }
  static bool PlainAsciiWordByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9');
  }
  static unsigned char LowerAscii(unsigned char byte) {
    return static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
  }
  static size_t PairAt(unsigned char first, unsigned char second) {
    return size_t{first} * 256 + second;
  }
  bool Pair(unsigned char first, unsigned char second) const {
    const size_t at = PairAt(first, second);
    return ((pairs_[at / kPairBits] >> (at % kPairBits)) & 1) != 0;
  }
};

// The same terms, in the same order, handed one at a time to `visit` (which may move from them)
// without keeping the list. With `only_in`, only the terms whose words occur in that question
// are made, which keeps a reading cheap over large vocabularies.
void VisitTerms(const Vocab& vocab, const std::vector<const VTable*>& views,
                const std::function<void(Term&)>& visit, const QuestionText* only_in = nullptr);

// True when a counted noun is a word for one sex ("women", "males") and `table` has a column
// named sex or gender: the noun then names that column's cells, never the rows as such.
bool SexWordOver(const VTable& table, std::string_view lower_word);

// The saved views of the vocabulary whose label or a synonym stands in the lowered question as
// whole words, in the vocabulary's order.
std::vector<const VTable*> NamedViews(const Vocab& vocab, std::string_view lowered);

struct ColumnRef {
  const VTable* table = nullptr;
  const VColumn* column = nullptr;
};

// The table and column a name typed after "@" stands for ("orders.amount", "amount"); both null
// when nothing fits.
ColumnRef FindColumn(const Vocab& vocab, std::string_view name);

}  // namespace ks::answer
