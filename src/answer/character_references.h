// File: answer/character_references.h
//
// Questions copied from a web page may carry the page's character references ("&#931; points",
// "ibri&#269;i&#263;", "Eddie Harris &amp; Les McCann"): each is written as the character it
// stands for, so that the words read as a person sees them on the page. A reference that names
// no character (an unknown name, a number beyond Unicode, a surrogate, NUL) is left as typed.
//
// Pure functions; any number of threads may call them.
//
// Example:
//   std::string out;
//   DecodeCharacterReferences("who had more &#931; points", out);
//   // out == "who had more Σ points"
#pragma once

#include <string>
#include <string_view>

namespace ks::answer::internal {

// Writes into `out` the text with each decimal ("&#931;"), hexadecimal ("&#x3A3;") and common
// named ("&amp;", "&quot;", "&apos;", "&lt;", "&gt;", "&nbsp;") reference written as its
// character in UTF-8, the rest byte for byte; false, `out` untouched, when there is none.
bool DecodeCharacterReferences(std::string_view text, std::string& out);

}  // namespace ks::answer::internal
