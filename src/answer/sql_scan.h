// File: answer/sql_scan.h
//
// A small, forgiving scanner that splits SQL written by people into tokens, for the parts of
// the system that read such SQL back (expert queries, column renaming, query templates, saved
// views). It never refuses text and never judges it: an unterminated string, quoted name or
// comment simply runs to the end of the text. It is not the read-only guard's lexer, which
// decides what may run.
//
// Also here: Snake, the one rule that turns any label into a lower-case name (column aliases,
// learned measures, saved views).
//
// Pure functions, no state: safe from any thread.
//
// Example:
//   for (const SqlTok& tok : ScanSql("SELECT SUM(a) FROM t WHERE r = N'x'")) {
//     if (tok.kind == TokKind::kString) Use(tok.Value());   // x
//   }
//   Snake("Net Sales (INR)");                                // "net_sales_inr"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The numbers are fixed: callers store and compare them (0 and 1 are names).
enum class TokKind : int {
  kWord = 0,    // keyword, name, function name or parameter (@p1, :name)
  kQuoted = 1,  // a name between "", `` or []
  kString = 2,  // a string literal, with or without the N prefix
  kNumber = 3,
  kSymbol = 4,  // an operator or punctuation
};

struct SqlTok {
  TokKind kind = TokKind::kWord;
  std::string text;  // the exact bytes of the input, quotes and N prefix included
  size_t pos = 0;    // offset of the first byte
  size_t end = 0;    // offset just past the last byte
  int depth = 0;     // parenthesis depth; a pair of parentheses carries the depth outside it

  // The text as a string literal means it: N prefix and enclosing single quotes dropped,
  // doubled single quotes made one. Any other token comes back unchanged.
  std::string Value() const;
  // True when this is a word equal to `word`, ignoring ASCII case.
  bool Is(std::string_view word) const;
};

// The tokens of `text` in order; blanks and comments give none.
std::vector<SqlTok> ScanSql(std::string_view text);

// A lower-case name of a to z, 0 to 9 and "_": runs of anything else become one "_", "_" is
// trimmed from both ends, the result is cut to 40 characters, and "c_" goes before a leading
// digit. A label with no letter or digit gives "".
std::string Snake(std::string_view label);

}  // namespace ks::answer
