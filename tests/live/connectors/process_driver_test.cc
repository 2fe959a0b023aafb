// A driver in a child process: statements, rows and failures pass through unchanged; a child
// that crashes or outlives its call's time becomes a lost connection, never the server's end.
#include "live/connectors/process_driver.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "live/connectors/errors.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {
namespace {

ProcessDriver HostDriver() { return ProcessDriver({KS_FAKE_DRIVER_HOST}); }

TEST(ProcessDriver, PassesStatementsRowsAndFailuresThrough) {
  ProcessDriver driver = HostDriver();
  std::unique_ptr<DriverConnection> conn = driver.Connect(Context());
  conn->Exec(Context(), "ALTER SESSION SET x = 1");
  std::unique_ptr<DriverRows> rows = conn->Query(Context(), "SELECT * FROM t");
  ASSERT_EQ(rows->Columns().size(), 4u);
  EXPECT_EQ(rows->Columns()[0].db_type, "NUMBER");
  EXPECT_EQ(rows->Columns()[0].precision, 10);
  EXPECT_EQ(rows->Columns()[0].scale, 0);
  EXPECT_EQ(rows->Columns()[1].precision, -1);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0), DriverValue(std::string("42")));
  EXPECT_EQ(rows->Get(1), DriverValue(std::string("a\0b", 3)));
  EXPECT_EQ(rows->Get(2), DriverValue(absl::FromUnixSeconds(86400)));
  EXPECT_EQ(std::get<Bytes>(rows->Get(3)).data, "\x01\x02");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0), DriverValue(std::monostate{}));
  EXPECT_EQ(rows->Get(1), DriverValue(1.5));
  EXPECT_EQ(rows->Get(2), DriverValue(true));
  EXPECT_EQ(rows->Get(3), DriverValue(int64_t{-7}));
  EXPECT_FALSE(rows->Next());
  try {
    conn->Query(Context(), "SELECT * FROM hidden");
    ADD_FAILURE() << "no failure";
  } catch (const FailedPrecondition& e) {
    EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
  }
  EXPECT_FALSE(conn->Broken());  // a statement's failure keeps the child serving
  EXPECT_TRUE(conn->Query(Context(), "SELECT 1 FROM dual")->Columns().empty());
}

TEST(ProcessDriver, ACrashedChildIsALostConnection) {
  ProcessDriver driver = HostDriver();
  std::unique_ptr<DriverConnection> conn = driver.Connect(Context());
  try {
    conn->Exec(Context(), "SELECT CRASH FROM dual");
    ADD_FAILURE() << "the crash went unnoticed";
  } catch (const DriverFailedError& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string(kDriverFailedText) + ": the driver process was ended by SIGSEGV");
  }
  EXPECT_TRUE(conn->Broken());
  EXPECT_THROW(conn->Exec(Context(), "SELECT 1 FROM dual"), DriverFailedError);
}

TEST(ProcessDriver, ACallPastItsTimeStopsTheChild) {
  ProcessDriver driver = HostDriver();
  std::unique_ptr<DriverConnection> conn = driver.Connect(Context());
  EXPECT_THROW(conn->Query(Context().WithTimeout(absl::Milliseconds(100)), "SELECT HANG FROM dual"),
               Timeout);
  EXPECT_TRUE(conn->Broken());
}

TEST(ProcessDriver, AProgramThatCannotStartIsRefusedClearly) {
  ProcessDriver driver({"/nonexistent/driver-host"});
  EXPECT_THROW(driver.Connect(Context()), IoError);
}

TEST(ProcessDriver, OracleQueriesGoOnAfterADriverChildDies) {
  Config cfg;
  cfg.engine = "oracle";
  cfg.host = "db1";
  cfg.database = "ORCLPDB";
  auto ora = OpenOracleOver(std::make_unique<ProcessDriver>(HostDriver()), cfg);
  EXPECT_THROW(ora->Query(Context(), "SELECT CRASH FROM dual", false), DriverFailedError);
  const Result r = ora->Query(Context(), "SELECT n FROM t", false);  // a fresh child
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.columns[0].db_type, "NUMBER(10)");
  EXPECT_EQ(r.rows[0][0], Value(int64_t{42}));
  EXPECT_EQ(r.columns[1].db_type, "VARCHAR2");
}

}  // namespace
}  // namespace ks::live::connectors
