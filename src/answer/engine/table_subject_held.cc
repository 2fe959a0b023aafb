/*
 * Turns the subject's name into phrases, has FindTextCellsHolding look for them in the chosen
 * table, and words the outcome as a reason to hold back. Only an empty result lets the reading
 * stand: a phrase found and a look-up that settled nothing both give a sentence.
 */
#include "answer/engine/table_subject_held.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/engine/text_cells_holding.h"

namespace ks::answer {
namespace {

// Words shorter than this are part of many cells ("al", "de") and are not asked alone.
constexpr size_t kShortestWordAsked = 3;

// The name as typed, its possessive ending off, and each of its words long enough to ask.
std::vector<std::string> PhrasesOfName(std::string_view name) {
  // "Jane Doe's" gives "jane doe", "jane" and "doe"; "Al Smith" gives "al smith" and "smith".
  std::vector<std::string> phrases;
  std::string whole = Lower(name);
  // At most one ending comes off: "bombers'" becomes "bombers".
  for (std::string_view possessive : {"'s", "\u2019s", "'"}) {
    if (whole.ends_with(possessive)) {
      whole.resize(whole.size() - possessive.size());
      break;
    }
  }
  phrases.push_back(whole);
  const std::vector<std::string> words = absl::StrSplit(whole, ' ', absl::SkipEmpty());
  // A name of one word is already asked whole, however short it is.
  if (words.size() > 1) {
    for (const std::string& word : words) {
      if (word.size() >= kShortestWordAsked) phrases.push_back(word);
    }
  }
  return phrases;
}

}  // namespace

std::string TableSubjectHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                             const store::User* user, const Parsed& parsed) {
  // Returns before any query when there is no complete reading or no subject to check.
  if (!parsed.complete || parsed.table_subject.empty()) return "";
  const TextCellsHolding held = FindTextCellsHolding(ctx, source, vocab, user, parsed.choices.table,
                                                     PhrasesOfName(parsed.table_subject));
  switch (held.found) {
    case TextCellsHolding::Found::kNowhere:
      return "";
    case TextCellsHolding::Found::kInColumn:
      return absl::StrCat("“", parsed.table_subject, "” is in cells of ", held.column,
                          ", so it may pick rows rather than name the table's subject");
    // Leaves the switch for the sentence below, so doubt never passes as "not found".
    case TextCellsHolding::Found::kUnsure:
      break;
  }
  return absl::StrCat("“", parsed.table_subject,
                      "” could not be made sure of as the table's subject");
}

}  // namespace ks::answer
