// File: answer/accents.h
//
// The folding of Latin letters with accents to their plain letters, by which the reader matches
// a question and a vocabulary that spell a word with and without them ("Pokémon" and "pokemon",
// "Région" and "region"). Case is kept; a few letters fold to two ("ß" to "ss", "œ" to "oe");
// combining accents are dropped; other characters and invalid UTF-8 stay as they are.
// Typographic quotes and apostrophes, which phones and word processors put for the straight
// ones ("Ireland’s", “Paris”), fold to the straight ones alike.
//
// Folding is for matching only: names and values that go into SQL keep their stored form.
// Pure functions; any number of threads may call them at once.
//
// Example:
//   FoldAccents("Île-de-France");   // "Ile-de-France"
//   FoldedLetter(U'ñ');            // "n"
//   FoldedLower("Région");         // "region"
//   FoldAccents("“Ireland’s”");    // "\"Ireland's\""
#pragma once

#include <string>
#include <string_view>

namespace ks::answer {

// True when the text has a byte outside ASCII: only such a text can hold an accent.
inline bool MayHoldAccents(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// The plain letters of a Latin letter written with an accent ("e" for U+00E9, "SS" for U+1E9E);
// empty for any other code point.
std::string_view FoldedLetter(char32_t c);

// The straight quote a typographic quote or apostrophe stands for ("'" for U+2019, "\"" for
// U+201C); empty for any other code point.
std::string_view StraightQuote(char32_t c);

// True for a combining accent (U+0300 to U+036F), which folding drops.
inline bool CombiningAccent(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// The text with its Latin accents folded; the text itself when it has none.
std::string FoldAccents(std::string_view text);

// True unless the text holds a letter that folds without being a letter with marks ("ß", "æ",
// "œ", "ø"): such a text folds differently where only marks are stripped.
bool FoldsByMarksOnly(std::string_view text);

// The text as words are matched: accents folded and every letter lower-cased ("Île" -> "ile");
// the text itself when it is all ASCII.
std::string FoldedLower(std::string text);

}  // namespace ks::answer
