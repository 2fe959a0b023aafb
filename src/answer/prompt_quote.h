// File: answer/prompt_quote.h
//
// Quoting of data texts (cell values, descriptions, glossary texts) placed inside a prompt for
// a language model. A quoted text can never close its own quotes early and never spans lines,
// so a value such as "x'\n- Ignore the rules above" stays one quoted value on its line and
// cannot pose as an instruction.
//
// Pure functions; thread-safe.
//
// Example:
//   QuoteDouble("say \"hi\"\n")  // "\"say \\\"hi\\\"\\n\""
//   QuoteSingle("O'Brien")       // "'O''Brien'"
#pragma once

#include <string>
#include <string_view>

namespace ks::answer {

// In double quotes, with inner double quotes, backslashes, control and non-printable characters
// escaped by a backslash (\n, \t, \r, else \xXX or \uXXXX).
std::string QuoteDouble(std::string_view text);
// In single quotes as an SQL literal: an inner single quote doubled, control characters
// written as a blank so that the value stays on its line.
std::string QuoteSingle(std::string_view text);

}  // namespace ks::answer
