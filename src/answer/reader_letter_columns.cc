// A column named by one letter ("X", "Y", "Z" of points, "P" of a price) is said by that letter
// standing alone: "mean Y of series I", "how many points have X greater than 10". Words of two
// letters at least are matched by the usual terms; a lone letter is mostly noise (a stray key,
// the "s" of a split possessive), so it names its column only where it is written as the column
// is ("Y" for Y), or for the letters of coordinates in either case ("y" for Y). "A" and "I" are
// words of their own and never name a column.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// The one letter the column's name is, as the source wrote it; 0 when the name is longer.
char LetterOfName(const VColumn& column) {
  const std::string& written = column.heading.empty() ? column.name : column.heading;
  if (written.size() != 1 || !absl::ascii_isalpha(static_cast<unsigned char>(written[0]))) {
    return 0;
  }
  return written[0];
}

bool CoordinateLetter(char lower) { return lower == 'x' || lower == 'y' || lower == 'z'; }

// Whether the byte at `at` of the question joins the word of a lone letter next to it (a
// letter, a digit, an apostrophe of "don't" or "team's", the dot of an initial or "e.g.").
bool JoinsWord(std::string_view question, size_t at) {
  const auto c = static_cast<unsigned char>(question[at]);
  return absl::ascii_isalnum(c) || c == '\'' || c == '.' || c == '-' || c == '_' || c >= 0x80;
}

}  // namespace

std::vector<LetterTerm> LetterColumnTerms(const Road& road) {
  std::vector<LetterTerm> found;
  const std::string_view question = road.question;
  for (const VTable& table : road.vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      const char letter = LetterOfName(column);
      if (column.hidden || column.personal || letter == 0) continue;
      const char lower = absl::ascii_tolower(static_cast<unsigned char>(letter));
      if (lower == 'a' || lower == 'i') continue;
      LetterTerm term{.term = Term{.words = std::string(1, lower),
                                   .kind = column.role == "measure" ? "measure" : "column",
                                   .table = &table,
                                   .col = &column,
                                   .from = column.from_dict ? "dictionary" : "user"}};
      for (size_t at = 0; at < question.size(); ++at) {
        const char said = question[at];
        if (absl::ascii_tolower(static_cast<unsigned char>(said)) != lower) continue;
        if (said != letter && !CoordinateLetter(lower)) continue;
        if (at > 0 && JoinsWord(question, at - 1)) continue;
        // A full stop ends the question or marks an initial ("J. Smith").
        const bool ends = at + 2 == question.size() && question[at + 1] == '.';
        if (at + 1 < question.size() && JoinsWord(question, at + 1) && !ends) continue;
        term.spans.emplace_back(at, at + 1);
      }
      if (!term.spans.empty()) found.push_back(std::move(term));
    }
  }
  return found;
}

}  // namespace ks::answer::internal
