/*
 * Runs statements against SQL Server and lets a query through only when the server's own plan
 * reads it as one SELECT. OpenMssql checks the sign-in settings, builds the driver and hands it to
 * OpenMssqlOver, which fills in the limits and makes the connector. Query, Explain and Sample take
 * a query slot and then open a session; Ping, Privileges and Introspect lease a pooled connection
 * directly. Database steps of the first three go through Classified, where ClassifyMssql reads the
 * server's error number before Classify falls back to the text.
 */
#include "live/connectors/mssql.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include <optional>
#include <utility>

#include "base/strings.h"
#include "live/connectors/base.h"
#include "live/connectors/errors.h"
#include "live/connectors/mssql_auth.h"
#include "live/connectors/mssql_catalog.h"
#include "live/connectors/mssql_dsn.h"
#include "live/connectors/mssql_grants.h"
#include "live/connectors/mssql_probe.h"
#include "live/connectors/mssql_session.h"
#include "live/connectors/mssql_showplan.h"
#include "live/connectors/tds_driver.h"
#include "live/entra/entra_auth.h"
#include "live/entra/explain.h"

namespace ks::live::connectors {
namespace {

constexpr absl::Duration kSampleLimit = absl::Seconds(5);
constexpr absl::Duration kExplainLimit = absl::Seconds(10);

// The timeout list is empty, so text alone does not make a time-out here; an expired context, a
// wrapped Timeout or error 1222 does.
const ErrorMarkers& MssqlMarkers() {
  static const ErrorMarkers kMarkers = {
      .timeout = {},
      .read_only = {"because the database is read-only"},
      .permission = {"The SELECT permission was denied", "The UPDATE permission was denied",
                     "permission was denied", "permission denied"},
  };
  return kMarkers;
}

// Runs `step`; its failure passes through ClassifyMssql.
template <class Step>
auto Classified(const Context& ctx, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (...) {  // every failure of a database step is classified, then goes on
    std::rethrow_exception(ClassifyMssql(ctx, std::current_exception()));
  }
}

// The statement kinds of the plan documents, in order.
std::vector<std::string> StatementKinds(const std::vector<std::string>& plans) {
  std::vector<std::string> kinds;
  for (const std::string& plan : plans) {
    // One plan can hold several statements, so kinds are appended flat: plans with (SELECT) and
    // (SELECT, UPDATE) give three kinds.
    std::vector<std::string> found = ParseShowplan(plan).statements;
    kinds.insert(kinds.end(), found.begin(), found.end());
  }
  return kinds;
}

// The probe's failure explained for the sign-in kind; the server's number picks the cause.
std::exception_ptr ExplainedLogin(const Config& cfg, std::exception_ptr error) {
  int number = 0;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // read for the server's number only
    if (const auto* server = As<MssqlServerError>(e)) number = server->number();
  }
  return entra::ExplainMssqlLogin(cfg.database, error, cfg.auth.mode, number);
}

class Mssql : public Connector {
 public:
  Mssql(std::unique_ptr<Driver> driver, const Config& cfg) : base_(std::move(driver), cfg) {}

  void Close() override { base_.Close(); }
  Config config() const override { return base_.config(); }
  Engine engine() const override { return Engine(engine::kMSSQL); }

  // The order matters: slot, session, plan check, Begin, the query, then the transaction count. A
  // plan check placed after the query would refuse a batch that had already run.
  Result Query(const Context& ctx, std::string_view statement, bool /*has_limit*/) override {
    const Config cfg = base_.config();
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = base_.Deadline(ctx);
    // The server caps every statement's rows, whatever the statement itself limits.
    const std::string text =
        absl::StrFormat("SET ROWCOUNT %d;\n%s", cfg.limits.max_rows + 1, statement);
    // Taken once the slot is held, so the duration leaves out that wait but includes opening the
    // session and reading the plan.
    const absl::Time start = absl::Now();
    // Declared after the slot and so destroyed before it, also when an exception leaves the
    // method: the session ends before its slot is given up.
    std::optional<MssqlSession> session;
    Classified(limited, [&] {
      session.emplace(base_.pool(), limited, cfg.limits.query_timeout, cfg.read_uncommitted);
    });
    const auto plans = Classified(limited, [&] { return session->Showplan(limited, statement); });
    const std::vector<std::string> kinds = StatementKinds(plans);
    // A SELECT that reads no table, such as SELECT 1, is reported as SELECT WITHOUT QUERY, so both
    // names pass. The size test comes first to keep kinds[0] in range.
    if (kinds.size() != 1 || (kinds[0] != "SELECT" && kinds[0] != "SELECT WITHOUT QUERY")) {
      throw ReadOnlyError(ks::StrCat(kReadOnlyText, ": SQL Server reads this batch as ",
                                     DescribeStatements(kinds),
                                     ", not a single SELECT; nothing was run"));
    }
    Classified(limited, [&] { session->Begin(limited); });
    // The rows object is destroyed when the lambda returns, before the next statement uses the
    // same connection. With max_rows 1000 the server stops at 1001, so a longer result can still
    // be told from one of exactly 1000.
    Result result = Classified(limited, [&] {
      resultarea::RowBudget budget;
      std::unique_ptr<DriverRows> rows = session->connection().Query(limited, text);
      return ReadRows(*rows, cfg.limits.max_rows, &budget);
    });
    if (result.columns.empty()) throw NotQueryError(NotQueryText());
    const auto count = Classified(
        limited, [&] { return AllRows(session->connection(), limited, "SELECT @@TRANCOUNT"); });
    const int64_t trancount = count.empty() || count[0].empty() ? 0 : Int(count[0][0]);
    // Begin opened one transaction, so 1 is the expected count. A COMMIT in the statement would
    // leave 0 and an extra BEGIN TRANSACTION 2; a missing answer is read as 0 and refused too.
    if (trancount != 1) {
      throw ReadOnlyError(absl::StrFormat(
          "%s: the statement changed the transaction itself (@@TRANCOUNT %d); it may have "
          "committed work that could not be rolled back",
          kReadOnlyText, trancount));
    }
    result.duration = absl::Now() - start;
    result.sql = text;
    return result;
  }

  PlanEstimate Explain(const Context& ctx, std::string_view statement) override {
    entra::SignIn(entra_.get(), ctx);
    const Config cfg = base_.config();
    QuerySlots::Slot slot = base_.Acquire(ctx);
    // The limit starts after the slot is taken, so waiting for one does not use it up.
    const Context limited = ctx.WithTimeout(kExplainLimit);
    std::optional<MssqlSession> session;
    const auto plans = Classified(limited, [&] {
      session.emplace(base_.pool(), limited, kExplainLimit, cfg.read_uncommitted);
      return session->Showplan(limited, statement);
    });
    if (plans.empty()) throw Internal("unreadable plan: SQL Server returned no showplan");
    PlanEstimate estimate;
    // A batch may yield several plans, and their figures are summed: costs of 0.5 and 1.25 give
    // 1.75.
    for (const std::string& plan : plans) {
      const Showplan read = ParseShowplan(plan);
      estimate.cost += read.estimate.cost;
      estimate.rows_read += read.estimate.rows_read;
      estimate.full_scans.insert(estimate.full_scans.end(), read.estimate.full_scans.begin(),
                                 read.estimate.full_scans.end());
    }
    return estimate;
  }

  std::vector<std::string> Sample(const Context& ctx, std::string_view schema,
                                  std::string_view table, std::string_view column, int n) override {
    const Config cfg = base_.config();
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = ctx.WithTimeout(kSampleLimit);
    const std::string col = QuoteIdent('[', ']', {column});
    const std::string from = QuoteIdent('[', ']', {schema, table});
    // The inner TOP bounds the work: frequencies are counted over at most 10000 non-null rows,
    // which the server picks, not over the whole table. The cast lets types that cannot be
    // grouped, such as ntext, pass through GROUP BY, and it cuts longer character values at 4000.
    // Ties are ordered by value.
    const std::string sql = absl::StrFormat(
        "SELECT TOP (%d) v FROM (SELECT TOP (10000) CAST(%s AS nvarchar(4000)) AS v FROM %s "
        "WHERE %s IS NOT NULL) s\n\t\tGROUP BY v ORDER BY COUNT(*) DESC, v",
        n, col, from, col);
    std::optional<MssqlSession> session;
    return Classified(limited, [&] {
      session.emplace(base_.pool(), limited, kSampleLimit, cfg.read_uncommitted);
      session->Begin(limited);
      return CollectStrings(session->connection(), limited, sql);
    });
  }

  // Connects and names the server, within the connect time-out, on the pool directly; a
  // failure to connect or of the first probe comes back explained for the sign-in kind.
  ServerInfo Ping(const Context& ctx) override {
    entra::SignIn(entra_.get(), ctx);
    const Config cfg = base_.config();
    const Context limited = ctx.WithTimeout(cfg.limits.connect_timeout);
    // Covers both the lease and the probe, so a failure of either is explained. No query slot is
    // taken, so a ping does not wait for running queries to release one.
    try {
      Pool::Lease conn = base_.pool().Take(limited);
      return ProbeMssql(*conn, limited, cfg);
    } catch (const std::exception&) {  // passed on as the failure of this step
      std::rethrow_exception(ExplainedLogin(cfg, std::current_exception()));
    }
  }

  PrivilegeReport Privileges(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    Pool::Lease conn = base_.pool().Take(limited);
    return AuditMssql(*conn, limited);
  }

  Catalog Introspect(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    Pool::Lease conn = base_.pool().Take(limited);
    return ReadMssqlCatalog(*conn, limited, base_.config().schemas);
  }

 private:
  Base base_;
  std::unique_ptr<entra::EntraAuth> entra_;  // the token source; none while no driver takes one
};

}  // namespace

std::exception_ptr ClassifyMssql(const Context& ctx, std::exception_ptr error) {
  if (error == nullptr) return nullptr;
  // Once the context is over the number is ignored, so an expired call becomes a TimeoutError even
  // if the server answered 229.
  if (!ctx.Done()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {  // numbered answers read; the rest classified
      // Only the server's numbered answers are read here; the rest goes to Classify below.
      const auto* server = As<MssqlServerError>(e);
      // A server error that wraps a Timeout is left to Classify, which makes it a TimeoutError
      // whatever its number.
      if (server != nullptr && !Is<Timeout>(e)) {
        switch (server->number()) {
          case 229:
          case 230:
          case 262:
          case 297:
          case 300:
          case 916:
            return NestedIn<PermissionError>(error, ks::StrCat(kPermissionText, ": ", e.what()));
          case 1222:
            return NestedIn<TimeoutError>(
                error, ks::StrCat(kTimeoutText, " (waited too long for a lock: ", e.what(), ")"));
          case 3906:
            return NestedIn<ReadOnlyError>(error, ks::StrCat(kReadOnlyText, ": ", e.what()));
          default:
            break;
        }
      }
    } catch (...) {  // Not an exception with a text: left to Classify.
    }
  }
  return Classify(ctx, error, MssqlMarkers());
}

std::string DescribeStatements(const std::vector<std::string>& kinds) {
  constexpr size_t kNamed = 4;
  if (kinds.empty()) return "no statement";
  if (kinds.size() == 1) return ks::StrCat("one ", kinds[0], " statement");
  // Up to four kinds are listed in full. Beyond that only the first four appear, so begin() +
  // kNamed below stays within the list.
  if (kinds.size() <= kNamed) {
    return absl::StrFormat("%d statements (%s)", kinds.size(), absl::StrJoin(kinds, ", "));
  }
  return absl::StrFormat("%d statements (%s, ...)", kinds.size(),
                         absl::StrJoin(kinds.begin(), kinds.begin() + kNamed, ", "));
}

std::unique_ptr<Connector> OpenMssql(const Config& cfg) {
  ValidateMssqlAuth(cfg);
  // Comes after validation, so a missing user or secret is reported ahead of this refusal.
  if (IsEntra(cfg.auth.mode)) throw FailedPrecondition(std::string(entra::kDriverCannotSignInText));
  const MssqlTarget target = MssqlTargetFor(ThisOperatingSystem(), cfg);
  try {
    return OpenMssqlOver(std::make_unique<TdsDriver>(target, cfg.auth), cfg);
  } catch (const std::exception&) {  // passed on as the failure of this step
    // Whatever failed may echo the connection settings: shown only with the password masked.
    std::rethrow_exception(RedactErr(std::current_exception(), cfg.password));
  }
}

std::unique_ptr<Connector> OpenMssqlOver(std::unique_ptr<Driver> driver, const Config& cfg) {
  Config filled = cfg;
  // The connector reads its limits from this copy, so the row cap and time limits in Query come
  // from filled-in values; the caller's cfg stays unchanged.
  filled.limits = cfg.limits.WithDefaults();
  return std::make_unique<Mssql>(std::move(driver), filled);
}

}  // namespace ks::live::connectors
