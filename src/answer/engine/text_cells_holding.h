// File: answer/engine/text_cells_holding.h
//
// Whether a word the reader was sure of only from the sampled cells is in fact held by a text
// cell of the table: the engine asks the source, one bounded look-up a text column, before it
// answers a reading that rests on the word naming no cell (the table's own subject, a plural
// counted as the rows). A table of more text cells than one look-up reads, a view, or a source
// that does not answer in time leaves the word unsure.
//
// Stateless; safe on any thread.
//
// Example:
//   const TextCellsHolding held =
//       FindTextCellsHolding(ctx, source, vocab, user, parsed.choices.table, {"chevrolet"});
//   if (held.found == TextCellsHolding::Found::kInColumn) decline(held.column);
#pragma once

#include <string>
#include <vector>

#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"
#include "store/users.h"

namespace ks::answer {

struct TextCellsHolding {
  enum class Found {
    kNowhere,   // no text cell holds any of the phrases (or the table has no text column)
    kInColumn,  // a cell of `column` holds one
    kUnsure,    // the source could not be asked, or did not answer
  };
  Found found = Found::kNowhere;
  std::string column;  // with kInColumn: the first text column found holding a phrase
};

// Asks, column by column, whether any text cell of `table_name` holds one of `phrases`
// anywhere, case aside. Personal columns are asked only for one who may see personal values;
// for anyone else a table with a personal text column is unsure.
TextCellsHolding FindTextCellsHolding(const Context& ctx, const plugin::Source& source,
                                      const Vocab& vocab, const store::User* user,
                                      const std::string& table_name,
                                      const std::vector<std::string>& phrases);

}  // namespace ks::answer
