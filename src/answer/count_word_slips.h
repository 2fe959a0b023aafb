// File: answer/count_word_slips.h
//
// Slips of typing in the everyday words of a question, most often around what is counted:
// "where" typed for "were" ("how many home games where there?", "how many entries where awarded 20
// points?"), the counted noun left in the singular before its verb ("how many song were released in
// 1991?", "the number of book written by"), and a few everyday words misspelt as often or typed a
// letter short ("recieve", "wer", "befre"). None is a word of the data, so the mending of a table's
// words leaves them; the reader reads the question again with them put right and keeps that reading
// only where it is whole (reader.cc).
//
// Pure functions; any number of threads may call them.
//
// Example:
//   std::string fixed;
//   std::vector<std::string> notes;
//   MendCountWords("how many song were released in 1991?", {"song"}, fixed, notes);
//   // fixed == "how many songs were released in 1991?"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer::internal {

// Writes into `fixed` the question with each unread slip of the header put right, and a note
// for each; false, `fixed` untouched, when there is none. "where" is "were" only where it
// cannot open a clause: right before "there" with no verb after it, or right before a past
// participle, and never as the question's first word. A singular noun is the plural only right
// after "how many" and right before a verb ("were", "did", ...), and never a noun whose plural
// is irregular ("people", "staff"). A misspelt everyday word is put right wherever it stands; a
// word short of its first or last letter is never taken for one ("produce" is no "produced").
bool MendCountWords(std::string_view question, const std::vector<std::string>& leftover,
                    std::string& fixed, std::vector<std::string>& notes);

}  // namespace ks::answer::internal
