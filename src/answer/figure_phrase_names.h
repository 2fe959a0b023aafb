// File: answer/figure_phrase_names.h
//
// A figure asked for after an aggregation word in other words than its name: "the average input
// price per million tokens" over cost.input, "the median case rate" over "Cases per 100K", "the
// average o value" over o. The phrase after the word (up to a word that starts a condition or a
// grouping) names the one number column whose own words it says, when its other words are units,
// known synonyms of the column's words ("price" for a cost, "rate" for a percent), words of the
// table's name, or a leading qualifier that names nothing else in the table. Two columns that
// fit equally well, or a word that belongs to another column, name none.
//
// Plain functions over read-only inputs; safe from any thread.
//
// Example:
//   FigurePhraseNames(models, "what is the median output price per million tokens?");
//   // {{cost.output, "output price per million tokens"}}
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

struct FigurePhraseName {
  const VColumn* column = nullptr;
  std::string words;  // as the lowered question writes them
};

// The phrases of the lowered question that name one number column of `table` as above, each
// with the column it names. A phrase that is the column's name as words is left to that name.
std::vector<FigurePhraseName> FigurePhraseNames(const VTable& table, std::string_view lowered);

// The phrases of a lowered question read once, for a reading that weighs them against every
// table of a vocabulary: NamesIn(table) is FigurePhraseNames(table, lowered). `lowered` must
// outlive it.
class FigurePhrases {
 public:
  explicit FigurePhrases(std::string_view lowered);
  FigurePhrases(const FigurePhrases&) = delete;
  FigurePhrases& operator=(const FigurePhrases&) = delete;
  ~FigurePhrases();

  std::vector<FigurePhraseName> NamesIn(const VTable& table) const;

 private:
  struct Read;
  std::string_view lowered_;
  std::unique_ptr<const Read> read_;  // null when the question holds no such phrase
};

// The words of each figure of `table` such a phrase may name (a visible number column that is
// no id and not personal), in column order.
std::vector<std::vector<std::string>> FigureWordsOf(const VTable& table);

}  // namespace ks::answer
