// File: answer/gap_word_slips.h
//
// The word that asks for a gap between two figures typed with one slip of the keys
// ("differnce", "diffrence") or as its adjective before what the gap is of ("what is the
// different in total between A and B"). The word is no word of the data, so the slips mended
// to a table's words leave it; the reader reads the question again with the word put right and
// keeps that reading only where it is whole and asks for a gap (reader.cc).
//
// Pure functions; any number of threads may call them.
//
// Example:
//   std::string fixed;
//   std::vector<std::string> notes;
//   MendGapWord("what is the differnce in points between A and B?", {"differnce"}, fixed, notes);
//   // fixed == "what is the difference in points between A and B?"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer::internal {

// Writes into `fixed` the question with its first unread gap word put right ("difference"),
// and a note saying so; false, `fixed` untouched, when no word of `leftover` is one. A word one
// slip from "difference" is one; "different" only right before "in" or "of" in a question that
// then names the two sides ("between A and B", "from A to B").
bool MendGapWord(std::string_view question, const std::vector<std::string>& leftover,
                 std::string& fixed, std::vector<std::string>& notes);

}  // namespace ks::answer::internal
