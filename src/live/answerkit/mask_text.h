// File: live/answerkit/mask_text.h
//
// The view over a query's tokens that the masking rules read: small tests on one token (a word,
// a name, a piece of punctuation), matching parentheses and alias positions. Internal to the
// masking of personal columns.
#pragma once

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "live/guard/tokens.h"

namespace ks::live::answerkit::mask_text {

using guard::Token;
using Tokens = std::vector<Token>;
using Words = std::set<std::string_view>;

// Words after which a name is no output alias.
inline const Words kAliasKeywords = {
    "SELECT",    "DISTINCT", "ALL",       "BY",     "ON",      "AND",    "OR",    "WHERE",
    "NOT",       "WHEN",     "THEN",      "ELSE",   "CASE",    "IN",     "FROM",  "JOIN",
    "HAVING",    "LIKE",     "ILIKE",     "IS",     "BETWEEN", "EXISTS", "USING", "WITH",
    "RECURSIVE", "UNION",    "INTERSECT", "EXCEPT", "MINUS",   "ANY",    "SOME",  "RETURN",
    "PARTITION", "ASC",      "DESC",      "NULLS",  "FIRST",   "LAST"};

// Lower case by the root locale, so that a name compares the same whatever the process locale
// (a Turkish one would turn "EMAIL" into "emaıl").
inline std::string Lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// A view over the tokens with the small tests every masking rule uses.
class Reader {
 public:
  explicit Reader(const Tokens& tokens) : t_(tokens) {}

  size_t size() const { return t_.size(); }
  const Token& operator[](size_t i) const { return t_[i]; }
  bool In(size_t i) const { return i < t_.size(); }
  bool Word(size_t i, std::string_view upper) const {
    return In(i) && t_[i].word && t_[i].upper == upper;
  }
  bool WordIn(size_t i, const Words& words) const {
    return In(i) && t_[i].word && words.contains(t_[i].upper);
  }
  bool Name(size_t i) const { return In(i) && (t_[i].word || t_[i].quoted); }
  bool Punct(size_t i, std::string_view text) const {
    return In(i) && !t_[i].word && !t_[i].quoted && !t_[i].string && !t_[i].number &&
           t_[i].text == text;
  }
  bool Literal(size_t i) const { return In(i) && (t_[i].quoted || t_[i].string || t_[i].number); }
  std::string LowerText(size_t i) const { return Lower(t_[i].text); }

  // The matching ")" of the "(" at `open`, or size() when there is none.
  size_t Closing(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < t_.size(); ++i) {
      if (Punct(i, "(")) ++depth;
      if (Punct(i, ")") && --depth == 0) return i;
    }
    return t_.size();
  }

  // Walking back from `at` over tokens of its depth, `start` comes before any of `stops` and
  // before a token of smaller depth.
  bool ReachesBack(size_t at, std::string_view start, const Words& stops) const {
    const int64_t depth = t_[at].depth;
    for (size_t i = at; i-- > 0;) {
      if (t_[i].depth < depth) return false;
      if (t_[i].depth != depth) continue;
      if (Word(i, start)) return true;
      if (WordIn(i, stops)) return false;
    }
    return false;
  }

  // After AS, after a word that is no alias keyword, or after a quoted name, literal or ")".
  bool OutputAlias(size_t i) const {
    if (i == 0) return false;
    return Word(i - 1, "AS") || (In(i - 1) && t_[i - 1].word && !WordIn(i - 1, kAliasKeywords)) ||
           Literal(i - 1) || Punct(i - 1, ")");
  }

 private:
  const Tokens& t_;
};

}  // namespace ks::live::answerkit::mask_text
