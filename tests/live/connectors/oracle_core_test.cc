// The Oracle connector on a scripted driver: the statement check, the classification of ORA-
// errors, the session settings on every borrowing, the row cap, the number columns and the
// discarding of connections that timed out or broke.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "fake_driver.h"
#include "live/connectors/oracle.h"
#include "live/connectors/oracle_target.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeState;

// Turns a call into a text that can be compared. The marker for success cannot be mistaken for an
// exception whose message is empty.
std::string OraErrorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<passed>";
}

TEST(OracleStatementCheck, PassesReadingStatementsAndRefusesTheRest) {
  // Every refusal starts with this shared text, so the rows spell out only the reason in brackets.
  const std::string refused(kOracleRefusedText);
  // UPDATE and MERGE pass here because Query runs statements in a read-only transaction, where the
  // database refuses them itself. Blocks, CALL and WITH FUNCTION can reach PL/SQL with its own
  // transaction, and CREATE commits implicitly, so that transaction would not hold them.
  const struct {
    std::string statement;
    std::string want;  // "" passes
  } cases[] = {
      {"-- why\n/* what */ select * from t", ""},
      {"  (SELECT 1 FROM dual)", ""},
      {"WITH a AS (SELECT 1 x FROM dual) SELECT * FROM a", ""},
      {"update t set a = 1", ""},
      {"MERGE INTO t USING s ON (1=1)", ""},
      {"BEGIN NULL; END;", refused + " (it starts with BEGIN)"},
      {"declare x number; begin null; end;", refused + " (it starts with DECLARE)"},
      {"CREATE TABLE t (a NUMBER)", refused + " (it starts with CREATE)"},
      {"call p()", refused + " (it starts with CALL)"},
      {"LOCK TABLE t IN EXCLUSIVE MODE", refused + " (it starts with LOCK)"},
      {"with function f return number is begin return 1; end; select f from dual",
       refused + " (WITH FUNCTION declares PL/SQL, which can write in an autonomous transaction)"},
      {"WITH PROCEDURE p", refused +
                               " (WITH PROCEDURE declares PL/SQL, which can write in an autonomous "
                               "transaction)"},
      {"", refused + " (no statement found)"},
      {" -- only a note\n\t/* and another */ ", refused + " (no statement found)"},
      {"/* unclosed SELECT 1 FROM dual", refused + " (no statement found)"},
      {"#! SELECT", refused + " (it starts with #)"},
  };
  for (const auto& c : cases) {
    const std::string got = OraErrorText([&] { OracleStatementCheck(c.statement); });
    // An empty expectation stands for a pass and is swapped for the marker of OraErrorText. A
    // comment that never closes takes the rest of the text with it, so the SELECT inside does not
    // count.
    EXPECT_EQ(got, c.want.empty() ? "<passed>" : c.want) << c.statement;
  }
  // The two leading words come back in upper case, and a character that cannot belong to a word
  // counts as one by itself. So "(select" splits in two, while $, # and _ stay within a name and
  // the dot ends it.
  EXPECT_EQ(OracleLeadingWords("(select"), std::make_pair(std::string("("), std::string("SELECT")));
  EXPECT_EQ(OracleLeadingWords("a$b#1_c.d"),
            std::make_pair(std::string("A$B#1_C"), std::string(".")));
}

std::exception_ptr OraFailure(std::string text) {
  // FailedPrecondition is none of the kinds tested below, so a classification can come only from
  // the ORA number in the text.
  return std::make_exception_ptr(FailedPrecondition(std::move(text)));
}

TEST(ClassifyOracle, MapsOracleNumbersOnTheSharedErrors) {
  const Context ctx;
  const std::exception_ptr limit = ClassifyOracle(ctx, OraFailure("ORA-56735: elapsed time limit"));
  // A limit set in the database counts as a timeout, but the message says whose limit it was and
  // keeps the original error in brackets.
  EXPECT_EQ(OraErrorText([&] { std::rethrow_exception(limit); }),
            std::string(kTimeoutText) +
                " (stopped by the database's own resource limit for this login: ORA-56735: "
                "elapsed time limit)");
  // Neighbouring numbers can differ in kind: 02393 is a timeout and 02391 a session limit.
  // ORA-00942 counts as a matter of permission because Oracle gives the same error for a missing
  // table and for one the login may not see.
  const struct {
    std::string text;
    std::function<bool(const std::exception&)> is;
  } cases[] = {
      {"ORA-02393: exceeded call limit on CPU usage", Is<TimeoutError>},
      {"ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit", Is<SessionLimitError>},
      {"ORA-01456: may not perform insert/delete/update operation", Is<ReadOnlyError>},
      {"ORA-16000: database open for read-only access", Is<ReadOnlyError>},
      {"ORA-01031: insufficient privileges", Is<PermissionError>},
      {"ORA-00942: table or view does not exist", Is<PermissionError>},
      {"ORA-41900: missing READ privilege", Is<PermissionError>},
      {"ORA-00904: invalid identifier",
       [](const std::exception& e) {
         // A mistake in the statement must not pass for a timeout, a missing right or an outage,
         // each of which would suggest a different remedy.
         return !Is<TimeoutError>(e) && !Is<PermissionDenied>(e) && !Is<Unavailable>(e);
       }},
  };
  for (const auto& c : cases) {
    try {
      std::rethrow_exception(ClassifyOracle(ctx, OraFailure(c.text)));
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << c.text << " gave " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(OraErrorText([&] {
              std::rethrow_exception(ClassifyOracle(ctx, OraFailure("ORA-02391: limit")));
            }),
            std::string(kSessionLimitText) + " (ORA-02391: limit)");
  // No error stays no error, so a caller can pass on an outcome without testing it first.
  EXPECT_EQ(ClassifyOracle(ctx, nullptr), nullptr);
}

TEST(OracleBroken, TellsLostSessionsFromStatementFailures) {
  // A null pointer means the work succeeded, and such a session can be kept.
  EXPECT_FALSE(OracleBroken(nullptr));
  EXPECT_FALSE(OracleBroken(OraFailure("ORA-00942: table or view does not exist")));
  // These numbers mean that the call was cancelled, the connection was lost, or the session was
  // ended for idling or killed. None of them is about the statement's text.
  for (const char* lost :
       {"ORA-01013", "ORA-03113", "ORA-03114", "ORA-03135", "ORA-02396", "ORA-00028"}) {
    EXPECT_TRUE(OracleBroken(OraFailure(std::string(lost) + ": gone"))) << lost;
  }
  // These three are recognised by type, since their texts carry no ORA number.
  EXPECT_TRUE(OracleBroken(std::make_exception_ptr(Canceled("stopped"))));
  EXPECT_TRUE(OracleBroken(std::make_exception_ptr(Timeout("late"))));
  EXPECT_TRUE(OracleBroken(std::make_exception_ptr(DriverFailedError("died"))));
}

TEST(OracleNormaliseResult, NamesTypesAndMakesWholeNumbersIntegers) {
  Result result;
  result.columns = {{"id", "NUMBER"},      {"price", "NUMBER"}, {"amount", "NUMBER"},
                    {"name", "NVARCHAR2"}, {"at", "TIMESTAMP"}, {"empty", "CLOB"}};
  result.rows = {{std::string("42"), std::string("1.5"), std::string("3"), std::string("a"),
                  absl::UnixEpoch(), std::monostate{}},
                 {std::string("-7"), std::string("2"), std::monostate{}, std::string("b"),
                  absl::UnixEpoch(), std::monostate{}}};
  // The driver's own description of the columns, with precision and scale, matched to the result
  // by position. A declared scale of 2 is what keeps amount as text, even though its one value is
  // whole.
  const std::vector<DriverColumn> columns = {
      {"id", "NUMBER", 10, 0},       {"price", "NUMBER", 0, -127}, {"amount", "NUMBER", 8, 2},
      {"name", "NVARCHAR2", -1, -1}, {"at", "TIMESTAMP", -1, -1},  {"empty", "CLOB", -1, -1}};
  // One value for each column, which helps to settle the type name: text is reported as VARCHAR2
  // and a time as DATE. The null under CLOB tells nothing, so that column keeps the driver's name.
  const std::vector<DriverValue> firsts = {std::string("42"), std::string("1.5"), std::string("3"),
                                           std::string("a"),  absl::UnixEpoch(),  std::monostate{}};
  OracleNormaliseResult(result, columns, firsts);
  std::vector<std::string> types;
  for (const auto& c : result.columns) types.push_back(c.db_type);
  EXPECT_EQ(types, (std::vector<std::string>{"NUMBER(10)", "NUMBER", "NUMBER(8,2)", "VARCHAR2",
                                             "DATE", "CLOB"}));
  // Both values of id are whole, so the column turns into integers. The choice is made for a
  // column as a whole, which keeps one type down its rows.
  EXPECT_EQ(result.rows[0][0], Value(int64_t{42}));
  EXPECT_EQ(result.rows[1][0], Value(int64_t{-7}));
  EXPECT_EQ(result.rows[0][1], Value(std::string("1.5")));  // one fraction keeps the column text
  EXPECT_EQ(result.rows[1][1], Value(std::string("2")));
  EXPECT_EQ(result.rows[0][2], Value(std::string("3")));  // a declared scale: never made whole

  Result beyond;
  beyond.columns = {{"n", "NUMBER"}};
  // The first value has 20 digits and exceeds the largest int64_t, about 9.2 * 10^18. It has to
  // stay text, as a conversion would lose digits or overflow.
  beyond.rows = {{std::string("99999999999999999999")}, {std::string("1e3")}};
  OracleNormaliseResult(beyond, {{"n", "NUMBER", 38, 0}}, {std::string("1")});
  EXPECT_EQ(beyond.rows[0][0], Value(std::string("99999999999999999999")));

  Result mismatched;
  mismatched.columns = {{"a", "X"}};
  // One result column but no descriptions: with nothing to match by position, the result is left
  // as it is.
  OracleNormaliseResult(mismatched, {}, {});
  EXPECT_EQ(mismatched.columns[0].db_type, "X");
  EXPECT_EQ(OracleScanTypeName(Bytes{"\x01"}), "RAW");
  EXPECT_EQ(OracleScanTypeName(1.5), "BINARY_DOUBLE");
  EXPECT_EQ(OracleScanTypeName(int64_t{1}), "NUMBER");
}

class OracleConnector : public ::testing::Test {
 protected:
  // Limits come in per test, as the row cap and the timeout are what these tests vary.
  std::unique_ptr<Connector> Open(Limits limits = {}) {
    Config cfg;
    cfg.engine = "oracle";
    cfg.host = "db1";
    cfg.database = "ORCLPDB";
    cfg.limits = limits;
    return OpenOracleOver(std::make_unique<FakeDriver>(state_), cfg);
  }
  std::vector<std::string> Statements() {
    std::lock_guard<std::mutex> lock(state_->mu);
    return state_->statements;
  }
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
};

TEST_F(OracleConnector, QueryCapsRowsInAReadOnlyTransactionAfterTheSessionSettings) {
  CannedResult rows{.columns = {{"n", "NUMBER", 10, 0}}};
  // One row more than the cap of 5000, which is just enough to show that the result was cut.
  for (int i = 0; i < 5001; ++i) rows.rows.push_back({std::to_string(i)});
  state_->results["FROM orders"] = rows;
  auto ora = Open({.max_rows = 5000});
  const Result r = ora->Query(Context(), "SELECT n FROM orders", false);
  // The statement asks for 5001 rows. If the extra one arrives, it is dropped and truncated is
  // set; without it a result of exactly 5000 rows would look the same as a cut one.
  EXPECT_EQ(r.sql, "SELECT n FROM orders\nFETCH FIRST 5001 ROWS ONLY");
  EXPECT_EQ(r.rows.size(), 5000u);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.columns[0].db_type, "NUMBER(10)");
  // The last row kept is number 4999, counted from 0, so the surplus row is the one that went.
  EXPECT_EQ(r.rows[4999][0], Value(int64_t{4999}));
  // The settings come before the transaction, and the rollback ends it even after a successful
  // read, so the connection goes back with no transaction open.
  EXPECT_EQ(Statements(),
            (std::vector<std::string>{std::string(kOracleSessionSettings),
                                      "SET TRANSACTION READ ONLY", r.sql, "ROLLBACK"}));
  EXPECT_EQ(ora->Query(Context(), "SELECT n FROM orders FETCH FIRST 3 ROWS ONLY", true).sql,
            "SELECT n FROM orders FETCH FIRST 3 ROWS ONLY");
  // The settings are sent on every borrowing, also on a reused connection.
  EXPECT_EQ(Statements()[4], kOracleSessionSettings);
  EXPECT_EQ(state_->connects, 1);
}

TEST_F(OracleConnector, SessionSettingsText) {
  // The full text is pinned because reading results depends on it: the decimal point is fixed as a
  // dot whatever the territory, dates have one form, and sorting and comparing are binary.
  EXPECT_EQ(kOracleSessionSettings,
            "ALTER SESSION SET NLS_LANGUAGE = AMERICAN NLS_TERRITORY = AMERICA\n"
            "\tNLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS' NLS_TIMESTAMP_FORMAT = "
            "'YYYY-MM-DD HH24:MI:SS.FF'\n"
            "\tNLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM' "
            "NLS_NUMERIC_CHARACTERS = '.,'\n"
            "\tNLS_SORT = BINARY NLS_COMP = BINARY");
  state_->failures["ALTER SESSION"] = "ORA-12705: invalid NLS parameter";
  auto ora = Open();
  // The prefix tells a failure of the setup apart from one of the user's statement, which this
  // error would otherwise seem to blame.
  EXPECT_EQ(OraErrorText([&] { ora->Query(Context(), "SELECT 1 FROM dual", false); }),
            "setting the session's language and formats: ORA-12705: invalid NLS parameter");
  EXPECT_EQ(Statements().size(), 1u);  // the work never ran
}

TEST_F(OracleConnector, RefusalsAndDatabaseFailuresRollBackAndKeepTheConnector) {
  auto ora = Open();
  EXPECT_TRUE(Is<OracleRefusedError>([&]() -> OracleRefusedError {
    try {
      ora->Query(Context(), "BEGIN NULL; END;", false);
    } catch (const OracleRefusedError& e) {
      return e;
    }
    return OracleRefusedError("not refused");
  }()));
  EXPECT_TRUE(Statements().empty());  // refused before anything was sent

  // Plays the database's answer to a write in a read-only transaction. The statement check lets
  // UPDATE through, so this is where it is stopped.
  state_->failures["UPDATE t"] = "ORA-01456: may not perform insert/delete/update operation";
  try {
    ora->Query(Context(), "UPDATE t SET a = 1", false);
    ADD_FAILURE() << "the update ran";
  } catch (const ReadOnlyError& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-01456"), std::string::npos);
  }
  // The rollback follows a failed statement too; otherwise the next user of the connection would
  // start inside the old transaction.
  EXPECT_EQ(Statements().back(), "ROLLBACK");
  // No result is scripted for this statement, so it gives zero rows. What counts is that the
  // connector still works after the refusal and the failure.
  EXPECT_EQ(ora->Query(Context(), "SELECT 1 FROM dual", false).rows.size(), 0u);
  EXPECT_EQ(state_->connects, 1);  // a statement failure keeps the session
}

TEST_F(OracleConnector, ATimeOutDiscardsTheConnection) {
  // A statement that contains this fragment hangs, so only the query timeout of 50 ms set below
  // can end the call.
  state_->stalls = {"FROM slow"};
  auto ora = Open({.query_timeout = absl::Milliseconds(50)});
  EXPECT_THROW(ora->Query(Context(), "SELECT * FROM slow", false), TimeoutError);
  ora->Query(Context(), "SELECT 1 FROM dual", false);
  // The second query needed a connection of its own and the first one was closed: after a timeout
  // the session's state is unknown, so it is not lent out again.
  EXPECT_EQ(state_->connects, 2);
  EXPECT_EQ(state_->closed, 1);
  // A query sends four statements: settings, transaction, the query and the rollback. The fourth
  // from the end is therefore the first one on the new connection, which has to receive the
  // settings as well.
  EXPECT_EQ(Statements()[Statements().size() - 4], kOracleSessionSettings);
}

TEST_F(OracleConnector, SampleQuotesNamesAndReadsInAReadOnlyTransaction) {
  // The null between the two values must not show up in the sample, although the statement already
  // filters nulls out.
  state_->results["TO_CHAR"] = {.columns = {{"v", "VARCHAR2"}},
                                .rows = {{std::string("2024-01-02 03:04:05")},
                                         {std::monostate{}},
                                         {std::string("2024-01-01 00:00:00")}}};
  auto ora = Open();
  // The table name contains a double quote, which has to be doubled within the quoted identifier,
  // as the text below shows.
  EXPECT_EQ(ora->Sample(Context(), "HR", "EMP\"S", "HIRED", 3),
            (std::vector<std::string>{"2024-01-02 03:04:05", "2024-01-01 00:00:00"}));
  // Index 2 follows the settings and the start of the transaction. The inner bound of 10000 rows
  // keeps the grouping cheap on a large table; the outer one is the number of values asked for.
  EXPECT_EQ(Statements()[2],
            "SELECT v FROM (SELECT TO_CHAR(\"HIRED\") AS v FROM \"HR\".\"EMP\"\"S\" WHERE "
            "\"HIRED\" IS NOT NULL FETCH FIRST 10000 ROWS ONLY)\n\t\tGROUP BY v ORDER BY COUNT(*) "
            "DESC, v FETCH FIRST 3 ROWS ONLY");
  EXPECT_EQ(Statements()[3], "ROLLBACK");
  EXPECT_EQ(ora->engine(), Engine(engine::kOracle));
}

TEST(OpenOracleOver, RefusesAnUnusableTargetAndTheBuildsOpenerHasNoDriver) {
  Config cfg;
  cfg.engine = "oracle";
  // Three parentheses are opened and only one is closed, so the descriptor cannot be read as a
  // target.
  cfg.database = "(DESCRIPTION=(ADDRESS=(HOST=h)";
  EXPECT_THROW(OpenOracleOver(std::make_unique<FakeDriver>(std::make_shared<FakeState>()), cfg),
               InvalidArgument);
  cfg.database = "ORCLPDB";
  cfg.host = "db1";
  // The target is made valid first, so the error can come only from the lack of a driver and not
  // from the check of the target.
  EXPECT_EQ(OraErrorText([&] { Open(cfg); }), kNoOracleDriver);
}

}  // namespace
}  // namespace ks::live::connectors
