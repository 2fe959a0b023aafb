#include "live/connectors/mysql.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "live/connectors/base.h"
#include "live/connectors/mysql_catalog.h"
#include "live/connectors/mysql_grants.h"
#include "live/connectors/mysql_plan.h"
#include "live/connectors/mysql_probe.h"

namespace ks::live::connectors {
namespace {

constexpr absl::Duration kSampleLimit = absl::Seconds(5);
constexpr absl::Duration kLockWait = absl::Seconds(5);
constexpr absl::Duration kKillLimit = absl::Seconds(3);
constexpr absl::Duration kRestoreLimit = absl::Seconds(5);
constexpr absl::Duration kExplainLimit = absl::Seconds(10);

// Modes on both MySQL and MariaDB; without NO_BACKSLASH_ESCAPES and ANSI_QUOTES, which would
// change what a string literal or a double quote means.
constexpr std::string_view kSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

bool IsVariableName(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// A parameter's value as an SQL value: numbers as they are, anything else a quoted string.
std::string SqlValue(std::string_view value) {
  double number = 0;
  if (absl::SimpleAtod(ks::ToAbsl(value), &number) && !value.empty() &&
      std::all_of(value.begin(), value.end(), [](char c) {
        return absl::ascii_isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
      })) {
    return std::string(value);
  }
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += c == '\'' ? '\'' : '\\';
    out += c;
  }
  return out + "'";
}

MyTls TlsMode(std::string_view value) {
  if (value == "true") return MyTls::kVerified;
  if (value == "skip-verify") return MyTls::kSkipVerify;
  if (value == "preferred") return MyTls::kPreferred;
  if (value == "false") return MyTls::kOff;
  Errorf<InvalidArgument>(
      "mysql connection parameters: tls must be true, skip-verify, preferred or false, not %s",
      Quote(value));
}

// One read-only session: a pool connection with the session's limits, its id, and a read-only
// transaction. Ending it rolls back and sets the connection's own limits back; a connection
// where either fails is discarded.
class Session {
 public:
  // `mariadb` is read once the connection is taken, so a connection prepared by the taking
  // has already told which server it is.
  Session(Pool& pool, const Context& ctx, absl::Duration limit, const std::atomic<bool>& mariadb,
          absl::Duration connection_limit)
      : lease_(pool.Take(ctx)), mariadb_(mariadb.load()), connection_limit_(connection_limit) {
    try {
      lease_->Exec(ctx, SessionLimits(mariadb, limit));
      const auto rows = CollectStrings(*lease_, ctx, "SELECT CONNECTION_ID()");
      if (!rows.empty()) absl::SimpleAtoi(ks::ToAbsl(rows[0]), &id_);
      lease_->Exec(ctx, "START TRANSACTION READ ONLY");
    } catch (...) {  // the session is ended, then the failure goes on
      End();
      throw;
    }
  }
  ~Session() { End(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DriverConnection& operator*() const { return *lease_; }
  int64_t id() const { return id_; }

 private:
  void End() {
    try {
      const Context ctx = Context().WithTimeout(kRestoreLimit);
      lease_->Exec(ctx, "ROLLBACK");
      lease_->Exec(ctx, SessionLimits(mariadb_, connection_limit_));
    } catch (...) {
      // Runs in a destructor: a connection that cannot be restored is never reused instead.
      lease_.MarkBroken();
    }
  }

  Pool::Lease lease_;
  bool mariadb_;
  absl::Duration connection_limit_;
  int64_t id_ = 0;
};

class MySql : public Connector {
 public:
  MySql(std::unique_ptr<Driver> driver, const Config& cfg)
      : base_(std::move(driver), cfg,
              PoolOptions{.on_connect = [this](DriverConnection& conn, const Context& ctx) {
                Prepare(conn, ctx);
              }}) {}

  void Close() override { base_.Close(); }
  Config config() const override { return base_.config(); }
  Engine engine() const override { return Engine(engine::kMySQL); }

  Result Query(const Context& ctx, std::string_view statement, bool has_limit) override {
    const Limits limits = base_.config().limits;
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = base_.Deadline(ctx);
    const std::string text = has_limit
                                 ? std::string(statement)
                                 : absl::StrFormat("%s\nLIMIT %d", statement, limits.max_rows + 1);
    const absl::Time start = absl::Now();
    return Run(limited, limits.query_timeout, [&](DriverConnection& conn) {
      Result result;
      {
        resultarea::RowBudget budget;
        std::unique_ptr<DriverRows> rows = conn.Query(limited, text);
        result = ReadRows(*rows, limits.max_rows, &budget);
      }
      result.duration = absl::Now() - start;
      result.sql = text;
      return result;
    });
  }

  std::vector<std::string> Sample(const Context& ctx, std::string_view schema,
                                  std::string_view table, std::string_view column, int n) override {
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = ctx.WithTimeout(kSampleLimit);
    const std::string col = QuoteIdent('`', '`', {column});
    const std::string from = QuoteIdent('`', '`', {schema, table});
    const std::string sql = absl::StrFormat(
        "SELECT v FROM (SELECT CAST(%s AS CHAR) AS v FROM %s WHERE %s IS NOT NULL LIMIT 10000) s\n"
        "GROUP BY v ORDER BY COUNT(*) DESC, v LIMIT %d",
        col, from, col, n);
    return Run(limited, kSampleLimit,
               [&](DriverConnection& conn) { return CollectStrings(conn, limited, sql); });
  }

  // The server's own estimate of the work, from its JSON plan, in a read-only session of its
  // own: full accesses are counted with the table's row count when that is larger.
  PlanEstimate Explain(const Context& ctx, std::string_view statement) override {
    QuerySlots::Slot slot = base_.Acquire(ctx);
    const Context limited = ctx.WithTimeout(kExplainLimit);
    return Run(limited, kExplainLimit, [&](DriverConnection& conn) {
      const bool maria = mariadb_.load();
      if (!maria) {
        try {
          conn.Exec(limited, "SET SESSION explain_json_format_version = 2");
        } catch (const FailedPrecondition&) {
          // Servers without the setting refuse it and give format 1.
        }
      }
      const auto database = CollectStrings(conn, limited, "SELECT DATABASE()");
      const auto rows = AllRows(conn, limited, ks::StrCat("EXPLAIN FORMAT=JSON ", statement));
      nlohmann::json plan;
      try {
        plan = nlohmann::json::parse(rows.empty() || rows[0].empty() ? "" : Text(rows[0][0]));
      } catch (const nlohmann::json::exception& e) {
        throw Internal(ks::StrCat("unreadable plan: ", e.what()));
      }
      if (!plan.is_object()) throw Internal("unreadable plan: the plan is not a JSON object");
      MyPlan found = MyPlanScans(plan, database.empty() ? "" : database[0]);
      if (maria && std::any_of(found.scans.begin(), found.scans.end(),
                               [](const MyScan& scan) { return scan.full; })) {
        ResolveAliases(conn, limited, statement, found.scans);
      }
      PlanEstimate estimate;
      estimate.cost = found.cost;
      for (const MyScan& scan : found.scans) {
        int64_t rows_read = static_cast<int64_t>(std::clamp(scan.rows, 0.0, 9e18));
        if (scan.full) {
          const auto counted = AllRows(conn, limited,
                                       "SELECT TABLE_ROWS FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                                       {scan.schema, scan.table});
          if (!counted.empty() && !std::holds_alternative<std::monostate>(counted[0][0])) {
            rows_read = std::max(rows_read, Int(counted[0][0]));
          }
          estimate.full_scans.push_back({scan.schema + "." + scan.table, rows_read});
        }
        estimate.rows_read += rows_read;
      }
      return estimate;
    });
  }
  // Uses the pool directly (no slot, no session), all within one query time-out.
  Catalog Introspect(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    Pool::Lease conn = base_.pool().Take(limited);
    return ReadMySqlCatalog(*conn, limited, base_.config().schemas);
  }
  // Uses the pool directly (no slot, no session), all within the connect time-out.
  ServerInfo Ping(const Context& ctx) override {
    const Context limited = ctx.WithTimeout(base_.config().limits.connect_timeout);
    Pool::Lease conn = base_.pool().Take(limited);
    return ProbeMySql(*conn, limited, base_.config().params);
  }
  // Reads the login's grants as the server prints them, following its roles, within one
  // query time-out on the pool directly (no query slot). Errors come back unchanged.
  PrivilegeReport Privileges(const Context& ctx) override {
    const Context limited = base_.Deadline(ctx);
    Pool::Lease conn = base_.pool().Take(limited);
    PrivilegeReport report;
    const auto login = CollectStrings(*conn, limited, "SELECT CURRENT_USER()");
    report.login = login.empty() ? "" : login[0];
    const std::vector<MyGrant> grants = mariadb_.load() ? MariaDbGrants(*conn, limited, report)
                                                        : MySqlGrants(*conn, limited, report);
    JudgeMyGrants(report, grants);
    return report;
  }

 private:
  // MySQL: the login's grants and those of its granted and mandatory roles, read together
  // with SHOW GRANTS ... USING.
  static std::vector<MyGrant> MySqlGrants(DriverConnection& conn, const Context& ctx,
                                          PrivilegeReport& report) {
    ParsedGrants own = ParseMyGrants(CollectStrings(conn, ctx, "SHOW GRANTS FOR CURRENT_USER()"));
    try {
      const auto mandatory = CollectStrings(conn, ctx, "SELECT @@global.mandatory_roles");
      if (!mandatory.empty()) {
        for (const std::string& part : SplitTopLevel(mandatory[0])) {
          if (std::string role(TrimAsciiSpace(part)); !role.empty()) {
            own.roles.push_back(std::move(role));
          }
        }
      }
    } catch (const FailedPrecondition&) {
      // A server without mandatory_roles refuses it: taken as none.
    }
    if (own.roles.empty()) return own.grants;
    for (const std::string& role : own.roles) report.Add(MyRoleFinding(role));
    try {
      return ParseMyGrants(CollectStrings(conn, ctx,
                                          "SHOW GRANTS FOR CURRENT_USER() USING " +
                                              absl::StrJoin(own.roles, ", ")))
          .grants;
    } catch (const std::exception& e) {
      // Fails closed: whatever kept the grants unread blocks the check.
      report.Add({"block", "ROLE", Summarise(own.roles),
                  absl::StrCat("the privileges carried by these roles could not be read (",
                               e.what(), "), so the login cannot be shown to be read-only")});
      return own.grants;
    }
  }

  // MariaDB: SHOW GRANTS (with the current role and what is granted TO PUBLIC), then each role
  // of the login read after SET ROLE on a connection of its own, discarded afterwards.
  std::vector<MyGrant> MariaDbGrants(DriverConnection& conn, const Context& ctx,
                                     PrivilegeReport& report) {
    const std::vector<std::string> lines = CollectStrings(conn, ctx, "SHOW GRANTS");
    ParsedGrants all = ParseMyGrants(lines);
    if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
          const std::string_view trimmed = TrimAsciiSpace(line);
          return absl::EndsWith(ToAbsl(trimmed), " TO PUBLIC") ||
                 absl::StrContains(ToAbsl(trimmed), " TO PUBLIC ");
        })) {
      report.Add({"warn", "PUBLIC", "",
                  "privileges granted TO PUBLIC apply to every account on the server, this login "
                  "included; they are judged below as the login's own"});
    }
    const std::vector<std::string> held =
        ParseMyGrants(CollectStrings(conn, ctx, "SHOW GRANTS FOR CURRENT_USER()")).roles;
    if (!held.empty()) {
      Pool::Lease probe = base_.pool().Take(ctx);
      probe.MarkBroken();  // its role is switched: never handed back to the pool
      for (const std::string& role : held) {
        try {
          probe->Exec(ctx, "SET ROLE " + role);
          ParsedGrants carried = ParseMyGrants(CollectStrings(*probe, ctx, "SHOW GRANTS"));
          all.grants.insert(all.grants.end(), carried.grants.begin(), carried.grants.end());
          all.roles.insert(all.roles.end(), carried.roles.begin(), carried.roles.end());
        } catch (const std::exception& e) {
          // Fails closed: whatever kept the grants unread blocks the check.
          report.Add({"block", "ROLE", UnquoteMyName(role),
                      absl::StrCat("the privileges carried by this role could not be read (",
                                   e.what(), "), so the login cannot be shown to be read-only")});
        }
      }
    }
    std::vector<std::string> named;
    for (const std::vector<std::string>* roles : {&held, &std::as_const(all.roles)}) {
      for (const std::string& role : *roles) {
        const std::string name = UnquoteMyName(role);
        if (std::find(named.begin(), named.end(), name) != named.end()) continue;
        named.push_back(name);
        report.Add(MyRoleFinding(role));
      }
    }
    return all.grants;
  }

  // MariaDB names a table by its alias in the plan; the statement as the server rewrote it
  // (the note of EXPLAIN EXTENDED) names both. Never fails: on any error nothing changes.
  static void ResolveAliases(DriverConnection& conn, const Context& ctx, std::string_view statement,
                             std::vector<MyScan>& scans) {
    std::string rewritten;
    try {
      AllRows(conn, ctx, ks::StrCat("EXPLAIN EXTENDED ", statement));
      for (const auto& row : AllRows(conn, ctx, "SHOW WARNINGS")) {
        if (row.size() >= 3 && Int(row[1]) == 1003) rewritten = Text(row[2]);
      }
    } catch (const std::exception&) {
      // Best effort: the plan's own names are kept.
      return;
    }
    const auto aliases = MariaDbTableAliases(rewritten);
    for (MyScan& scan : scans) {
      const auto it = aliases.find(absl::AsciiStrToLower(scan.table));
      if (it == aliases.end()) continue;
      scan.schema = it->second.first;
      scan.table = it->second.second;
    }
  }

  // Every new connection: which server it is, then read-only with the query time-out.
  void Prepare(DriverConnection& conn, const Context& ctx) {
    const auto version = CollectStrings(conn, ctx, "SELECT VERSION()");
    const bool maria = !version.empty() && IsMariaDb(version[0]);
    mariadb_.store(maria);
    const absl::Duration limit = base_.config().limits.query_timeout;
    conn.Exec(ctx, maria ? absl::StrFormat("SET SESSION tx_read_only = 1, max_statement_time = %s",
                                           MariaSeconds(limit))
                         : absl::StrFormat("SET SESSION transaction_read_only = 1, "
                                           "max_execution_time = %d, "
                                           "information_schema_stats_expiry = 0",
                                           absl::ToInt64Milliseconds(limit)));
  }

  // Runs `work` in a read-only session limited to `limit`. When `ctx` ends while it runs, the
  // session's statement is killed from another connection; failures come back classified.
  template <class Work>
  auto Run(const Context& ctx, absl::Duration limit, Work work)
      -> decltype(work(std::declval<DriverConnection&>())) {
    std::optional<Session> session;
    try {
      session.emplace(base_.pool(), ctx, limit, mariadb_, base_.config().limits.query_timeout);
    } catch (...) {  // rethrown classified
      std::rethrow_exception(Classify(ctx, std::current_exception(), MySqlMarkers()));
    }
    try {
      KillOnEnd watch(ctx, [this, id = session->id()] { KillQuery(id); });
      auto result = work(**session);
      // Some statements (BENCHMARK, SLEEP) end without an error when killed or stopped by the
      // server's limit, which ends no earlier than the caller's; their results are incomplete.
      if (watch.fired() || ctx.Done()) {
        throw Timeout("the statement was stopped before it finished");
      }
      return result;
    } catch (...) {  // rethrown classified
      std::rethrow_exception(Classify(ctx, std::current_exception(), MySqlMarkers()));
    }
  }

  // Stops the statement running on connection `id`; the outcome is not reported.
  void KillQuery(int64_t id) {
    if (id == 0) return;
    try {
      const Context ctx = Context().WithTimeout(kKillLimit);
      Pool::Lease conn = base_.pool().Take(ctx);
      conn->Exec(ctx, absl::StrFormat("KILL QUERY %d", id));
    } catch (...) {
      // Runs on the watcher's thread and must not throw; the server's own limit still applies.
    }
  }

  // Calls `kill` once, from a thread of its own, if `ctx` ends before this is destroyed.
  class KillOnEnd {
   public:
    template <class F>
    KillOnEnd(const Context& ctx, F kill)
        : thread_([ctx, kill = std::move(kill), this](std::stop_token stop) {
            std::mutex mu;
            std::unique_lock lock(mu);
            std::stop_callback on_cancel(ctx.stop_token(), [this] { woken_.notify_all(); });
            while (!stop.stop_requested() && !ctx.Done()) {
              const absl::Duration wait = std::min(ctx.Remaining(), absl::Milliseconds(200));
              woken_.wait_for(lock, stop,
                              absl::ToChronoMilliseconds(wait) + std::chrono::milliseconds(1),
                              [] { return false; });
            }
            if (!stop.stop_requested()) {
              fired_ = true;
              kill();
            }
          }) {}
    // Whether the kill was sent; stops watching first, so the answer is final.
    bool fired() {
      thread_.request_stop();
      thread_.join();
      return fired_;
    }

   private:
    std::atomic<bool> fired_ = false;
    std::condition_variable_any woken_;
    std::jthread thread_;  // last: stopped and joined before woken_ goes
  };

  Base base_;
  std::atomic<bool> mariadb_ = false;
};

}  // namespace

MyOptions MySqlOptions(const Config& given) {
  Config cfg = given;
  cfg.limits = given.limits.WithDefaults();
  MyOptions out;
  out.host = cfg.host;
  out.port = cfg.port;
  out.user = cfg.user;
  out.password = cfg.password;
  out.database = cfg.database;
  out.connect_timeout = cfg.limits.connect_timeout;
  out.read_timeout = std::max(cfg.limits.query_timeout, absl::Seconds(10)) + absl::Seconds(30);
  out.write_timeout = absl::Seconds(30);
  out.attributes = {{"program_name", brand::Current().file_prefix}};
  std::map<std::string, std::string> variables;
  for (const auto& [key, value] : cfg.params) {
    if (key == "tls") {
      out.tls = TlsMode(value);
    } else if (key == "charset") {
      out.charset = value;
    } else if (IsVariableName(key)) {
      variables[key] = SqlValue(value);
    } else {
      Errorf<InvalidArgument>("mysql connection parameters: %s is not a setting name", Quote(key));
    }
  }
  const std::string lock_wait = absl::StrCat(absl::ToInt64Seconds(kLockWait));
  variables["lock_wait_timeout"] = lock_wait;
  variables["innodb_lock_wait_timeout"] = lock_wait;
  for (const auto& [key, value] : variables) {
    out.init.push_back(absl::StrFormat("SET SESSION %s = %s", key, value));
  }
  // Last, so that no parameter can change what literals mean.
  out.init.push_back(absl::StrFormat("SET SESSION sql_mode = '%s'", kSqlMode));
  return out;
}

bool IsMariaDb(std::string_view version) {
  return absl::StrContains(absl::AsciiStrToLower(ks::ToAbsl(version)), "mariadb");
}

std::string MariaSeconds(absl::Duration d) {
  std::string out = absl::StrFormat("%.9f", absl::ToDoubleSeconds(d));
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string SessionLimits(bool mariadb, absl::Duration limit) {
  const int64_t lock = std::clamp<int64_t>(absl::ToInt64Seconds(limit), 1, 5);
  const std::string statement =
      mariadb ? absl::StrCat("max_statement_time = ", MariaSeconds(limit))
              : absl::StrFormat("max_execution_time = %d", absl::ToInt64Milliseconds(limit));
  return absl::StrFormat("SET SESSION %s, lock_wait_timeout = %d, innodb_lock_wait_timeout = %d",
                         statement, lock, lock);
}

const ErrorMarkers& MySqlMarkers() {
  static const ErrorMarkers kMarkers = {
      .timeout = {"Error 3024 ", "Error 1969 "},
      .read_only = {"Error 1792", "READ ONLY transaction", "--read-only option",
                    "--super-read-only option"},
      .permission = {"Error 1142", "Error 1143", "Error 1044", "Error 1227", "Error 1370",
                     "denied"},
  };
  return kMarkers;
}

std::unique_ptr<Connector> OpenMySql(const Config& cfg) {
  Config filled = cfg;
  filled.limits = cfg.limits.WithDefaults();
  return OpenMySqlOver(std::make_unique<MyDriver>(MySqlOptions(filled)), filled);
}

std::unique_ptr<Connector> OpenMySqlOver(std::unique_ptr<Driver> driver, const Config& cfg) {
  Config filled = cfg;
  filled.limits = cfg.limits.WithDefaults();
  return std::make_unique<MySql>(std::move(driver), filled);
}

}  // namespace ks::live::connectors
