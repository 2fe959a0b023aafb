// The shared records, the registry, the cost check and error classification.
#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <limits>

#include "base/errors.h"
#include "live/connectors/connector.h"
#include "live/connectors/cost.h"
#include "live/connectors/errors.h"

namespace ks::live::connectors {
namespace {

// Follows the shared rules in the order a query meets them: limits get their defaults, Open picks
// a connector by engine name, CheckPlan weighs an estimate against the limits, and Classify sorts
// a failure into a shared kind. No server is needed, as estimates and failures are built by hand.
// Refusals and failures are checked by their full text as well as their kind, so a change of
// wording in the connectors shows up here.
TEST(LimitsTest, WithDefaultsFillsOnlyZeros) {
  const Limits zero = Limits{}.WithDefaults();
  EXPECT_EQ(zero.connect_timeout, absl::Seconds(10));
  EXPECT_EQ(zero.query_timeout, absl::Seconds(30));
  EXPECT_EQ(zero.max_rows, 5000);
  EXPECT_EQ(zero.max_concurrent, 2);
  // Zero remains zero for this limit and means no cap on estimated rows, unlike the full scan
  // limit, which gets a default.
  EXPECT_EQ(zero.max_estimated_rows, 0);
  EXPECT_EQ(zero.full_scan_row_limit, 1'000'000);

  Limits set;
  // A negative value is a setting, not a gap: -1 switches the full scan check off, so filling it
  // with the default would switch the check back on.
  set.full_scan_row_limit = -1;
  set.max_rows = -3;
  set.max_estimated_rows = -7;
  set.query_timeout = absl::Seconds(2);
  const Limits kept = set.WithDefaults();
  EXPECT_EQ(kept.full_scan_row_limit, -1);
  EXPECT_EQ(kept.max_rows, -3);
  EXPECT_EQ(kept.max_estimated_rows, -7);
  EXPECT_EQ(kept.query_timeout, absl::Seconds(2));
}

TEST(PrivilegeReportTest, OnlyBlockFindingsMakeItWriteCapable) {
  PrivilegeReport report;
  report.Add({"warn", "CREATEDB", "", "x"});
  report.Add({"info", "x", "", "x"});
  EXPECT_EQ(report.verdict, "read_only");
  report.Add({"block", "INSERT", "", "x"});
  // A warning added after the blocking finding must not turn the verdict back to read_only.
  report.Add({"warn", "CREATE", "", "x"});
  EXPECT_EQ(report.verdict, "write_capable");
  EXPECT_EQ(report.findings.size(), 4u);
}

TEST(OpenTest, UnknownEngineIsRefusedByName) {
  Config cfg;
  cfg.engine = "mariadb";
  try {
    Open(cfg);
    FAIL() << "opened";
  } catch (const NotFound& e) {
    EXPECT_STREQ(e.what(), "no connector for engine \"mariadb\"");
  }
}

TEST(OpenTest, PostgresOpensWithoutContactAndDefaultsLimits) {
  Config cfg;
  cfg.engine = "postgres";
  cfg.host = "127.0.0.1";
  cfg.port = 1;  // nothing listens: opening must not connect
  cfg.user = "u";
  std::unique_ptr<Connector> c = Open(cfg);
  EXPECT_EQ(c->engine(), "postgres");
  // Nothing was set in cfg.limits, so these values show that Open fills in the defaults and that
  // config() returns the completed limits.
  const Limits l = c->config().limits;
  EXPECT_EQ(l.connect_timeout, absl::Seconds(10));
  EXPECT_EQ(l.query_timeout, absl::Seconds(30));
  EXPECT_EQ(l.max_rows, 5000);
  EXPECT_EQ(l.max_concurrent, 2);
  EXPECT_EQ(l.max_estimated_rows, 0);
  EXPECT_EQ(l.full_scan_row_limit, 1'000'000);
  // Closing must also work on a connector that has never connected.
  c->Close();
}

TEST(HumanCountTest, WritesCountsInWords) {
  // Below 10,000 the digits are written out. Thousands are cut, so 999,999 gives 999 thousand,
  // while millions are rounded to one decimal. The unit is chosen before rounding, which is why
  // 999,999,999 reads 1000.0 million and not 1.0 billion.
  const std::pair<int64_t, std::string> cases[] = {
      {-5, "-5"},
      {0, "0"},
      {9999, "9999"},
      {10'000, "10 thousand"},
      {12'345, "12 thousand"},
      {999'999, "999 thousand"},
      {1'000'000, "1.0 million"},
      {1'000'001, "1.0 million"},
      {1'100'000, "1.1 million"},
      {1'500'000, "1.5 million"},
      {999'999'999, "1000.0 million"},
      {2'000'000'000, "2.0 billion"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(HumanCount(n), want) << n;
}

// Builds an estimate from the tables read in full and the total rows read, the two figures that
// CheckPlan tests separately.
PlanEstimate Scans(std::vector<FullScan> scans, int64_t rows_read = 0) {
  PlanEstimate e;
  e.full_scans = std::move(scans);
  e.rows_read = rows_read;
  return e;
}

TEST(CheckPlanTest, RefusesLargeFullScansAndTooManyRows) {
  struct Case {
    std::string name;
    Limits limits;
    std::optional<PlanEstimate> estimate;
    std::string refusal;  // empty: passes
  };
  Limits off;
  off.full_scan_row_limit = -1;
  Limits capped;
  capped.max_estimated_rows = 50'000;
  Limits both = capped;
  both.full_scan_row_limit = 10;
  // Both limits are inclusive: 1,000,000 passes and 1,000,001 is refused, even with limits left
  // unset. With two large scans the first is named. The last case breaks both limits, 11 rows over
  // 10 and 60,000 over 50,000, and the scan message wins. Without an estimate there is nothing to
  // refuse.
  const Case cases[] = {
      {"no estimate", {}, std::nullopt, ""},
      {"exactly the limit", {}, Scans({{"s.t", 1'000'000}}), ""},
      {"one over the limit",
       {},
       Scans({{"s.t", 1'000'001}}),
       "this would read all of s.t (about 1.0 million rows); narrow the question — a date range, "
       "a customer, a product — so the database can use an index"},
      {"first of two large scans",
       {},
       Scans({{"s.a", 2'000'000}, {"s.b", 3'000'000}}),
       "this would read all of s.a (about 2.0 million rows); narrow the question — a date range, "
       "a customer, a product — so the database can use an index"},
      {"check switched off", off, Scans({{"s.t", 5'000'000'000}}), ""},
      {"no row limit", {}, Scans({}, std::numeric_limits<int64_t>::max()), ""},
      {"rows over the limit", capped, Scans({}, 60'000),
       "this is estimated to read about 60 thousand rows, more than the 50 thousand allowed on "
       "this connection; narrow the question"},
      {"rows at the limit", capped, Scans({}, 50'000), ""},
      {"full scan tested first", both, Scans({{"s.t", 11}}, 60'000),
       "this would read all of s.t (about 11 rows); narrow the question — a date range, a "
       "customer, a product — so the database can use an index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      CheckPlan(c.limits, c.estimate);
      // Reached only when CheckPlan lets the plan through, so a case that expected a refusal fails
      // here.
      EXPECT_EQ(c.refusal, "");
    } catch (const CostRefusal& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
}

// Stands in for an error from a driver, with a kind of its own that can be looked for after
// classification.
std::exception_ptr Failure(std::string text) {
  return std::make_exception_ptr(FailedPrecondition(std::move(text)));
}

// An exception_ptr can be read only by rethrowing it. The pointer must not be null, as
// std::rethrow_exception requires one that holds an exception.
std::string TextOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
}

// Is looks along the chain of causes, so a true answer can refer to a wrapped error and not just
// the outermost one.
template <class Kind>
bool IsKind(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return Is<Kind>(x);
  }
}

TEST(ClassifyTest, SortsFailuresIntoSharedErrorsKeepingTheText) {
  const ErrorMarkers markers = {.timeout = {"SQLSTATE 57014"},
                                .read_only = {"SQLSTATE 25006", "read-only transaction"},
                                .permission = {"SQLSTATE 42501", "permission denied"}};
  std::stop_source cancelled;
  cancelled.request_stop();
  const Context live;
  const Context expired = Context().WithDeadline(absl::Now() - absl::Seconds(1));
  const Context stopped(cancelled.get_token());
  enum Kind { kTimeout, kReadOnly, kPermission, kUnchanged };
  struct Case {
    std::string name;
    Context ctx;
    std::string text;
    Kind want;
  };
  const std::string cancel_text =
      "ERROR: canceling statement due to statement timeout (SQLSTATE 57014)";
  // Some cases differ in one thing only. The same cancel text is a time-out under a live context
  // but stays unchanged once the caller has cancelled, so the context outranks the marker. An
  // expired deadline makes a time-out of text that matches no marker. Text matching both the
  // read-only and permission markers counts as read-only.
  const Case cases[] = {
      {"deadline passed", expired, "ERROR: whatever (SQLSTATE 08006)", kTimeout},
      {"server time-out while the context lives", live, cancel_text, kTimeout},
      {"caller cancelled", stopped, cancel_text, kUnchanged},
      {"read-only by code", live, "ERROR: x (SQLSTATE 25006)", kReadOnly},
      {"read-only by words", live, "cannot execute UPDATE in a read-only transaction", kReadOnly},
      {"permission", live, "ERROR: permission denied for table t (SQLSTATE 42501)", kPermission},
      {"read-only before permission", live, "permission denied in a read-only transaction",
       kReadOnly},
      {"other", live, "ERROR: syntax error (SQLSTATE 42601)", kUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::exception_ptr got = Classify(c.ctx, Failure(c.text), markers);
    switch (c.want) {
      case kTimeout:
        EXPECT_TRUE(IsKind<TimeoutError>(got));
        EXPECT_EQ(TextOf(got), std::string(kTimeoutText) + " (" + c.text + ")");
        break;
      case kReadOnly:
        EXPECT_TRUE(IsKind<ReadOnlyError>(got));
        EXPECT_EQ(TextOf(got), std::string(kReadOnlyText) + ": " + c.text);
        break;
      case kPermission:
        EXPECT_TRUE(IsKind<PermissionError>(got));
        EXPECT_EQ(TextOf(got), std::string(kPermissionText) + ": " + c.text);
        break;
      case kUnchanged:
        EXPECT_FALSE(IsKind<TimeoutError>(got));
        // Equal text also rules out the read-only and permission kinds, since those put their own
        // words in front.
        EXPECT_EQ(TextOf(got), c.text);
        break;
    }
    // The driver's failure stays reachable through the chain.
    EXPECT_TRUE(IsKind<FailedPrecondition>(got));
  }
  // No failure in, no failure out, so a caller may pass on a null pointer unchecked.
  EXPECT_EQ(Classify(live, nullptr, markers), nullptr);
}

TEST(ClassifyTest, NotQueryIsAReadOnlyError) {
  const NotQueryError e(NotQueryText());
  // Code that handles ReadOnlyError thereby also covers a statement that returned no result set.
  EXPECT_TRUE(Is<ReadOnlyError>(e));
  EXPECT_EQ(std::string(e.what()),
            "the database refused a change because the session is read-only: the statement "
            "returned no result set, so it was not a query; everything it did has been rolled "
            "back");
}

}  // namespace
}  // namespace ks::live::connectors
