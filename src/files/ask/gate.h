// File: files/ask/gate.h
//
// The read-only gate that every query over loaded files passes before it runs.
// A query is accepted only when it is one SELECT (or WITH ... SELECT) that
// writes nothing, hides no clause in a line comment, reads only dataset tables
// ("ds_<n>_<name>") or its own common table expressions, calls no function
// that reaches outside the loaded data, and parses (as a whole: text holding a
// NUL byte, where DuckDB's parser stops reading, is refused). Acceptance gives
// the cleaned text to run; a refusal gives a sentence meant for the person who
// asked. A query must also be valid UTF-8 and stay within the bounds below
// (size, nesting, common table expressions, subqueries).
//
// Two stages run in order: a text stage on the gate's own lexer, then a
// parse-tree stage on DuckDB's parser (a process-wide in-memory instance with
// external access off, at most 4 parses at once). When that parser cannot be
// had, a strict token check makes the same decisions from tokens. Both
// judge text; what a query really reads is checked once more where it runs,
// on its bound plan (CheckPlanReads, plan_check.h).
//
// Thread-safe: any number of threads may check queries at once.
//
// Example:
//   Verdict v = ValidateSelectOnlyTables(sql, {"ds_3_sales"});
//   if (!v.ok()) throw *v.refusal;   // UnsafeQueryError, shown to the user
//   Run(v.cleaned);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace ks::files::ask {

// A refusal of the gate. what() is Msg() unchanged: a whole sentence that may
// be shown to the user.
class UnsafeQueryError : public PermissionDenied {
 public:
  explicit UnsafeQueryError(const std::string& msg) : PermissionDenied(msg) {}
  std::string Msg() const { return what(); }
};

// A generated query that does not apply the scope its question asked for.
// what() is Msg() unchanged.
class ScopeNotAppliedError : public PermissionDenied {
 public:
  explicit ScopeNotAppliedError(const std::string& msg) : PermissionDenied(msg) {}
  std::string Msg() const { return what(); }
};

// Bounds every query must meet before any parser reads it; each refusal
// names its bound. Real questions stay far below them.
inline constexpr size_t kMaxQueryBytes = 65536;
inline constexpr size_t kMaxNestingDepth = 64;  // parentheses
inline constexpr size_t kMaxCtes = 100;         // common table expressions
inline constexpr size_t kMaxQueryBlocks = 256;  // SELECTs and FROM-first subqueries

// The answer of the gate: the cleaned query on acceptance, or the refusal.
struct Verdict {
  std::string cleaned;
  std::optional<UnsafeQueryError> refusal;
  bool ok() const { return !refusal.has_value(); }
};

// The whole gate for one query text over the loaded-files database.
Verdict ValidateSelectOnly(std::string_view query);

// ValidateSelectOnly, then requires that every table the query reads is one of
// `allowed` (compared without regard to case).
Verdict ValidateSelectOnlyTables(std::string_view query, const std::vector<std::string>& allowed);

// The tables a cleaned query reads, as written, each once (case-insensitive),
// common table expressions left out. A query DuckDB cannot read, or a parser
// that cannot be opened, gives a refusal.
struct TablesResult {
  std::vector<std::string> tables;
  std::optional<UnsafeQueryError> refusal;
};
TablesResult ReferencedTables(std::string_view cleaned);

}  // namespace ks::files::ask
