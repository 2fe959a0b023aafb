// File: answer/engine/options_offered.h
//
// Whether a question offers two names as the options of one choice or sets them against each
// other ("did Avatar or Titanic gross more", "Avatar vs Titanic", "the difference between Avatar
// and Titanic", "did Avatar gross more than Titanic"). The options
// of one choice are things of one kind: where one of them is a cell of one column only, the
// other, a cell of that column and of another, is meant as a cell of the first.
//
// Plain functions without state; safe from any thread.
//
// Example:
//   OfferedTogether("did Avatar or Titanic gross more?", "avatar", "titanic");  // true
#pragma once

#include <string_view>

namespace ks::answer {

// True when `question` says `first` and `second` (lower-cased phrases, as looked up) joined as
// two options or set against each other, in either order: "A or B", "A, or B", "A vs B", "A vs.
// B", "A versus B", "between A and B", "of A and B", "for A and B", or one said before the
// question's only "than" and the other right after it ("A ... than B", "than B's"). Each phrase
// must stand as whole words.
bool OfferedTogether(std::string_view question, std::string_view first, std::string_view second);

}  // namespace ks::answer
