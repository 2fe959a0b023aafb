// File: files/ask/plan_check.h
//
// The wall behind the gate: what a query really reads, as DuckDB binds it on
// the connection that is about to run it. CheckPlanReads binds the query
// without running it (EXPLAIN) and walks its logical plan before any
// optimisation: every table scanned must be one of the allowed names (views
// are seen through to the tables they read), and every other source must be
// data the query makes itself (VALUES, its common table expressions) or a
// harmless generator (range, generate_series, unnest). A plan that writes is
// refused too. The verdict holds whatever the text checks concluded, so it
// catches what they miss; run it after the gate, where the query runs.
//
// A PIVOT that lists no values makes DuckDB read those values first, into
// enum types of the temporary catalog: the check does so too, then drops
// every such type, so it leaves no trace. Running a PIVOT leaves the same
// types; DropPivotTypes clears them.
//
// Not thread-safe on one connection: like any use of a DuckDB connection,
// one thread at a time. The first check on a connection sets its
// explain_output to "all" (EXPLAIN then also prints the plan before
// optimisation) and leaves it so; nothing but EXPLAIN's output changes.
//
// Example:
//   Verdict v = ValidateSelectOnlyTables(sql, allowed);
//   if (!v.ok()) throw *v.refusal;
//   if (auto r = CheckPlanReads(conn.get(), v.cleaned, allowed)) throw *r;
//   Run(conn.get(), v.cleaned);
#pragma once

#include <duckdb.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/ask/gate.h"

namespace ks::files::ask {

// Nothing when every source of `sql`'s plan on `conn` is allowed; otherwise
// the refusal, a sentence for the person who asked:
//   a table outside `allowed` (compared without regard to case):
//     "Query reads '%s', which is not part of this data source."
//   any other table function or catalog function:
//     "Query reads from '%s', which is not an ingested dataset. ..."
//   a plan that writes, or more than one statement:
//     "Only a single read-only SELECT statement is allowed." (or the
//     several-statements text)
//   a query DuckDB cannot parse or bind (a file it may not open, a missing
//   table): "The query could not be read: <DuckDB's message>"
//   a query beyond the gate's bounds: the bound's refusal.
// REQUIRES: `conn` is the connection that will run the query, with external
// access off, and no other thread uses it during the call.
std::optional<UnsafeQueryError> CheckPlanReads(duckdb_connection conn, std::string_view sql,
                                               const std::vector<std::string>& allowed);

// Drops the enum types ("__pivot_enum_...") that PIVOT statements left in
// the temporary catalog of `conn`. Throws ks::Internal with DuckDB's
// message when a type cannot be listed or dropped.
void DropPivotTypes(duckdb_connection conn);

}  // namespace ks::files::ask
