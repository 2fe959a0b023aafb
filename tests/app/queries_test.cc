/*
 * Follows a query from the choice of a source to the stored answer: SourceFor decides whether a
 * user may use the source, RunQuery runs the SQL and masks personal columns, RunSql adds the role
 * check and the stored conversation, and QueryError turns exceptions into coded errors. The
 * fixture's tests share one App and its database. SetUp restores what the fake source returns
 * before each test, but not the database, so a test that alters a table has to put it back.
 */
#include "app/queries.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/masking.h"
#include "fake_plugin.h"
#include "store/sources.h"
#include "store/store.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

using ::ks::testing::CodeOf;

using nlohmann::json;
using testing::World;

// Up to this value a double holds every whole number exactly; 2^53 + 1 would be rounded to 2^53 by
// a JSON reader that uses doubles.
constexpr int64_t kTwoTo53 = 9007199254740992;

plugin::Column ColumnOf(std::string name, std::string kind, bool personal = false) {
  plugin::Column column;
  column.name = std::move(name);
  column.kind = std::move(kind);
  column.personal = personal;
  return column;
}

// One application shared by the tests of this file, with a source "People" of the fake kind.
class QueriesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::RegisterFake();
    dir_ = new ::ks::testing::TempDir();
    cfg_ =
        new settings::Settings(settings::Parse({{"KS_DATA_DIR", (dir_->path() / "data").string()},
                                                {"KS_QUESTIONS_PER_HOUR_USER", "1000"}}));
    app_ = App::Open({.settings = cfg_}).release();
    admin_ = *app_->first_admin().user;
    user_ = MakeUser("pat", "user");
    power_ = MakeUser("pia", "power_user");
  }
  static void TearDownTestSuite() {
    // The App goes first: it was given the address of cfg_ and keeps its data under dir_.
    delete app_;
    delete cfg_;
    delete dir_;
  }

  static store::User MakeUser(std::string name, std::string role) {
    store::User user;
    // The row is written straight to the table, and 'x' only fills the password column. The id is
    // read in the same Write as the insert, so no other insert can come between. The strings are
    // moved into the result only afterwards, because the lambda refers to them.
    user.id = app_->store().Write([&](store::Conn& conn) {
      conn.Run(
          "INSERT INTO users (username, display_name, role, password_hash, created_at) "
          "VALUES (?, ?, ?, 'x', ?)",
          name, name, role, app_->store().Now());
      return conn.LastInsertId();
    });
    user.username = std::move(name);
    user.role = std::move(role);
    return user;
  }

  void SetUp() override {
    std::lock_guard lock(World().mu);
    World().query_error = nullptr;
    World().introspect_fails = false;
    plugin::Table people;
    people.name = "people";
    // No column is marked personal in the catalogue; the mark on email comes from the dictionary
    // row that NewSource writes.
    people.columns = {ColumnOf("email", "text"), ColumnOf("name", "text"), ColumnOf("n", "number")};
    World().catalog.tables = {people};
    World().result.columns = {
        {"email", "VARCHAR", "text"}, {"name", "VARCHAR", "text"}, {"n", "BIGINT", "number"}};
    // The figures lie at 2^53 and one step beyond it in each direction, and the last row has no
    // email, so these rows serve the masking tests and the number tests alike.
    World().result.rows = {{"alice@example.com", "Alice", kTwoTo53},
                           {"bob@example.com", "Bob", kTwoTo53 + 1},
                           {json(), "Nobody", -(kTwoTo53 + 1)}};
  }

  static int64_t NewSource(std::string name, std::string min_role, bool enabled) {
    store::SourceSave form;
    form.name = std::move(name);
    form.plugin = "fake";
    form.enabled = enabled;
    form.visibility.min_role = std::move(min_role);
    // The id 0 makes Save create a source; the id it returns is needed for the dictionary row.
    const int64_t id = app_->sources().Save(Context(), 0, form).id;
    app_->store().Write([&](store::Conn& conn) {
      conn.Run(
          "INSERT INTO dictionary (source_id, table_ref, column_name, personal, updated_at) "
          "VALUES (?, 'people', 'email', 1, ?)",
          id, app_->store().Now());
    });
    return id;
  }

  static int64_t PeopleSource() {
    // Created by the first test that needs it and then reused, so the source and its dictionary
    // row are written once. It cannot be an ordinary static member initialiser, because app_ must
    // be open first.
    static const int64_t id = NewSource("People", "user", true);
    return id;
  }

  // The fake source returns the same rows for any text, so the SQL given here affects only the
  // checks and the masking around the query.
  Ran Run(const store::User& user, const std::string& sql = "SELECT email, name, n FROM people",
          const std::string& session = "session-1") {
    OpenedSource opened = SourceFor(*app_, Context(), &user, PeopleSource());
    return RunQuery(*app_, Context(), &user, session, opened, sql, 0);
  }

  static ::ks::testing::TempDir* dir_;
  static settings::Settings* cfg_;
  static App* app_;
  static store::User admin_, user_, power_;
};

::ks::testing::TempDir* QueriesTest::dir_ = nullptr;
settings::Settings* QueriesTest::cfg_ = nullptr;
App* QueriesTest::app_ = nullptr;
store::User QueriesTest::admin_, QueriesTest::user_, QueriesTest::power_;

TEST_F(QueriesTest, PersonalColumnsAreMaskedForEveryoneButAdministrators) {
  Ran plain = Run(user_);
  // Selected bare, a personal column is partly shown; under another name it is hidden.
  EXPECT_EQ(plain.rows[0][0], "a••••••••m");
  // The fake result still calls this column email; only the SQL differs from the run above, and
  // that is enough to turn the partial mask into the full one.
  EXPECT_EQ(Run(user_, "SELECT email AS contact, name, n FROM people").rows[0][0],
            std::string(kMaskText));
  EXPECT_TRUE(plain.rows[2][0].is_null());  // a null stays null
  EXPECT_EQ(plain.rows[0][1], "Alice");
  EXPECT_TRUE(plain.columns[0].masked);
  EXPECT_FALSE(plain.columns[1].masked);
  EXPECT_EQ(plain.raw.rows[0][0], "alice@example.com");  // the source's own result is untouched

  Ran admin = Run(admin_);
  EXPECT_EQ(admin.rows[0][0], "alice@example.com");
  EXPECT_FALSE(admin.columns[0].masked);
}

// The readings that show rows by a personal column: the top row by a figure, grouped by the
// name, and the rows listed by their names. Whoever may not see the column sees it masked.
TEST_F(QueriesTest, PersonalNamesOfRankingsAndListsAreMasked) {
  // The address is selected through grouping and a nested query here, and through DISTINCT in the
  // list below. As the fake source does not execute either, what is tested is that email is
  // recognised in such SQL.
  const std::string ranking =
      "SELECT email AS \"email\", MAX(n) AS \"largest_n\"\nFROM people\nWHERE email IS NOT NULL\n"
      "GROUP BY email\nHAVING MAX(n) = (SELECT MAX(best) FROM (SELECT MAX(n) AS best\nFROM people\n"
      "GROUP BY email) top_ties_groups)\nORDER BY \"largest_n\" DESC, \"email\"\nLIMIT 10";
  const std::string list = "SELECT DISTINCT email AS \"email\"\nFROM people\nORDER BY \"email\"";
  for (const std::string& sql : {ranking, list}) {
    SCOPED_TRACE(sql);
    const Ran plain = Run(user_, sql);
    EXPECT_TRUE(plain.columns[0].masked);
    // Only a difference is required, so this test does not fix which of the two masks is used.
    EXPECT_NE(plain.rows[0][0], "alice@example.com");
    EXPECT_FALSE(Run(admin_, sql).columns[0].masked);
  }
}

TEST_F(QueriesTest, WholeNumbersBeyondTwoTo53TravelAsText) {
  Ran ran = Run(admin_);
  // The limit is inclusive: 2^53 itself stays a number, and one more in either direction becomes
  // text.
  EXPECT_EQ(ran.rows[0][2], json(kTwoTo53));
  EXPECT_EQ(ran.rows[1][2], json("9007199254740993"));
  EXPECT_EQ(ran.rows[2][2], json("-9007199254740993"));
}

TEST_F(QueriesTest, MaskingFailsClosedWhenPersonalColumnsCannotBeKnown) {
  Run(user_);  // opened and cached while the dictionary could still be read
  // Renaming the table makes the lookup of personal columns fail while the source is still open
  // from the run above.
  app_->store().Write(
      [](store::Conn& conn) { conn.Exec("ALTER TABLE dictionary RENAME TO dictionary_away"); });
  Ran ran = Run(user_);
  // Renamed back before the checks, since the tests that follow use the same database.
  app_->store().Write(
      [](store::Conn& conn) { conn.Exec("ALTER TABLE dictionary_away RENAME TO dictionary"); });
  EXPECT_EQ(ran.rows[0][0], std::string(kMaskText));
  EXPECT_EQ(ran.rows[0][1], std::string(kMaskText));  // every text column, personal or not
  // Figures stay readable; only text columns are hidden when the personal ones are unknown.
  EXPECT_EQ(ran.rows[0][2], json(kTwoTo53));

  {
    std::lock_guard lock(World().mu);
    // The dictionary can be read again, but now the catalogue cannot. Losing either one must hide
    // the text columns, here shown by name, which is not personal.
    World().introspect_fails = true;
  }
  EXPECT_EQ(Run(user_).rows[0][1], std::string(kMaskText));
}

TEST_F(QueriesTest, AliasesOfPersonalColumnsAreMasked) {
  {
    std::lock_guard lock(World().mu);
    // Renamed to agree with the alias in the SQL, as a real database would return it.
    World().result.columns[0].name = "contact";
  }
  EXPECT_EQ(Run(user_, "SELECT email AS contact, name, n FROM people").rows[0][0],
            std::string(kMaskText));
  {
    std::lock_guard lock(World().mu);
    World().result.columns[0].name = "user_email";  // looks personal even without the dictionary
  }
  // The catalogue has no column x, so nothing but the result's name is left to mark this one as
  // personal.
  EXPECT_EQ(Run(user_, "SELECT x AS user_email, name, n FROM people").rows[0][0],
            std::string(kMaskText));
}

TEST_F(QueriesTest, RowsLandInTheSessionsResultArea) {
  Ran ran = Run(user_, "SELECT email, name, n FROM people", "session-rows");
  ASSERT_FALSE(ran.result_id.empty());
  auto [stored, rows] = Result(*app_, Context(), "session-rows", ran.result_id, 0);
  EXPECT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.rows[0][0], "a••••••••m");  // kept already masked
  try {
    // Follow-up queries read only the rows kept for the session. The table people belongs to the
    // source, so naming it is refused at the gate.
    app_->results().Query(Context(), "session-rows", ran.result_id, "SELECT * FROM people", 0);
    ADD_FAILURE() << "a further query read another table";
  } catch (const plugin::Refused& refused) {
    EXPECT_EQ(refused.stage(), "gate");
  }
  // An id that no run has returned gets a coded error and not an empty result.
  EXPECT_EQ(CodeOf([&] { Result(*app_, Context(), "session-rows", "r0000000000000000", 0); }),
            "KS3-2008");

  // Without a session key nothing is kept, so there is no result id, but the caller still receives
  // the rows.
  Ran unkept = Run(user_, "SELECT email, name, n FROM people", "");
  EXPECT_TRUE(unkept.result_id.empty());
  EXPECT_EQ(unkept.rows.size(), 3u);
}

// Beside the row cap, a few huge rows are refused before they are masked, copied and kept.
TEST_F(QueriesTest, ResultsPastTheByteCapAreRefused) {
  const std::string mebibyte(size_t{1} << 20, 'x');
  struct Case {
    const char* name;
    size_t rows;
    std::string cell;
    std::string want;
  };
  // Both limits are inclusive or nearly so: a cell of 1,048,576 bytes passes and one byte more is
  // refused. In the last case each cell is allowed, but 51 of them come to 53,477,376 bytes, above
  // the 52,428,800 of 50 MB.
  const std::vector<Case> cases = {
      {"a value of exactly 1 MB", 3, mebibyte, ::ks::testing::kNoError},
      {"a value over 1 MB", 1, mebibyte + "x",
       "KS3-2002 a value in the result is larger than 1 MB"},
      {"fifty-one values of 1 MB", 51, mebibyte, "KS3-2002 the result is larger than 50 MB"},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(World().mu);
      World().result.rows.assign(c.rows, {"a@example.com", c.cell, 1});
    }
    // Run as the administrator, so the limits are shown to hold even where nothing is masked.
    EXPECT_EQ(CodeOf([&] { Run(admin_); }), c.want) << c.name;
  }
}

TEST_F(QueriesTest, SourcesAUserMayNotSeeLookMissing) {
  const int64_t hidden = NewSource("Hidden", "admin", true);
  const int64_t off = NewSource("Off", "user", false);
  // A hidden source, an id that does not exist and a switched-off source all give the same code,
  // so the answer does not reveal which of them it was.
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &user_, hidden); }), "KS3-3001");
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &user_, 9999); }), "KS3-3001");
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &power_, off); }), "KS3-3001");
  // An administrator may know the source exists and is told that it is off by a code of its own.
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &admin_, off); }), "KS3-3006");
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &admin_, hidden); }), "no error");
}

TEST_F(QueriesTest, AnOpeningFailureIsToldOnlyToThoseWhoMaySeeTheSource) {
  const int64_t visible = NewSource("Broken", "user", true);
  const int64_t hidden = NewSource("Broken hidden", "admin", true);
  for (int64_t id : {visible, hidden}) {
    // Written to the store after the source was saved without a host. When the source is next
    // opened, FakePlugin::Validate throws for "bad", and its field and message become the detail
    // "host: no such host".
    store::SetSourceSettings(app_->store(), id, {{"host", "bad"}});  // the kind refuses to open it
  }
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &user_, visible); }),
            "KS3-3005 host: no such host");
  // Visibility is decided before the opening failure is told, so this user learns no more than for
  // an id that does not exist.
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &user_, hidden); }), "KS3-3001");
  EXPECT_EQ(CodeOf([&] { SourceFor(*app_, Context(), &admin_, hidden); }),
            "KS3-3005 host: no such host");
}

TEST_F(QueriesTest, DatabaseTextsAreRewrittenForNonAdministrators) {
  // The database quotes a cell in its message, so passing the text on would show a value that
  // masking hides in the rows.
  const std::string original =
      "ERROR: invalid input syntax for type integer: \"alice@example.com\" (SQLSTATE 22P02)";
  {
    std::lock_guard lock(World().mu);
    World().query_error = std::make_exception_ptr(std::runtime_error(original));
  }
  try {
    Run(user_);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    // Called inside the handler, because std::current_exception is null once no exception is being
    // handled.
    const Error coded = QueryError(std::current_exception());
    EXPECT_EQ(coded.id(), "KS3-2004");
    EXPECT_EQ(coded.detail(),
              "ERROR: a value in the data could not be used by this query (the value is not "
              "shown) (SQLSTATE 22P02)");
    try {
      // The cause travels with the coded error, so it must not carry the original text either.
      std::rethrow_exception(coded.cause());
    } catch (const std::exception& cause) {
      EXPECT_EQ(std::string(cause.what()).find("alice"), std::string::npos);
    }
  }
  try {
    Run(admin_);
    ADD_FAILURE();
  } catch (const std::exception&) {
    // The administrator gets the database's message word for word.
    EXPECT_EQ(QueryError(std::current_exception()).detail(), original);
  }
}

TEST(QueryErrors, MapTheContractsErrors) {
  struct Case {
    std::exception_ptr error;
    std::string want;
  };
  // Refusals are told apart by their stage: "cost" gives KS3-2002 and "guard" gives KS3-2001. An
  // error that already has a code passes through unchanged, and an exception of no known kind
  // becomes KS3-2004 with its own text. The text of a busy source, "slots held", is left out.
  const std::vector<Case> cases = {
      {std::make_exception_ptr(plugin::Refused("cost", "plan", "too many rows")),
       "KS3-2002 too many rows"},
      {std::make_exception_ptr(plugin::Refused("guard", "write", "writes data")),
       "KS3-2001 writes data"},
      {std::make_exception_ptr(plugin::NotTestedError()), "KS3-3004"},
      {std::make_exception_ptr(plugin::NotReadOnlyError()), "KS3-3003"},
      {std::make_exception_ptr(plugin::QueryTimeoutError()),
       "KS3-2003 the query ran past the time allowed and was stopped"},
      {std::make_exception_ptr(plugin::SourceBusyError("slots held")), "KS3-2005"},
      {std::make_exception_ptr(Fail("KS3-3006")), "KS3-3006"},
      {std::make_exception_ptr(std::runtime_error("socket closed")), "KS3-2004 socket closed"},
  };
  for (const Case& c : cases) {
    const Error coded = QueryError(c.error);
    EXPECT_EQ(std::string(coded.id()) + (coded.detail().empty() ? "" : " " + coded.detail()),
              c.want);
  }
  // The rule that refused the query is not part of the detail; it is kept in the error's extra
  // data.
  EXPECT_EQ(
      QueryError(std::make_exception_ptr(plugin::Refused("guard", "write", "x"))).extra()["rule"],
      "write");
}

TEST_F(QueriesTest, OwnSqlIsForPowerUsersAndStoresItsAnswer) {
  SqlRequest request{.user = &user_,
                     .session_key = "s",
                     .source_id = PeopleSource(),
                     .sql = "SELECT email, name, n FROM people"};
  EXPECT_EQ(CodeOf([&] { RunSql(*app_, Context(), request); }), "KS3-1003");

  // The same request is reused with only the user changed, so the role alone decides between
  // refusal and answer.
  request.user = &power_;
  SqlResult result = RunSql(*app_, Context(), request);
  EXPECT_GT(result.answer_id, 0);
  EXPECT_GT(result.conversation_id, 0);
  EXPECT_EQ(result.sql, "SELECT email, name, n FROM people");
  // Being allowed to write SQL does not lift the masking.
  EXPECT_EQ(result.rows[0][0], "a••••••••m");

  // Blanks alone count as no query at all.
  request.sql = "   ";
  EXPECT_EQ(CodeOf([&] { RunSql(*app_, Context(), request); }), "KS3-2006");
  // One character over the limit of 20,000.
  request.sql = std::string(20001, 'x');
  EXPECT_EQ(CodeOf([&] { RunSql(*app_, Context(), request); }),
            "KS3-5002 the query is longer than 20,000 characters");
}

TEST_F(QueriesTest, ARefusedOwnQueryStillStoresItsQuestionAndAnswer) {
  {
    std::lock_guard lock(World().mu);
    // The fake source throws this for any text that reaches it; SetUp clears it before the next
    // test.
    World().query_error = std::make_exception_ptr(plugin::Refused("guard", "write", "writes data"));
  }
  SqlRequest request{.user = &power_,
                     .session_key = "s",
                     .source_id = PeopleSource(),
                     .sql = "DELETE FROM people",
                     .conversation_id = 424242};
  try {
    RunSql(*app_, Context(), request);
    ADD_FAILURE();
  } catch (const Error& e) {
    // RunSql throws errors that are already coded, so QueryError is not needed here as it is after
    // RunQuery.
    EXPECT_EQ(e.id(), "KS3-2001");
    // The ids travel in the error's extra data, since a call that throws has no SqlResult to
    // return them in.
    const int64_t answer_id = e.extra()["answer_id"];
    EXPECT_NE(e.extra()["conversation_id"], 424242);  // not this user's: a new one
    // Read back from the table to show that the refusal was recorded with its status and code, and
    // not merely thrown.
    EXPECT_EQ(app_->store().Read([&](store::Conn& conn) {
      return *conn.QueryText("SELECT status || ' ' || error_code FROM answers WHERE id = ?",
                             answer_id);
    }),
              "refused KS3-2001");
  }
}

}  // namespace
}  // namespace ks::app
