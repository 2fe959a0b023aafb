// File: files/ask/pycompat.h
//
// The fixed text forms of the query gate and of the prompts over loaded files:
// how a pattern is adapted before it is compiled, what a word character is, how
// text is upper-cased and split into lines, and how floats, values and quoted
// strings are written. The lexer, the gate and the prompt code use these forms
// and no others, so that every part of the package agrees on them.
//
// Text is UTF-8. Where a function walks characters, a byte that does not begin a
// valid UTF-8 sequence counts as one character U+FFFD, one byte long.
//
// Every function here is pure and thread-safe; compiled patterns may be shared.
//
// Example:
//   static const auto kClause = PyRe(R"(\A(?i:AND|OR)\B)");
//   if (auto m = SearchLeadB(*kClause, text, 0)) { ... m->begin ... }
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"

namespace ks::files::ask {

// A loosely typed cell value as the files database returns it.
struct Value {
  struct Member;
  enum class Kind { kNull, kText, kBool, kInt, kUint, kFloat32, kFloat64, kDecimal, kList, kMap };
  Kind kind = Kind::kNull;
  std::string text;         // kText, kDecimal (the number as decimal text)
  bool boolean = false;     // kBool
  int64_t int_value = 0;    // kInt (any signed width)
  uint64_t uint_value = 0;  // kUint (any unsigned width)
  float float32 = 0;        // kFloat32
  double float64 = 0;       // kFloat64
  std::vector<Value> list;  // kList
  std::vector<Member> map;  // kMap, any key order

  static Value Null();
  static Value Text(std::string s);
  static Value Bool(bool b);
  static Value Int(int64_t v);
  static Value Uint(uint64_t v);
  static Value Float32(float v);
  static Value Float64(double v);
  static Value Decimal(std::string digits);
  static Value List(std::vector<Value> items);
  static Value Map(std::vector<Member> members);
};

struct Value::Member {
  std::string key;
  Value value;
};

// Compiles a pattern written with Unicode-wide \d, \s, \w and with \B meaning
// "a non-word character follows, or the text ends" (that character is
// consumed). Only fixed pattern texts reach it: a pattern that does not compile
// is a programming error and stops the process.
std::unique_ptr<const RE2> PyRe(std::string_view pattern);

// The rewrite PyRe compiles, exposed for tests.
std::string PyRePattern(std::string_view pattern);

// First character of `text` and its length in bytes: U+FFFD and 0 for an empty
// text, U+FFFD and 1 for a malformed start.
std::pair<char32_t, size_t> DecodeRune(std::string_view text);
// Last character of `text` before `end` and its length (same conventions).
std::pair<char32_t, size_t> DecodeLastRune(std::string_view text);

// "_" or a character of general category L or N.
bool IsWord(char32_t c);
// Tab, LF, VT, FF, CR, U+001C-U+001F, space, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 (base/text.h).
using ks::IsSpace;
// General category L, M, N, P or S.
bool PyPrintable(char32_t c);
// Value 0-9 of a decimal digit (general category Nd) of any script.
int DigitVal(char32_t c);

// Whether the character ending just before byte `pos` is a word character
// (false at position 0 or below).
bool WordBefore(std::string_view text, size_t pos);
// Whether the character starting at byte `pos` is a word character (false at
// or past the end).
bool WordAt(std::string_view text, size_t pos);

// Positions of a match in the whole text; group i is [begin, end), or unset
// when the group took no part.
struct Match {
  size_t begin = 0;
  size_t end = 0;
  std::vector<std::optional<std::pair<size_t, size_t>>> groups;  // 1-based
};
// First match of `pattern` (which begins with \A) at a word start at or after
// `start`: a position whose previous character is not a word character and
// whose own character is.
std::optional<Match> SearchLeadB(const RE2& pattern, std::string_view text, size_t start);
// Whether `word` occurs with no word character right before or right after it.
bool HasWord(std::string_view text, std::string_view word);

// Simple Unicode upper case per character, then every "ß" becomes "SS".
std::string PyUpper(std::string_view text);
// Lines without their endings (LF, VT, FF, U+001C-U+001E, CR, CR LF, U+0085,
// U+2028, U+2029); no empty last line after a final ending.
std::vector<std::string_view> PySplitlines(std::string_view text);
// Simple Unicode lower case per character; invalid bytes are kept.
std::string LowerText(std::string_view text);
// `text` with white space (IsSpace) removed at both ends.
std::string_view TrimSpace(std::string_view text);

// Shortest round-trip form: fixed point with ".0" for exponents -4..15,
// otherwise mantissa "e" sign and at least two exponent digits; inf, -inf, nan.
std::string PyFloatRepr(double v);
// Plain text of a value ("None", "True", digits, lists and sorted maps).
std::string PyStr(const Value& v);
// Quoted text for text values, PyStr for the others.
std::string PyRepr(const Value& v);
std::string PyReprText(std::string_view text);

// Reads a signed 64-bit integer: trimmed, "_" removed anywhere, digits of any
// script, one leading sign. Empty, lone sign or out of range: nullopt.
std::optional<int64_t> PyInt(std::string_view text);
// Integers unchanged (unsigned wraps), decimal text read in base 10 (0 when
// unreadable, clamped when out of range), 64-bit floats truncated; else 0.
int64_t ToInt64(const Value& v);

}  // namespace ks::files::ask
