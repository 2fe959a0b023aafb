// File: answer/abbreviated_names.h
//
// Column names written tersely, as statistics packages and reference files write them: "Exer"
// for exercise, "wt" for weight, "Dept" for department, "HS Grad" for high school graduation,
// "agegp" for age group, "popden" for population density, "ncases" for the number of cases. A
// question says the words in full; each part of the name is then cut from the words said, in
// order: the beginning of a word, the word's letters in order from its first to its last ("wt",
// "hnd", "dept"), or its initial beside another part ("hs" of high school, "b" of "bwt").
//
// The forms are worked out once per table (TableTerms::abbreviated); the words are matched per
// question (internal::AbbreviatedNameTerms). Plain functions over read-only inputs.
//
// Example:
//   AbbreviatedName name = AbbreviatedNameOf(forms_of_agegp);  // parts {"agegp"}
//   SaysAbbreviated(name.parts, {{"age", "age"}, {"group", "group"}});  // true
//   SaysAbbreviated(name.parts, {{"agent", "agent"}});                  // false
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

struct NameForms;

// How one column's name may be said in full words.
struct AbbreviatedName {
  // The name's parts, lower-case letters only; empty when the name is read no other way than
  // as written (its parts hold digits, or it is too short to be cut from words).
  std::vector<std::string> parts;
  // The plural noun a leading "n" counts ("cases" of "ncases", "kids" of "nkids"): the column
  // holds the number of those things; empty otherwise.
  std::string counted;
};

// The form above of a column whose name's forms are `forms`.
AbbreviatedName AbbreviatedNameOf(const NameForms& forms);

// One word of a question as the matcher reads it: as written (lower case) and in the singular.
struct SaidWord {
  std::string_view text;
  std::string singular;
  // The word names the table's rows (a word of its name): beside it a column's name may be all
  // initials, as "sr" is the savings rate in a table of savings.
  bool rows_noun = false;
};

// True when `words` (lower case, in question order, adjacent) say every part of a name, in
// order, each word giving one piece of one part, and at least one piece being cut from its
// word (the name as written is matched elsewhere). One word alone says only a name of one
// part, and only by its beginning (three letters or more, the word three letters longer) or by
// its letters in order from its first to its last. Initials lead a part and stand only beside
// a piece of two letters or more, or beside the initial of the rows' noun; after them in the same
// part come letters in order, not a word's beginning. A word whose rest makes another word
// ("powerful" of power), superlatives and adverbs ("lowest", "only") and, said alone, verb forms
// ("clapping") and words for a kind of cell ("group") are never read as a name.
bool SaysAbbreviated(const std::vector<std::string>& parts, const std::vector<SaidWord>& words);

}  // namespace ks::answer
