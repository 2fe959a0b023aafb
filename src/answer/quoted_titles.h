// File: answer/quoted_titles.h
//
// Titles that lists of songs, films and episodes keep in double quotes within the cell
// ("\"Belle\"", "“Belle”"), which questions type without them. Matching a question's words to
// cells looks past the quotes; the cell itself is kept as stored, for the SQL and the card.
//
// Pure functions; any number of threads may call them at once.
//
// Example:
//   WithoutTitleQuotes("\"Belle\"");                 // "Belle"
//   WithoutTitleQuotes("\"Sweet\" / \"Sour\"");      // as it is: two titles
#pragma once

#include <string_view>

namespace ks::answer {

// The words between the double quotes, straight or typographic, that open and close the text
// (blanks around it aside), without the blanks inside them; the text as it is when it is not so
// quoted, or holds another quote inside ("\"Sweet\" / \"Sour\"", "\"Lonely\" (remix)").
std::string_view WithoutTitleQuotes(std::string_view text);

// The same for a source's regexp_replace over a trimmed text, to be replaced by
// TitleQuotesRewrite(): it leaves WithoutTitleQuotes of the text.
std::string_view TitleQuotesPattern();
std::string_view TitleQuotesRewrite();

}  // namespace ks::answer
