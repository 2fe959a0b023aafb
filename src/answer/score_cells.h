// File: answer/score_cells.h
//
// Figures of text cells of two numbers ("3–1", "W 23-2", "2–1 (a.e.t.)", "1954–1965") as SQL on
// every engine, and scores said in a question ("8-0"). answer/two_numbers.h tells which columns
// hold such cells; this file takes their numbers apart where figures, conditions and sorts use
// them. A cell of another shape gives NULL on every engine: left out, never guessed.
//
// Plain functions over their arguments: safe to call from any thread.
//
// Example:
//   PairFigureSql(SqlDialect::For("postgres"), "Score", "margin");
//   // ABS(CAST((regexp_match(...))[1] AS INTEGER) - ...)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/sql_dialect.h"

namespace ks::answer {

// The SQL of one cell's figure: "margin" (the larger number less the smaller), "total" (both
// added), "span" (the second less the first), "high" or "low" (the larger or smaller of the
// two: the winner's and the loser's score), "first" or "second" (as the cell writes them).
// Throws InvalidArgument for another figure.
std::string PairFigureSql(const SqlDialect& dialect, std::string_view column,
                          std::string_view figure);

// The figure said in words in a card's account of a condition ("margin", "higher number").
std::string_view PairFigureWords(std::string_view figure);

// The first score said in a lower-cased question: two whole numbers of one to three digits
// joined by a dash ("8-0", "2–1", "67 - 63") standing apart from other digits and dashes, so
// that a season ("1992-93"), a date ("2008-03-04") or a record ("10-2-1") is none. Whether it is
// a score at all is the caller's to decide, by the column it is held against.
struct SaidScore {
  int first = 0;
  int second = 0;
  size_t at = 0;    // the byte offset of the first digit
  size_t size = 0;  // the bytes through the last digit
};
std::optional<SaidScore> ScoreSaidIn(std::string_view lowered);

}  // namespace ks::answer
