// Masking modes worked out from the query text, and the masking of values.
#include "live/answerkit/masking.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <utility>

namespace ks::live::answerkit {
namespace {

constexpr MaskMode N = MaskMode::kNone;
constexpr MaskMode H = MaskMode::kHidden;
constexpr MaskMode P = MaskMode::kPartial;

const std::vector<CatalogTable> kCatalog = {
    {"sales", "customers", {"name", "email", "city"}},
    {"sales", "orders", {"id", "amount"}},
};
const std::set<std::string> kPersonal = {"sales.customers.email"};

std::vector<MaskMode> Modes(const std::string& sql, std::vector<std::string> columns) {
  return MaskModes(sql, "postgres", columns, kPersonal, &kCatalog, false);
}

TEST(MaskingTest, ModesFollowTheQueryText) {
  struct Case {
    std::string sql;
    std::vector<std::string> columns;
    std::vector<MaskMode> modes;
  } cases[] = {
      {"SELECT name, email FROM sales.customers", {"name", "email"}, {N, P}},
      {"SELECT c.name, c.email FROM sales.customers c", {"name", "email"}, {N, P}},
      {"SELECT email AS e FROM sales.customers", {"e"}, {H}},
      {"SELECT * FROM sales.customers", {"name", "email", "city"}, {N, H, N}},
      {"SELECT UPPER(email) AS contact FROM sales.customers", {"contact"}, {H}},
      {"SELECT email FROM a UNION SELECT email FROM b", {"email"}, {H}},
      {"SELECT c FROM sales.customers c", {"c"}, {H}},
      {"WITH x AS (SELECT email FROM sales.customers) SELECT email FROM x", {"email"}, {H}},
      {"SELECT email AS name FROM sales.customers", {"name"}, {H}},
      {"SELECT id, amount * 2 FROM sales.orders", {"id", "amount"}, {N, N}},
      {"SELECT COUNT(*) AS n FROM sales.orders", {"n"}, {N}},
      {"SELECT city, COUNT(*) FROM sales.customers GROUP BY city", {"city", "count"}, {N, N}},
      {"SELECT 'unterminated FROM x", {"name"}, {H}},
  };
  for (const Case& c : cases) EXPECT_EQ(Modes(c.sql, c.columns), c.modes) << c.sql;
}

// A figure worked out from a personal column through WITH queries and subqueries is shown when
// it is no person's value (a count, sum or average); a personal value passed through under any
// name stays hidden.
TEST(MaskingTest, WithQueriesShowFiguresThatAreNoPersonsValue) {
  struct Case {
    std::string sql;
    std::vector<std::string> columns;
    std::vector<MaskMode> modes;
  } cases[] = {
      {"WITH t AS (SELECT city, SUM(amount) AS total FROM sales.orders GROUP BY city) "
       "SELECT city, total FROM t",
       {"city", "total"},
       {N, N}},
      {"WITH t AS (SELECT city, COUNT(email) AS n FROM sales.customers GROUP BY city) "
       "SELECT city, n FROM t ORDER BY n DESC",
       {"city", "n"},
       {N, N}},
      {"WITH t AS (SELECT city, COUNT(DISTINCT email) AS n FROM sales.customers GROUP BY city), "
       "r AS (SELECT city, n, n * 100.0 / SUM(n) OVER () AS share FROM t) "
       "SELECT city AS place, n, share FROM r",
       {"place", "n", "share"},
       {N, N, N}},
      {"SELECT total FROM (SELECT SUM(amount) AS total FROM sales.orders) s", {"total"}, {N}},
      {"WITH t AS (SELECT CASE WHEN city IS NULL THEN 'Others' ELSE city END AS grp, "
       "CAST(SUM(amount) AS DOUBLE) AS total FROM sales.orders GROUP BY 1) SELECT grp, total FROM "
       "t",
       {"grp", "total"},
       {N, N}},
      // Personal values under another name, through one or two WITH queries.
      {"WITH x AS (SELECT email AS e FROM sales.customers) SELECT e FROM x", {"e"}, {H}},
      {"WITH x AS (SELECT email AS city FROM sales.customers) SELECT city AS place FROM x",
       {"place"},
       {H}},
      {"WITH x AS (SELECT MAX(email) AS m FROM sales.customers) SELECT m FROM x", {"m"}, {H}},
      {"WITH x AS (SELECT UPPER(email) AS u FROM sales.customers), y AS (SELECT u AS v FROM x) "
       "SELECT v FROM y",
       {"v"},
       {H}},
      // A windowed sum keeps one person's value per row; a positional rename is not traced.
      {"WITH x AS (SELECT SUM(LENGTH(email)) OVER (PARTITION BY name) AS s FROM sales.customers) "
       "SELECT s FROM x",
       {"s"},
       {H}},
      {"WITH x(total) AS (SELECT email FROM sales.customers) SELECT total FROM x", {"total"}, {H}},
      // A whole row, a subquery in the select list and a name defined twice.
      {"WITH x AS (SELECT * FROM sales.customers) SELECT to_json(x) AS j FROM x", {"j"}, {H}},
      {"WITH x AS (SELECT 1 AS k) SELECT (SELECT MAX(email) FROM sales.customers) AS k FROM x",
       {"k"},
       {H}},
      {"SELECT SUM(amount) AS t FROM sales.orders UNION ALL SELECT email AS t FROM sales.customers",
       {"t"},
       {H}},
      {"WITH a AS (SELECT SUM(amount) AS t FROM sales.orders), b AS (SELECT email AS t FROM "
       "sales.customers) SELECT t FROM a, b",
       {"t"},
       {H}},
  };
  for (const Case& c : cases) EXPECT_EQ(Modes(c.sql, c.columns), c.modes) << c.sql;
}

TEST(MaskingTest, NothingPersonalOrAllowedShowsEverything) {
  const std::vector<MaskMode> none = {N, N};
  EXPECT_EQ(MaskModes("SELECT email, x FROM t", "postgres", {"email", "x"}, {}, nullptr, false),
            none);
  EXPECT_EQ(
      MaskModes("SELECT email, x FROM t", "postgres", {"email", "x"}, kPersonal, &kCatalog, true),
      none);
}

TEST(MaskingTest, LooksPersonal) {
  const std::pair<const char*, bool> cases[] = {
      // Blanks and hyphens count as underscores; case is ignored.
      {"Email Address", true},
      {"EMAIL", true},
      {"mobile-no", true},
      {"contact-person", true},
      {"contact person", true},
      {"Date of Birth", true},
      {"DOB", true},
      {"adobe_id", true},  // a fragment counts inside a longer word
      {"Bank_Account_No", true},
      // camelCase is not split: only fragments without "_" are found inside it.
      {"customerEmail", true},
      {"homeAddress", true},
      {"contactName", false},
      {"panNumber", false},
      // "pan" only as a word of its own, words being runs of letters and digits of any script.
      {"PAN", true},
      {"pan card", true},
      {"pan no", true},
      {"pan_no", true},
      {"pan.no", true},
      {"pan–no", true},  // en dash
      {"pancake", false},
      {"span_id", false},
      {"pané", false},
      {"épan", false},
      {"pan2", false},
      {"Company", false},
      {"region", false},
      {"amount", false},
      {"", false},
  };
  for (auto [name, personal] : cases) EXPECT_EQ(LooksPersonal(name), personal) << name;
}

TEST(MaskingTest, LooksPersonalIgnoresTheProcessLocale) {
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  const bool email = LooksPersonal("EMAIL");  // Turkish rules would lower "I" to dotless ı
  icu::Locale::setDefault(before, status);
  EXPECT_TRUE(email);
}

TEST(MaskingTest, Values) {
  EXPECT_EQ(MaskValue("abcde"), "••••••");
  EXPECT_EQ(MaskValue("123456"), "1••••6");
  EXPECT_EQ(MaskValue(123456), "1••••6");
  EXPECT_EQ(MaskValue("abcdefghijklmnopqrst"), "a••••••••t");
  EXPECT_EQ(MaskValue("éàüöñç"), "é••••ç");  // characters, not bytes
  for (MaskMode mode : {N, H, P}) EXPECT_TRUE(Apply(mode, nullptr).is_null());
  EXPECT_EQ(Apply(H, 5), "••••••");
  EXPECT_EQ(Apply(N, 5), 5);
  EXPECT_EQ(Apply(static_cast<MaskMode>(7), "x"), "••••••");
}

TEST(MaskingTest, VisibleSamples) {
  const std::map<std::string, std::vector<std::string>> samples = {
      {"s.t.region", {"North"}}, {"s.t.email", {"a@b"}}, {"s.t.code", {"X"}}, {"bare", {"y"}}};
  const auto visible = VisibleSamples(samples, {"s.t.code"}, false);
  EXPECT_EQ(visible.size(), 2u);
  EXPECT_TRUE(visible.contains("s.t.region"));
  EXPECT_TRUE(visible.contains("bare"));
  EXPECT_EQ(VisibleSamples(samples, {"s.t.code"}, true).size(), 4u);
}

}  // namespace
}  // namespace ks::live::answerkit
