// What a number said as a word is worth: cardinals ("one", "twelve", "fifty") and ordinals
// ("first", "twelfth"). Only the whole lower-case word is read: no digits ("12", "2nd"), no joined
// forms ("twenty-one"), no scale words ("million"). Each reader decides which of these words it
// takes as a count or a place; this is the one table of what they are worth. Thread-safe.
//
// Example:
//   CardinalWordValue("twelve");  // 12
//   OrdinalWordValue("third");    // 3
//   CardinalWord(20);             // "twenty"
#pragma once

#include <optional>
#include <string_view>

namespace ks::answer {

// The value of a cardinal word: "zero" to "twenty", the tens "thirty" to "ninety", and
// "hundred"; nullopt for any other text.
std::optional<int> CardinalWordValue(std::string_view word);

// The value of an ordinal word, "first" (1) to "twentieth" (20); nullopt for any other text.
std::optional<int> OrdinalWordValue(std::string_view word);

// The cardinal word worth `value`, one CardinalWordValue reads; "" when there is none.
std::string_view CardinalWord(int value);

// The ordinal word worth `value`, 1 to 20; "" for any other.
std::string_view OrdinalWord(int value);

}  // namespace ks::answer
