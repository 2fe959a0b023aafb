// File: answer/footnote_marks.h
//
// The footnote marks tables put at the end of a cell and questions never type: a star, dagger,
// double dagger or section sign ("Rosenborg*", "Smith†", "Jervis ‡") and a short note in brackets
// ("Team[a]", "Gold[1]"), one after another ("Brazil*[2]"). Matching a question's words to cells
// looks past them; the cell itself is kept as stored for the SQL.
//
// Pure functions; any number of threads may call them at once.
//
// Example:
//   WithoutFootnoteMarks("Viking [b]");  // "Viking"
//   WithoutFootnoteMarks("Route 66");    // "Route 66"
#pragma once

#include <string_view>

namespace ks::answer {

// The text with the footnote marks at its end taken off, and the blanks before them; the text
// as it is when it ends in none. A text that is nothing but marks is kept whole: "*" is a cell.
std::string_view WithoutFootnoteMarks(std::string_view text);

// The same marks as a pattern for a source's regexp_replace over a lower-cased text: what it
// matches, replaced by nothing, leaves WithoutFootnoteMarks of the text.
std::string_view FootnoteMarksPattern();

// The text without a lone footnote number glued to the end of the last word of a name of two
// or more words ("Oriol Servià1", "Scott Dixon (W)1"), as pages that set footnotes raised leave
// them; the text as it is otherwise. A number of its own ("Route 66", "Apollo 11"), one glued to a
// capital ("Galaxy S5") or to a single word ("Formula1"), and two digits ("Windows 10"), are kept.
std::string_view WithoutFootnoteNumber(std::string_view text);

// The same for a source's regexp_replace over a lower-cased text, to be replaced by
// FootnoteNumberRewrite(): it leaves WithoutFootnoteNumber of the text.
std::string_view FootnoteNumberPattern();
std::string_view FootnoteNumberRewrite();

}  // namespace ks::answer
