// File: live/connectors/oracle_explain.h
//
// Oracle's plan estimate. EXPLAIN PLAN writes the optimizer's plan into PLAN_TABLE under a
// statement id of the call's own (so calls at the same time never read each other's rows), the
// rows are read back and turned into a PlanEstimate: the rows the counted steps read, the tables
// and indexes read in full with the larger of the step's estimate and the dictionary's size, and
// the plan's total cost. The statement is explained, never run. The caller runs this in a
// transaction it always rolls back, which removes the plan rows again.
//
// Example:
//   const std::string id = NewPlanStatementId();
//   PlanEstimate e = ExplainOracle(*conn, ctx, "SELECT * FROM hr.employees", id);
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/errors.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

inline constexpr std::string_view kPlanTableReason =
    "the login cannot use PLAN_TABLE for EXPLAIN PLAN";
inline constexpr std::string_view kPlanReadOnlyReason =
    "the database is open read-only, so EXPLAIN PLAN cannot store a plan";

// PLAN_TABLE is missing or the login may not write or read it; the query may still run.
class PlanTableError : public NoPlanError {
  using NoPlanError::NoPlanError;
};
// A standby or read-only database cannot take the plan rows; the query may still run.
class PlanReadOnlyError : public NoPlanError {
  using NoPlanError::NoPlanError;
};

// How a plan step counts towards the rows a statement reads.
enum class OraPlanStep {
  kFullTableScan,  // TABLE or MAT_VIEW ACCESS FULL: the table's whole size
  kFullIndexScan,  // INDEX FULL SCAN or FAST FULL SCAN (not for a minimum or maximum)
  kCounted,        // other index and table access: the step's own estimate
  kNotCounted,     // table access by index rowid, joins, sorts, filters, views, ...
};
OraPlanStep OraPlanStepOf(std::string_view operation, std::string_view options);

// "kso-" and 16 lower-case hexadecimal digits from the secure random source; a new one on every
// call. Throws ks::Internal when the random source fails.
std::string NewPlanStatementId();

// The estimate of `statement` from its plan stored under `statement_id`. Throws PlanTableError or
// PlanReadOnlyError (both NoPlanError) where no plan can be stored or read, and the driver's
// failure unchanged otherwise.
// REQUIRES: a transaction the caller rolls back is open on `conn`.
PlanEstimate ExplainOracle(DriverConnection& conn, const Context& ctx, std::string_view statement,
                           std::string_view statement_id);

// `error` unchanged when it is or wraps NoPlanError (the caller then runs the query without the
// cost check), else ClassifyOracle's answer.
std::exception_ptr ClassifyOraclePlan(const Context& ctx, std::exception_ptr error);

}  // namespace ks::live::connectors
