#include "answer/prompt_quote.h"

#include "base/text.h"

namespace ks::answer {

// The program's one double-quoted form (Go's strconv.Quote): it escapes quotes, backslashes,
// line breaks and every other control or non-printable character.
std::string QuoteDouble(std::string_view text) { return Quote(text); }

std::string QuoteSingle(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      out += "''";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += ' ';
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace ks::answer
