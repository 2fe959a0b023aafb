// How a question may say which column it means beside another word. Two column words said as
// one compound ("model year" over Year and Model): the last word is the head and names the
// column, the one before only says which of its kind ("the year of the model"). Only a head of
// time whose name is a common word no term stands for ("year", "date") needs this: any other
// head is a term of its own, and two terms side by side are both read. A column's name in brackets
// right after a word ("which state (province)") says what the word is called in the table.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `word` names a visible column of `table` other than `head`.
bool NamesAnotherColumn(const VTable& table, const VColumn& head, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || &column == &head) continue;
    if (column.words == word || Lower(column.chat) == word) return true;
  }
  return false;
}

// The visible columns of time whose name is one common word, in column order. A time only:
// "mass number" is no number of the masses, and a code or count called "number" may be any of
// several things.
std::vector<uint32_t> WorkOutCompoundHeads(const VTable& table) {
  std::vector<uint32_t> heads;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& head = table.Columns()[column_idx];
    const bool time = head.kind == "date" || KeptYearNumber(table, head);
    const std::string_view head_word = head.words;
    if (!time || head.hidden || head_word.empty() ||
        head_word.find(' ') != std::string_view::npos || !IsStopWord(head_word)) {
      continue;
    }
    heads.push_back(static_cast<uint32_t>(column_idx));
  }
  return heads;
}

}  // namespace

std::vector<Term> CompoundHeadTerms(const Road& road) {
  std::vector<Term> terms;
  for (const VTable& table : road.vocab.Tables()) {
    const std::vector<uint32_t>& heads =
        table.Terms().compound_heads.Get([&] { return WorkOutCompoundHeads(table); });
    for (const uint32_t head_idx : heads) {
      const VColumn& head = table.Columns()[head_idx];
      const std::string_view head_word = head.words;
      for (const auto& [start, end] : WordIndex(road.lowered, head_word)) {
        // The word right before the head, joined to it by one blank.
        if (start < 2 || road.lowered[start - 1] != ' ') continue;
        size_t from = start - 1;
        while (from > 0 &&
               absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[from - 1]))) {
          --from;
        }
        const std::string_view modifier =
            std::string_view(road.lowered).substr(from, start - 1 - from);
        if (modifier.empty() || IsStopWord(modifier) ||
            !NamesAnotherColumn(table, head, modifier)) {
          continue;
        }
        std::string said = road.lowered.substr(from, end - from);
        const bool known = std::any_of(terms.begin(), terms.end(), [&](const Term& term) {
          return term.col == &head && term.words == said;
        });
        if (known) continue;
        terms.push_back(Term{.words = std::move(said),
                             .kind = head.role == "measure" ? "measure" : "column",
                             .table = &table,
                             .col = &head,
                             .from = head.from_dict ? "dictionary" : "user"});
      }
    }
  }
  return terms;
}

void ReadColumnInBrackets(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kBracketed(R"(\b([a-z]{3,})\s*\(\s*([a-z][a-z_ ]*[a-z])\s*\))");
  re2::StringPiece rest(road.lowered), word, inside;
  while (RE2::FindAndConsume(&rest, kBracketed, &word, &inside)) {
    const size_t word_at = road.OffsetOf(word);
    const size_t inside_at = road.OffsetOf(inside);
    const std::string said(inside.data(), inside.size());
    const VColumn* named = nullptr;
    for (const VColumn& column : table->Columns()) {
      if (!column.hidden && (Words(column.name) == said || Lower(column.chat) == said)) {
        named = &column;
      }
    }
    // The bracketed name must have been read as that column, and the word before left unread.
    if (named == nullptr || road.Free(inside_at, inside_at + inside.size()) ||
        !road.Free(word_at, word_at + word.size()) ||
        IsStopWord(std::string_view(word.data(), word.size()))) {
      continue;
    }
    road.Take(word_at, word_at + word.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(word_at, word.size()), "” is called ",
                                    named->name, " in ", table->ref));
  }
}

}  // namespace ks::answer::internal
