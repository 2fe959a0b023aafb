// File: answer/missing_apostrophes.h
//
// Negations typed without their apostrophe ("werent", "didnt", "doesnt"), as people type on a
// phone or in a hurry: each is written back with it ("weren't"), so that the question reads as
// the negation it is. Only forms that are no other English word are among them ("cant" and
// "wont" are), and never a word the data itself holds.
//
// Pure functions over a vocabulary that is only read; any number of threads may call them.
//
// Example:
//   std::string out;
//   RestoreApostrophes(vocab, "how many claims werent approved", out);
//   // out == "how many claims weren't approved"
#pragma once

#include <string>
#include <string_view>

#include "answer/vocab.h"

namespace ks::answer::internal {

// Writes into `out` the question with each negation typed without its apostrophe written with
// it, the rest byte for byte; false, `out` untouched, when there is none.
bool RestoreApostrophes(const Vocab& vocab, std::string_view question, std::string& out);

}  // namespace ks::answer::internal
