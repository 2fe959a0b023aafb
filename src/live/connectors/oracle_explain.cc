#include "live/connectors/oracle_explain.h"

#include <absl/strings/ascii.h>
#include <absl/strings/escaping.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/base.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {
namespace {

constexpr size_t kStatementIdBytes = 8;

constexpr std::string_view kPlanRows =
    "SELECT id, operation, NVL(options, ' '), NVL(object_owner, ' '),\n"
    "NVL(object_name, ' '), NVL(object_type, ' '), NVL(cardinality, 0), NVL(cost, 0)\n"
    "FROM plan_table WHERE statement_id = :1 ORDER BY id";
constexpr std::string_view kTableSize =
    "SELECT num_rows FROM all_tables WHERE owner = :1 AND table_name = :2";
constexpr std::string_view kIndexSize =
    "SELECT table_owner, table_name, num_rows FROM all_indexes WHERE owner = :1 AND "
    "index_name = :2";

// One step of the plan as read.
struct OraPlanRow {
  int64_t id = 0;
  std::string operation;
  std::string options;
  std::string owner;
  std::string name;
  std::string object_type;
  int64_t cardinality = 0;
  double cost = 0;
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Trimmed(const Value& v) {
  return std::string(absl::StripAsciiWhitespace(ToAbsl(Text(v))));
}

double Number(const Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  double number = 0;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (absl::SimpleAtod(ToAbsl(*s), &number)) return number;
  }
  return 0;
}

// The failure being handled, nested inside `Kind` "<kNoPlanText>: <reason> (<failure>)".
// REQUIRES: called inside the catch block of `failure`.
template <class Kind>
[[noreturn]] void NoPlan(std::string_view reason, const std::exception& failure) {
  std::rethrow_exception(NestedIn<Kind>(
      std::current_exception(), ks::StrCat(kNoPlanText, ": ", reason, " (", failure.what(), ")")));
}

void StorePlan(DriverConnection& conn, const Context& ctx, std::string_view statement,
               std::string_view statement_id) {
  try {
    conn.Exec(ctx, absl::StrFormat("EXPLAIN PLAN SET STATEMENT_ID = '%s' FOR %s", statement_id,
                                   statement));
  } catch (const std::exception& e) {  // its text tells a plan table's refusals
    // The reasons a plan cannot be stored are told by the text; any other failure goes on.
    const std::string text = absl::AsciiStrToUpper(e.what());
    if (Contains(text, "PLAN_TABLE")) NoPlan<PlanTableError>(kPlanTableReason, e);
    if (Contains(text, "ORA-16000")) NoPlan<PlanReadOnlyError>(kPlanReadOnlyReason, e);
    throw;
  }
}

std::vector<OraPlanRow> ReadPlan(DriverConnection& conn, const Context& ctx,
                                 std::string_view statement_id) {
  std::vector<std::vector<Value>> rows;
  try {
    rows = AllRows(conn, ctx, kPlanRows, {std::string(statement_id)});
  } catch (const std::exception& e) {  // its text tells a plan table's refusals
    // A plan table the login cannot read back is told by the text; any other failure goes on.
    const std::string_view text = e.what();
    if (Contains(text, "ORA-00942") || Contains(text, "ORA-01031")) {
      NoPlan<PlanTableError>(kPlanTableReason, e);
    }
    throw;
  }
  std::vector<OraPlanRow> plan;
  for (const std::vector<Value>& row : rows) {
    if (row.size() < 8) throw Internal("PLAN_TABLE gave a plan row of too few columns");
    plan.push_back({.id = Int(row[0]),
                    .operation = Text(row[1]),
                    .options = Trimmed(row[2]),
                    .owner = Trimmed(row[3]),
                    .name = Trimmed(row[4]),
                    .object_type = Text(row[5]),
                    .cardinality = Int(row[6]),
                    .cost = Number(row[7])});
  }
  return plan;
}

// The dictionary's row count of a table, when the login sees the table and it has statistics.
std::optional<int64_t> TableSize(DriverConnection& conn, const Context& ctx,
                                 const OraPlanRow& step) {
  const auto rows = AllRows(conn, ctx, kTableSize, {step.owner, step.name});
  if (rows.empty() || rows[0].empty() || std::holds_alternative<std::monostate>(rows[0][0])) {
    return std::nullopt;
  }
  return Int(rows[0][0]);
}

// The full scan of an index: named after its table where the dictionary shows it.
FullScan IndexScan(DriverConnection& conn, const Context& ctx, const OraPlanRow& step) {
  FullScan scan{.object = ks::StrCat(step.owner, ".", step.name), .rows = step.cardinality};
  const auto rows = AllRows(conn, ctx, kIndexSize, {step.owner, step.name});
  if (rows.empty() || rows[0].size() < 3) return scan;
  const std::string table = Trimmed(rows[0][1]);
  if (!table.empty()) {
    scan.object = absl::StrFormat("%s.%s (index %s)", Trimmed(rows[0][0]), table, step.name);
  }
  if (!std::holds_alternative<std::monostate>(rows[0][2])) {
    scan.rows = std::max(scan.rows, Int(rows[0][2]));
  }
  return scan;
}

}  // namespace

OraPlanStep OraPlanStepOf(std::string_view operation, std::string_view options) {
  const auto holds = [&](std::string_view part) { return Contains(options, part); };
  if (operation == "TABLE ACCESS" || operation == "MAT_VIEW ACCESS") {
    if (holds("FULL")) return OraPlanStep::kFullTableScan;
    return holds("INDEX ROWID") ? OraPlanStep::kNotCounted : OraPlanStep::kCounted;
  }
  if (operation == "INDEX") {
    return holds("FULL SCAN") && !holds("MIN/MAX") ? OraPlanStep::kFullIndexScan
                                                   : OraPlanStep::kCounted;
  }
  return OraPlanStep::kNotCounted;
}

std::string NewPlanStatementId() {
  unsigned char bytes[kStatementIdBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Internal("secure random source failed");
  return ks::StrCat("kso-", absl::BytesToHexString(
                                absl::string_view(reinterpret_cast<char*>(bytes), sizeof bytes)));
}

PlanEstimate ExplainOracle(DriverConnection& conn, const Context& ctx, std::string_view statement,
                           std::string_view statement_id) {
  StorePlan(conn, ctx, statement, statement_id);
  const std::vector<OraPlanRow> plan = ReadPlan(conn, ctx, statement_id);
  if (plan.empty()) throw Internal("EXPLAIN PLAN produced no plan");
  PlanEstimate estimate{.cost = plan.front().cost};
  for (const OraPlanRow& step : plan) {
    switch (OraPlanStepOf(step.operation, step.options)) {
      case OraPlanStep::kFullTableScan: {
        const int64_t rows = std::max(step.cardinality, TableSize(conn, ctx, step).value_or(0));
        estimate.rows_read += rows;
        estimate.full_scans.push_back({ks::StrCat(step.owner, ".", step.name), rows});
        break;
      }
      case OraPlanStep::kFullIndexScan: {
        FullScan scan = IndexScan(conn, ctx, step);
        estimate.rows_read += scan.rows;
        estimate.full_scans.push_back(std::move(scan));
        break;
      }
      case OraPlanStep::kCounted:
        estimate.rows_read += step.cardinality;
        break;
      case OraPlanStep::kNotCounted:
        break;
    }
  }
  return estimate;
}

std::exception_ptr ClassifyOraclePlan(const Context& ctx, std::exception_ptr error) {
  if (error == nullptr) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // a missing plan goes on, the rest is classified
    // An unavailable plan is the caller's cue to go on without the cost check.
    if (Is<NoPlanError>(e)) return error;
  } catch (...) {  // Not an exception with a text: left to ClassifyOracle.
  }
  return ClassifyOracle(ctx, error);
}

}  // namespace ks::live::connectors
