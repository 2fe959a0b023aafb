#include "live/connectors/oracle.h"

#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <utility>

#include "live/connectors/base.h"
#include "live/connectors/oracle_catalog.h"
#include "live/connectors/oracle_explain.h"
#include "live/connectors/oracle_privileges.h"
#include "live/connectors/oracle_probe.h"
#include "live/connectors/oracle_target.h"
#include "live/connectors/pool.h"
#include "resultarea/budget.h"

namespace ks::live::connectors {
namespace {

constexpr absl::Duration kSampleLimit = absl::Seconds(5);
constexpr absl::Duration kExplainLimit = absl::Seconds(10);

// Rows that note each column's first non-NULL value as the driver gives it, before ReadRows
// turns it into a plain Value: the kind of that value names the column's type.
class FirstValues : public DriverRows {
 public:
  explicit FirstValues(DriverRows& rows) : rows_(rows) {}
  const std::vector<DriverColumn>& Columns() override { return rows_.Columns(); }
  bool Next() override { return rows_.Next(); }
  DriverValue Get(size_t i) override {
    DriverValue value = rows_.Get(i);
    if (firsts_.size() <= i) firsts_.resize(i + 1);
    if (std::holds_alternative<std::monostate>(firsts_[i])) firsts_[i] = value;
    return value;
  }
  const std::vector<DriverValue>& firsts() const { return firsts_; }

 private:
  DriverRows& rows_;
  std::vector<DriverValue> firsts_;
};

// Rolls back the transaction on `conn`; a connection whose rollback failed is not reused.
void RollBackQuietly(Pool::Lease& conn, const Context& ctx) {
  try {
    conn->Exec(ctx, "ROLLBACK");
  } catch (const std::exception&) {  // a failed roll-back discards the session
    conn.MarkBroken();               // the transaction may still be open: never hand the session on
  }
}

// Runs `work` in the transaction open on `conn` and rolls it back whatever happens.
template <class Work>
auto RolledBack(Pool::Lease& conn, const Context& ctx, Work&& work) -> decltype(work()) {
  try {
    auto result = work();
    conn->Exec(ctx, "ROLLBACK");
    return result;
  } catch (const std::exception&) {  // cleaned up here, then thrown on
    RollBackQuietly(conn, ctx);
    throw;
  }
}

// Runs `work` in a read-only transaction on `conn` and rolls it back whatever happens.
template <class Work>
auto InReadOnlyTx(Pool::Lease& conn, const Context& ctx, Work&& work) -> decltype(work()) {
  try {
    conn->Exec(ctx, "SET TRANSACTION READ ONLY");
  } catch (const std::exception&) {  // cleaned up here, then thrown on
    RollBackQuietly(conn, ctx);
    throw;
  }
  return RolledBack(conn, ctx, std::forward<Work>(work));
}

// Runs `step`; its failure passes through ClassifyOracle.
template <class Step>
auto Classified(const Context& ctx, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (...) {  // every failure of a database step is classified, then goes on
    std::rethrow_exception(ClassifyOracle(ctx, std::current_exception()));
  }
}

class Oracle : public Connector {
 public:
  Oracle(std::unique_ptr<Driver> driver, const Config& cfg, OracleTarget target)
      : base_(std::move(driver), cfg), target_(std::move(target)) {}

  void Close() override { base_.Close(); }
  Config config() const override { return base_.config(); }
  Engine engine() const override { return Engine(engine::kOracle); }

  Result Query(const Context& ctx, std::string_view statement, bool has_limit) override {
    OracleStatementCheck(statement);
    const Config cfg = base_.config();
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = base_.Deadline(ctx);
    const std::string text = has_limit ? std::string(statement)
                                       : absl::StrFormat("%s\nFETCH FIRST %d ROWS ONLY", statement,
                                                         cfg.limits.max_rows + 1);
    const absl::Time start = absl::Now();
    Result result = Classified(limited, [&] {
      return WithConn(limited, [&](Pool::Lease& conn) {
        return InReadOnlyTx(conn, limited, [&] {
          std::unique_ptr<DriverRows> rows = conn->Query(limited, text);
          FirstValues noted(*rows);
          resultarea::RowBudget budget;
          Result read = ReadRows(noted, cfg.limits.max_rows, &budget);
          OracleNormaliseResult(read, rows->Columns(), noted.firsts());
          return read;
        });
      });
    });
    result.duration = absl::Now() - start;
    result.sql = text;
    return result;
  }

  std::vector<std::string> Sample(const Context& ctx, std::string_view schema,
                                  std::string_view table, std::string_view column, int n) override {
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = ctx.WithTimeout(kSampleLimit);
    const std::string col = QuoteIdent('"', '"', {column});
    const std::string sql = absl::StrFormat(
        "SELECT v FROM (SELECT TO_CHAR(%s) AS v FROM %s WHERE %s IS NOT NULL FETCH FIRST 10000 "
        "ROWS ONLY)\n\t\tGROUP BY v ORDER BY COUNT(*) DESC, v FETCH FIRST %d ROWS ONLY",
        col, QuoteIdent('"', '"', {schema, table}), col, n);
    return Classified(limited, [&] {
      return WithConn(limited, [&](Pool::Lease& conn) {
        return InReadOnlyTx(conn, limited, [&] { return CollectStrings(*conn, limited, sql); });
      });
    });
  }

  ServerInfo Ping(const Context& ctx) override {
    const Context limited = ctx.WithTimeout(base_.config().limits.connect_timeout);
    return PingOracle([&] {
      return WithConn(limited, [&](Pool::Lease& c) {
        return ProbeOracle(*c, limited, base_.config(), target_);
      });
    });
  }
  PrivilegeReport Privileges(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    return Classified(limited, [&] {
      return WithConn(limited, [&](Pool::Lease& c) { return AuditOracle(*c, limited); });
    });
  }
  Catalog Introspect(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    return Classified(limited, [&] {
      return WithConn(limited, [&](Pool::Lease& conn) {
        return ReadOracleCatalog(*conn, limited, base_.config().schemas);
      });
    });
  }

  // The one operation that writes: its plan rows, in a read-write transaction that is always
  // rolled back.
  PlanEstimate Explain(const Context& ctx, std::string_view statement) override {
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = ctx.WithTimeout(kExplainLimit);
    const std::string statement_id = NewPlanStatementId();
    try {
      return WithConn(limited, [&](Pool::Lease& conn) {
        return RolledBack(conn, limited,
                          [&] { return ExplainOracle(*conn, limited, statement, statement_id); });
      });
    } catch (...) {  // every failure of a database step is classified, then goes on
      std::rethrow_exception(ClassifyOraclePlan(limited, std::current_exception()));
    }
  }

 private:
  // Runs `work` on one pooled connection after setting the session's language and formats
  // (on every borrowing: a pooled session may have been changed by an earlier statement). The
  // connection is discarded when the call timed out, was cancelled or broke the session.
  template <class Work>
  auto WithConn(const Context& ctx, Work&& work) -> decltype(work(std::declval<Pool::Lease&>())) {
    Pool::Lease conn = base_.pool().Take(ctx);
    const auto discard_if_broken = [&](std::exception_ptr error) {
      if (ctx.Done() || OracleBroken(error)) conn.MarkBroken();
    };
    try {
      conn->Exec(ctx, kOracleSessionSettings);
    } catch (const std::exception&) {  // names the step; the cause travels with it
      discard_if_broken(std::current_exception());
      Wrap("setting the session's language and formats");
    }
    try {
      auto result = work(conn);
      discard_if_broken(nullptr);
      return result;
    } catch (const std::exception&) {  // cleaned up here, then thrown on
      discard_if_broken(std::current_exception());
      throw;
    }
  }

  Base base_;
  const OracleTarget target_;
};

}  // namespace

std::unique_ptr<Connector> OpenOracleOver(std::unique_ptr<Driver> driver, const Config& cfg) {
  OracleTarget target = ParseOracleTarget(cfg);
  return std::make_unique<Oracle>(std::move(driver), cfg, std::move(target));
}

}  // namespace ks::live::connectors
