// File: files/quality/unicode_classes.h
//
// The character classes and case mappings the quality code compares, cleans
// and classifies cells with: the two white-space classes, decimal digit
// values of any script, letters and numbers, word boundaries, lower-,
// upper-casing and case folding with a fixed set of multi-character
// expansions, and the rewriting of \d, \s and \w in a user's pattern into
// explicit Unicode classes before it is compiled with RE2.
//
// Pure functions; the expansion tables are constant. Callable from any thread.
//
// Example:
//   FoldCase("Straße") == FoldCase("STRASSE")        // both "strasse"
//   auto re = CompilePattern(R"(^\d{3}$)");           // matches "١٢٣"
#pragma once

#include <re2/re2.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"
#include "files/core/text_forms.h"

namespace ks::files::quality {

// The Unicode White_Space property: U+0009-U+000D, space, U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool IsWhiteSpace(char32_t c) { return ks::IsSpace(c) && !(c >= 0x1C && c <= 0x1F); }

// IsWhiteSpace and the information separators U+001C-U+001F.
constexpr bool IsSpaceChar(char32_t c) { return ks::IsSpace(c); }

// The value 0-9 of a decimal digit of any script, or -1.
using core::DigitVal;

// General category L or N (so "ª", "²" and "½" count; "_" does not).
bool IsAlnum(char32_t c);

// Whether exactly one of the characters at pos - 1 and pos is a word
// character ("_" or IsAlnum). REQUIRES: pos <= chars.size().
bool WordBoundary(std::u32string_view chars, size_t pos);

// Full lower-casing: U+0130 to "i" + U+0307, capital sigma to final sigma at
// a word end, simple mappings otherwise. ASCII text maps A-Z only.
using core::LowerText;

// Upper-casing by simple mappings, with thirteen fixed expansions ("ß" to
// "SS", the Latin ligatures, "ǰ", "ΐ", "ΰ", "և", "ŉ"). ASCII text maps a-z only.
std::string UpperCase(std::string_view text);

// Case folding: fifteen fixed expansions ("ß" and "ẞ" to "ss", the
// ligatures, "İ" to "i" + U+0307), otherwise lower(upper(c)) per character.
std::string FoldCase(std::string_view text);

// The pattern with \d, \D, \s, \S, \w, \W outside bracket classes (and \d,
// \D, \s, \w inside) rewritten as explicit Unicode classes, \uXXXX and
// \UXXXXXXXX as \x{...}, and a "]" first in a class escaped.
std::string TranslateClasses(std::string_view pattern);

// RE2 over TranslateClasses of the pattern. On a pattern RE2 refuses, returns
// nullptr and sets *error to RE2's message.
std::unique_ptr<const RE2> CompilePattern(std::string_view pattern, std::string* error);

}  // namespace ks::files::quality
