/*
 * Turns the outcome of a cell search for the word counted as rows into a reason to decline, where
 * an empty string lets the reading stand.
 */
#include "answer/engine/counted_noun_held.h"

#include <absl/strings/str_cat.h>

#include "answer/engine/text_cells_holding.h"

namespace ks::answer {

std::string CountedNounHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                            const store::User* user, const Parsed& parsed) {
  // An incomplete reading, or one that counted no such plural, returns before the source is
  // searched.
  if (!parsed.complete || parsed.rows_counted_as.empty()) return "";
  const TextCellsHolding held = FindTextCellsHolding(ctx, source, vocab, user, parsed.choices.table,
                                                     {parsed.rows_counted_as});
  switch (held.found) {
    case TextCellsHolding::Found::kNowhere:
      return "";
    case TextCellsHolding::Found::kInColumn:
      return absl::StrCat("“", parsed.rows_counted_as, "” is in cells of ", held.column,
                          ", so it may name some of the rows rather than all of them");
    case TextCellsHolding::Found::kUnsure:
      // The unsure case leaves the switch for the return below, so the reading is declined as
      // well.
      break;
  }
  return absl::StrCat("“", parsed.rows_counted_as,
                      "” could not be made sure of as the rows counted");
}

}  // namespace ks::answer
