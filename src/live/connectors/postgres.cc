/*
 * Runs statements on PostgreSQL inside read-only transactions that are always rolled back.
 * OpenPostgres turns the configuration into a libpq address, checks it and builds the connector on
 * a PgDriver. Query, Sample and Explain then follow one path: take a query slot, derive a
 * deadline, open a ReadOnlyTx on a pooled connection, and read the rows. Destruction runs in
 * reverse, so the transaction is rolled back and the connection returned before the slot is
 * released.
 */
#include "live/connectors/postgres.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>
#include <libpq-fe.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/strings.h"
#include "brand/brand.h"
#include "live/connectors/pg_driver.h"
#include "live/connectors/postgres_internal.h"

namespace ks::live::connectors {
namespace {

constexpr absl::Duration kSampleLimit = absl::Seconds(5);
constexpr absl::Duration kExplainLimit = absl::Seconds(10);
constexpr absl::Duration kLockLimit = absl::Seconds(5);
// Added to the statement limit, so the server ends a session left idle in its transaction later
// than it would a slow statement.
constexpr absl::Duration kIdleExtra = absl::Seconds(10);
constexpr absl::Duration kRollbackLimit = absl::Seconds(5);

// Percent-encodes all but the unreserved characters, which every part of the address accepts.
std::string Escape(std::string_view s) {
  std::string out;
  // Bytes are taken as unsigned so that %02X prints two digits even above 127: "@" becomes %40 and
  // a UTF-8 "é" becomes %C3%A9.
  for (unsigned char c : s) {
    if (absl::ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      absl::StrAppendFormat(&out, "%%%02X", c);
    }
  }
  return out;
}

// Whether libpq knows `key` as a connection keyword; other parameters are server settings.
bool IsClientKeyword(std::string_view key) {
  static const absl::flat_hash_set<std::string> kKeywords = [] {
    absl::flat_hash_set<std::string> out;
    PQconninfoOption* options = PQconndefaults();
    for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
      out.insert(o->keyword);
    }
    PQconninfoFree(options);
    return out;
  }();
  return kKeywords.contains(ks::ToAbsl(key));
}

// One server setting as a "-c name=value" of the startup options (blanks and backslashes
// escaped, as libpq splits the options at blanks).
std::string SettingOption(std::string_view name, std::string_view value) {
  std::string out = "-c ";
  for (char c : ks::StrCat(name, "=", value)) {
    if (c == ' ' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// The map yields one value per keyword, so a parameter can replace the sslmode default, while
// application_name and connect_timeout are set after the loop and replace what the parameters
// gave.
std::string PostgresAddress(const Config& cfg) {
  std::map<std::string, std::string> query = {{"sslmode", "verify-full"}};
  std::vector<std::string> settings;
  for (const auto& [key, value] : cfg.params) {
    if (IsClientKeyword(key)) {
      query[key] = value;
    } else {
      settings.push_back(SettingOption(key, value));
    }
  }
  query["application_name"] = brand::Current().file_prefix;
  // Whole seconds, so 2.5 s becomes 2; PgDriver::Connect applies the unrounded limit itself.
  query["connect_timeout"] = ks::StrCat(absl::ToInt64Seconds(cfg.limits.connect_timeout));
  // Sessions are read-only unless a transaction says otherwise; last, so that it wins over any
  // setting of the same name given before it.
  settings.push_back(SettingOption("default_transaction_read_only", "on"));
  // A caller's own "options" string goes to the front, keeping the read-only setting last: "-c
  // geqo=off" with a search_path parameter gives "-c geqo=off -c search_path=app -c
  // default_transaction_read_only=on".
  const auto given = query.find("options");
  if (given != query.end() && !given->second.empty())
    settings.insert(settings.begin(), given->second);
  query["options"] = absl::StrJoin(settings, " ");

  // An IPv6 literal needs brackets to keep its colons apart from the port.
  const bool ipv6 = cfg.host.find(':') != std::string::npos && cfg.host.front() != '[';
  // Host ::1 and port 5432 give "@[::1]:5432"; a host already in brackets is left as it is.
  std::string out =
      ks::StrCat("postgres://", Escape(cfg.user), ":", Escape(cfg.password), "@", ipv6 ? "[" : "",
                 cfg.host, ipv6 ? "]" : "", ":", cfg.port, "/", Escape(cfg.database));
  char sep = '?';
  for (const auto& [key, value] : query) {
    ks::StrAppend(&out, std::string(1, sep), Escape(key), "=", Escape(value));
    sep = '&';
  }
  return out;
}

std::unique_ptr<Connector> OpenPostgres(const Config& cfg) {
  Config filled = cfg;
  // Defaults must be filled in first, because the address contains the connect timeout.
  filled.limits = cfg.limits.WithDefaults();
  const std::string address = PostgresAddress(filled);
  // Settings libpq cannot parse fail here as InvalidArgument, not later as Unavailable from a
  // connection attempt.
  CheckConnInfo(address);
  return std::make_unique<pg::Postgres>(
      std::make_unique<PgDriver>(address, filled.limits.connect_timeout), filled);
}

namespace pg {

const ErrorMarkers& Markers() {
  // The SQLSTATE markers match the "(SQLSTATE code)" ending that ServerErrorText writes, so the
  // two must change together.
  static const ErrorMarkers kMarkers = {
      .timeout = {"SQLSTATE 57014"},
      .read_only = {"SQLSTATE 25006", "read-only transaction"},
      .permission = {"SQLSTATE 42501", "permission denied"},
  };
  return kMarkers;
}

namespace {

// BEGIN comes first because SET LOCAL lasts only for the current transaction; the rollback thus
// clears these limits before the connection is reused. A limit of 10 s sets 10000, 5000 and 20000
// ms; one of 3 s sets 3000, 3000 and 13000. The limit must be at least 1 ms, since 0 turns a
// timeout off in PostgreSQL.
void Begin(DriverConnection& conn, const Context& ctx, absl::Duration limit) {
  conn.Exec(ctx, "BEGIN TRANSACTION READ ONLY");
  conn.Exec(ctx,
            absl::StrFormat("SET LOCAL statement_timeout = %d", absl::ToInt64Milliseconds(limit)));
  conn.Exec(ctx, absl::StrFormat("SET LOCAL lock_timeout = %d",
                                 absl::ToInt64Milliseconds(std::min(limit, kLockLimit))));
  conn.Exec(ctx, absl::StrFormat("SET LOCAL idle_in_transaction_session_timeout = %d",
                                 absl::ToInt64Milliseconds(limit + kIdleExtra)));
}

void Rollback(Pool::Lease& lease) {
  try {
    // Uses a fresh context, since the caller's may have ended and Exec would then throw before
    // sending anything.
    lease->Exec(Context().WithTimeout(kRollbackLimit), "ROLLBACK");
  } catch (...) {
    // Runs in a destructor: a connection that cannot roll back is never reused instead.
    lease.MarkBroken();
  }
}

}  // namespace

ReadOnlyTx::ReadOnlyTx(Pool& pool, const Context& ctx, absl::Duration limit)
    : lease_(pool.Take(ctx)) {
  try {
    Begin(*lease_, ctx, limit);
  } catch (...) {  // rolled back, then rethrown
    // A constructor that throws never reaches the destructor, so the rollback is done here; lease_
    // is then destroyed and gives the connection back.
    Rollback(lease_);
    throw;
  }
}

// The body runs before lease_ is destroyed, so the pool sees the connection only after the
// rollback or the broken mark.
ReadOnlyTx::~ReadOnlyTx() { Rollback(lease_); }

// Quoting each item keeps commas, braces, empty strings and the word NULL literal: a"b and an
// empty string give {"a\"b",""}, and no items give {}.
std::string ArrayLiteral(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

// The hook runs once per new connection, outside a transaction, so this plain SET survives later
// rollbacks.
Postgres::Postgres(std::unique_ptr<Driver> driver, const Config& cfg)
    : base_(std::move(driver), cfg,
            PoolOptions{.on_connect = [](DriverConnection& conn, const Context& ctx) {
              // The SQL writer's literals assume backslashes are plain characters.
              conn.Exec(ctx, "SET standard_conforming_strings = on");
            }}) {}

Result Postgres::Query(const Context& ctx, std::string_view statement, bool has_limit) {
  const Limits limits = base_.config().limits;
  QuerySlots::Slot slot = base_.Acquire(ctx);
  const Context limited = base_.Deadline(ctx);
  // Asks for one row past the cap, so a longer result can be told from one that just fits: 100
  // gives LIMIT 101. The line break keeps LIMIT out of a trailing "--" comment. A statement with
  // its own limit must come with has_limit set, as a second LIMIT is a syntax error.
  const std::string text = has_limit
                               ? std::string(statement)
                               : absl::StrFormat("%s\nLIMIT %d", statement, limits.max_rows + 1);
  // Started after the slot is held, so the duration covers getting a connection and reading, but
  // not queueing for a slot.
  const absl::Time start = absl::Now();
  try {
    ReadOnlyTx tx(base_.pool(), limited, limits.query_timeout);
    Result result;
    {
      // The block ends the cursor before tx rolls back: an unfinished PgRows cancels and drains
      // its statement, and libpq accepts no new command until that is done.
      resultarea::RowBudget budget;
      std::unique_ptr<DriverRows> rows = tx->Query(limited, text);
      result = ReadRows(*rows, limits.max_rows, &budget);
    }
    result.duration = absl::Now() - start;
    result.sql = text;
    return result;
  } catch (...) {  // rethrown classified
    std::rethrow_exception(Classify(limited, std::current_exception(), Markers()));
  }
}

// Returns the most frequent non-null values as text, ties in value order: a, b, b, c with n = 2
// gives b, a. Counting stops at 10000 rows, picked without an order, so the ranking is approximate
// on larger tables.
std::vector<std::string> Postgres::Sample(const Context& ctx, std::string_view schema,
                                          std::string_view table, std::string_view column, int n) {
  QuerySlots::Slot slot = base_.Acquire(ctx);
  const Context limited = ctx.WithTimeout(kSampleLimit);
  ReadOnlyTx tx(base_.pool(), limited, kSampleLimit);
  const std::string col = QuoteIdent('"', '"', {column});
  const std::string from = QuoteIdent('"', '"', {schema, table});
  return CollectStrings(
      *tx, limited,
      absl::StrFormat("SELECT v FROM (SELECT %s::text AS v FROM %s WHERE %s IS NOT NULL LIMIT "
                      "10000) s\n\t\tGROUP BY v ORDER BY count(*) DESC, v LIMIT %d",
                      col, from, col, n));
}

namespace {

// Adds what one plan node and its descendants read, depth first.
void Walk(const nlohmann::json& node, DriverConnection& conn, const Context& ctx,
          PlanEstimate& estimate) {
  // Only scan nodes add rows, since their parents work on the same rows again. A Bitmap Index Scan
  // is left out because the Bitmap Heap Scan above it already counts them.
  const std::string type = node.value("Node Type", "");
  if (type == "Seq Scan") {
    const std::string schema = node.value("Schema", "");
    const std::string relation = node.value("Relation Name", "");
    // A sequential scan reads the whole table, while its plan rows are those left after the
    // filter. A filter keeping 10 of 1,000,000 rows must therefore add 1,000,000, taken from the
    // catalog. GREATEST turns the -1 of a never analyzed table into 0.
    const auto rows = AllRows(conn, ctx,
                              "SELECT GREATEST(c.reltuples, 0)::bigint FROM pg_class c\n\t\t\t\t"
                              "JOIN pg_namespace ns ON ns.oid = c.relnamespace WHERE ns.nspname = "
                              "$1 AND c.relname = $2",
                              {schema, relation});
    const int64_t size = rows.empty() ? 0 : Int(rows[0][0]);
    estimate.rows_read += size;
    estimate.full_scans.push_back({ks::StrCat(schema, ".", relation), size});
  } else if (type == "Index Scan" || type == "Index Only Scan" || type == "Bitmap Heap Scan" ||
             type == "Tid Scan") {
    const auto it = node.find("Plan Rows");
    if (it != node.end() && it->is_number()) {
      estimate.rows_read += static_cast<int64_t>(it->get<double>());
    }
  }
  const auto children = node.find("Plans");
  if (children != node.end() && children->is_array()) {
    for (const nlohmann::json& child : *children) Walk(child, conn, ctx, estimate);
  }
}

}  // namespace

PlanEstimate Postgres::Explain(const Context& ctx, std::string_view statement) {
  QuerySlots::Slot slot = base_.Acquire(ctx);
  const Context limited = ctx.WithTimeout(kExplainLimit);
  ReadOnlyTx tx(base_.pool(), limited, kExplainLimit);
  std::string plan_text;
  try {
    // Plain EXPLAIN plans the statement without running it; VERBOSE adds the "Schema" field that
    // Walk needs for its lookup.
    const auto rows =
        AllRows(*tx, limited, ks::StrCat("EXPLAIN (FORMAT JSON, VERBOSE) ", statement));
    if (!rows.empty() && !rows[0].empty()) plan_text = Text(rows[0][0]);
  } catch (...) {  // rethrown classified
    std::rethrow_exception(Classify(limited, std::current_exception(), Markers()));
  }
  // An empty plan_text also parses as discarded. The checks below run in this order because
  // plan[0] needs a non-empty array.
  nlohmann::json plan = nlohmann::json::parse(plan_text, nullptr, /*allow_exceptions=*/false);
  if (plan.is_discarded() || !plan.is_array() || plan.empty() || !plan[0].is_object() ||
      !plan[0].contains("Plan") || !plan[0]["Plan"].is_object()) {
    Errorf<Internal>("unreadable plan: %s",
                     plan.is_discarded() ? "the plan is not JSON" : "the plan list is empty");
  }
  const nlohmann::json& top = plan[0]["Plan"];
  PlanEstimate estimate;
  const auto cost = top.find("Total Cost");
  if (cost != top.end() && cost->is_number()) estimate.cost = cost->get<double>();
  // Walk sends its catalog lookups on the same transaction, so they share the ten seconds with the
  // EXPLAIN.
  Walk(top, *tx, limited, estimate);
  return estimate;
}

}  // namespace pg
}  // namespace ks::live::connectors
