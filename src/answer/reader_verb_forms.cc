// A column named by a verb, said in an irregular past form right before one of its cells: "chicks
// fed soybean" says the feed column (fed is the past of feed) and its cell soybean. The form is
// read only before a cell of that column, so "fed" elsewhere stays a word of the question.
#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// Irregular past forms and the verbs they come from: a regular "-ed" form is read elsewhere as
// the name's own beginning.
const absl::flat_hash_map<std::string_view, std::string_view>& PastForms() {
  static const auto* const kForms = new absl::flat_hash_map<std::string_view, std::string_view>{
      {"fed", "feed"},      {"bred", "breed"},    {"led", "lead"},     {"grown", "grow"},
      {"grew", "grow"},     {"driven", "drive"},  {"drove", "drive"},  {"written", "write"},
      {"wrote", "write"},   {"spoken", "speak"},  {"sold", "sell"},    {"bought", "buy"},
      {"built", "build"},   {"sent", "send"},     {"taught", "teach"}, {"caught", "catch"},
      {"brought", "bring"}, {"given", "give"},    {"taken", "take"},   {"eaten", "eat"},
      {"worn", "wear"},     {"chosen", "choose"}, {"sung", "sing"},    {"ridden", "ride"},
      {"thrown", "throw"},  {"flown", "fly"},     {"dug", "dig"},      {"shot", "shoot"},
  };
  return *kForms;
}

bool WordByte(char c) { return absl::ascii_isalnum(static_cast<unsigned char>(c)); }

// True when the text from `at` begins with one of the column's cells as a whole word.
bool CellStartsAt(const VColumn& column, std::string_view lowered, size_t at) {
  const std::string_view rest = lowered.substr(at);
  for (const std::string& sample : column.samples) {
    const std::string cell = absl::AsciiStrToLower(sample);
    if (cell.empty() || !rest.starts_with(cell)) continue;
    if (cell.size() == rest.size() || !WordByte(rest[cell.size()])) return true;
  }
  return false;
}

}  // namespace

std::vector<Term> VerbFormTerms(const Road& road) {
  std::vector<Term> terms;
  const std::string_view lowered = road.lowered;
  size_t at = 0;
  while (at < lowered.size()) {
    if (!WordByte(lowered[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < lowered.size() && WordByte(lowered[at])) ++at;
    const auto form = PastForms().find(lowered.substr(start, at - start));
    if (form == PastForms().end() || at + 1 >= lowered.size() || lowered[at] != ' ') continue;
    for (const VTable& table : road.vocab.Tables()) {
      const VColumn* named = nullptr;
      int count = 0;
      for (const VColumn& column : table.Columns()) {
        if (column.hidden || column.kind != "text" || column.words != form->second) continue;
        named = &column;
        ++count;
      }
      if (count != 1 || !CellStartsAt(*named, lowered, at + 1)) continue;
      terms.push_back(Term{.words = std::string(form->first),
                           .kind = "column",
                           .table = &table,
                           .col = named,
                           .from = named->from_dict ? "dictionary" : "user"});
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
