// The live catalogue, the connection test's words and the connection forms, without a server.
#include "plugins/live/catalog.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include "plugins/live/plugin.h"
#include "plugins/live/test_words.h"

namespace ks::plugins::live {
namespace {

// The catalogue the tests below share. They address its tables by position: 0 is a table with a
// mixed-case name, 1 a view whose row estimate is -1, and 2 a table in another schema. Reordering
// them breaks those tests.
connectors::Catalog Shop() {
  connectors::Catalog catalog;
  catalog.routines = {"fn"};
  catalog.fetched_at = absl::FromUnixSeconds(1'790'000'000);
  catalog.tables = {
      {"sales", "Orders", "table", "", 10, {{"id", "integer"}, {"email", "text"}}, {"id"}, {}},
      {"sales", "items", "view", "c", -1, {{"region", "character varying"}}, {}, {}},
      {"hr", "people", "table", "", 3, {{"full_name", "text"}}, {}, {}},
  };
  catalog.tables[0].foreign_keys = {{"fk", {"id"}, "sales", "items", {"region"}}};
  return catalog;
}

// Gives schema.name in catalogue order with the case kept, so a comparison also checks the order
// and the original spelling.
std::vector<std::string> Names(const connectors::Catalog& catalog) {
  std::vector<std::string> names;
  for (const auto& table : catalog.tables) names.push_back(table.schema + "." + table.name);
  return names;
}

TEST(LiveCatalogTest, ChosenTablesNarrowTheCatalogue) {
  plugin::Config config;
  // Newlines, semicolons and commas all separate names. Blank items, such as the one between the
  // two semicolons and the one after the last comma, are dropped, and the names are lowercased.
  config.settings["tables"] = "SALES.ORDERS\nitems; ;sales.people,";
  const std::vector<std::string> chosen = ChosenTables(config);
  EXPECT_EQ(chosen, (std::vector<std::string>{"sales.orders", "items", "sales.people"}));
  // "sales.orders" finds sales.Orders despite the case, and the bare "items" finds sales.items
  // without naming a schema.
  const connectors::Catalog kept = FilterCatalog(Shop(), chosen);
  // hr.people is not sales.people; its bare name was not chosen.
  EXPECT_EQ(Names(kept), (std::vector<std::string>{"sales.Orders", "sales.items"}));
  // Choosing tables narrows the tables but leaves the routines as they were.
  EXPECT_EQ(kept.routines, Shop().routines);
  // An empty choice keeps the whole catalogue; it does not mean that nothing was chosen.
  EXPECT_EQ(Names(FilterCatalog(Shop(), {})).size(), 3u);
}

TEST(LiveCatalogTest, KindsOfTypes) {
  // The arguments of a type can change its kind: "bit" is a bool but "bit(8)" is other, while
  // "nvarchar(max)" is still text. Case does not matter, and an empty type falls back to other.
  const std::pair<std::string, std::string> cases[] = {
      {"", "other"},
      {"character varying", "text"},
      {"enum('a','b')", "text"},
      {"double precision", "number"},
      {"timestamp with time zone", "date"},
      {"datetime2", "date"},
      {"uniqueidentifier", "other"},
      {"tinyint", "number"},
      {"interval", "number"},
      {"bit", "bool"},
      {"bit(8)", "other"},
      {"nvarchar(max)", "text"},
      {"NCLOB", "text"},
      {"jsonb", "other"},
      {"bytea", "other"},
  };
  for (const auto& [type, kind] : cases) EXPECT_EQ(KindOf(type), kind) << type;
}

TEST(LiveCatalogTest, ConvertMarksPersonalColumns) {
  // The map is keyed by schema.table.column and holds explicit decisions: true marks a column as
  // personal and false leaves it unmarked. Columns without an entry, such as email, are judged by
  // their name.
  const plugin::Catalog converted =
      ConvertCatalog(Shop(), {{"sales.items.region", true}, {"hr.people.full_name", false}});
  ASSERT_EQ(converted.tables.size(), 3u);
  EXPECT_EQ(converted.tables[0].columns[0].kind, "number");
  EXPECT_FALSE(converted.tables[0].columns[0].personal);
  EXPECT_TRUE(converted.tables[0].columns[1].personal);  // the name looks personal
  EXPECT_TRUE(converted.tables[1].columns[0].personal);  // marked
  EXPECT_FALSE(converted.tables[2].columns[0].personal);
  // The estimate of -1 comes through unchanged, so it stays distinct from a table with 0 rows.
  EXPECT_EQ(converted.tables[1].row_estimate, -1);
  // The split is at the last dot, so a dotted prefix stays whole. A name without a dot gets an
  // empty first part.
  EXPECT_EQ(SplitRef("a.b.c"), (std::pair<std::string, std::string>{"a.b", "c"}));
  EXPECT_EQ(SplitRef("orders"), (std::pair<std::string, std::string>{"", "orders"}));
}

TEST(LiveCatalogTest, StoredCatalogueReadsBackTheSame) {
  const connectors::Catalog before = Shop();
  // Through text, as the application stores the snapshot.
  const connectors::Catalog after =
      CatalogFromJson(nlohmann::json::parse(CatalogToJson(before).dump()));
  // Comparing the JSON of both sides covers what CatalogToJson writes; the check after it looks
  // into a list nested three levels down.
  EXPECT_EQ(CatalogToJson(after), CatalogToJson(before));
  EXPECT_EQ(after.tables[0].foreign_keys[0].ref_columns, (std::vector<std::string>{"region"}));
  // Stored data of the wrong shape, here a number in place of the list, raises an error instead of
  // reading as an empty catalogue.
  EXPECT_THROW(CatalogFromJson(nlohmann::json{{"tables", 3}}), InvalidArgument);
}

TEST(LiveTestWordsTest, PlainWords) {
  EXPECT_EQ(HumanInt(0), "0");
  EXPECT_EQ(HumanInt(999), "999");
  EXPECT_EQ(HumanInt(1234), "1,234");
  EXPECT_EQ(HumanInt(12345678), "12,345,678");
  // The known phrase inside the driver's message picks the sentence, whatever comes before it. The
  // first two sentences repeat that phrase in parentheses; the timeout does not.
  EXPECT_EQ(PlainNetError("dial tcp: connection refused"),
            "Nothing answered at that address and port (connection refused)");
  EXPECT_EQ(PlainNetError("lookup x: no such host"),
            "The server address was not found (no such host)");
  EXPECT_EQ(PlainNetError("dial tcp: i/o timeout"), "No answer within the time allowed");
  EXPECT_TRUE(LooksUnreachable("ORA-12514: TNS:listener does not know"));
  // A refused password proves that the server answered, so it does not count as unreachable.
  EXPECT_FALSE(LooksUnreachable("password authentication failed"));
  EXPECT_EQ(SignInAdvice("database \"x\" does not exist", *FindKind("postgres")),
            "The server was reached but the database name was not found: check the database "
            "name.");
  // The same error code gets listener advice only for Oracle; for PostgreSQL it falls back to the
  // general advice.
  EXPECT_TRUE(absl::StartsWith(SignInAdvice("ORA-12514", *FindKind("oracle")), "The listener"));
  EXPECT_TRUE(absl::StartsWith(SignInAdvice("ORA-12514", *FindKind("postgres")), "Check the user"));

  connectors::PrivilegeReport privileges;
  // Without any findings the text is still a usable phrase, not an empty string.
  EXPECT_EQ(Blocking(privileges), "write privileges");
  // Adds seven blocking findings. Even n has no object and prints as "INSERT"; odd n prints as
  // "INSERT on t1" and so on. The text below stops after five of them, n = 0 to 4, keeps the
  // repeats, and leaves out the "warn" finding.
  for (int n = 0; n < 7; ++n) {
    privileges.Add({"block", "INSERT", n % 2 ? "t" + std::to_string(n) : "", ""});
  }
  privileges.Add({"warn", "TEMP", "", ""});
  EXPECT_EQ(Blocking(privileges), "INSERT, INSERT on t1, INSERT, INSERT on t3, INSERT");
}

TEST(LiveTestWordsTest, VersionCheck) {
  // CheckVersion fills in the check it is given, so each call starts from a fresh one. The family
  // is what the server reports and the kind is what the form chose; the two may differ.
  auto check = [](std::string family, int major, int minor, std::string_view kind) {
    connectors::ServerInfo info;
    info.product = "Server X";
    info.env = connectors::Environment{.family = family, .major = major, .minor = minor};
    plugin::Check result;
    CheckVersion(result, info, *FindKind(kind));
    return result;
  };
  plugin::Check pg16 = check("postgres", 16, 0, "postgres");
  EXPECT_EQ(pg16.status, "pass");
  EXPECT_EQ(pg16.detail, "Server X. Supported.");
  plugin::Check pg12 = check("postgres", 12, 0, "postgres");
  EXPECT_EQ(pg12.status, "fail");
  EXPECT_EQ(pg12.detail, "Server X. Not supported.");
  // A MariaDB server behind the MySQL form is a warning with advice, not a failure.
  plugin::Check cross = check("mariadb", 10, 11, "mysql");
  EXPECT_EQ(cross.status, "warn");
  EXPECT_TRUE(absl::StartsWith(cross.advice, "This server is MariaDB, not MySQL; "))
      << cross.advice;
  // A version of 0.0 in a known environment fails, whereas the case below, with no environment at
  // all, only warns.
  plugin::Check unknown = check("postgres", 0, 0, "postgres");
  EXPECT_EQ(unknown.status, "fail");

  connectors::ServerInfo bare;
  bare.product = "Mystery 1";
  plugin::Check none;
  CheckVersion(none, bare, *FindKind("postgres"));
  EXPECT_EQ(none.status, "warn");
  EXPECT_EQ(none.detail, "Mystery 1. The version could not be read.");
}

TEST(LiveFormTest, DescriptionsFollowTheMatrix) {
  const plugin::Description mariadb = Describe(*FindKind("mariadb"));
  EXPECT_EQ(mariadb.summary, "Versions 10.11 to 12.3; 10.5 and 10.6 with a warning");
  std::vector<std::string> names;
  for (const auto& line : mariadb.tested) names.push_back(line.name);
  // The tested versions run from newest to oldest and include the two that the summary lists with
  // a warning.
  EXPECT_EQ(names, (std::vector<std::string>{"12.3", "11.8", "11.4", "10.11", "10.6", "10.5"}));
  EXPECT_EQ(Describe(*FindKind("mysql")).summary, "Versions 8.4 and 9.7");
  EXPECT_EQ(Describe(*FindKind("oracle")).summary,
            "Versions 19c, 21c and 26ai (19c expected, not yet tested)");

  const plugin::Description mssql = Describe(*FindKind("mssql"));
  EXPECT_EQ(mssql.sign_in.size(), 8u);
  EXPECT_EQ(mssql.sign_in[1].fields, (std::vector<std::string>{"spn"}));
  for (const plugin::Field& field : mssql.fields) {
    if (field.name == "encryption") {
      EXPECT_EQ(field.default_value, "");
    }
    if (field.name == "auth") {
      EXPECT_EQ(field.default_value, "sql");
    }
  }
  const plugin::Description oracle = Describe(*FindKind("oracle"));
  EXPECT_FALSE(oracle.fields[0].required);
  for (const plugin::Field& field : oracle.fields) EXPECT_NE(field.name, "encryption");
  const plugin::Description postgres = Describe(*FindKind("postgres"));
  EXPECT_EQ(postgres.kind, "live");
  ASSERT_EQ(postgres.login_scripts.size(), 1u);
  EXPECT_EQ(postgres.login_scripts[0].title, "Read-only login (PostgreSQL)");
  EXPECT_EQ(postgres.dba_steps.size(), 4u);
}

}  // namespace
}  // namespace ks::plugins::live
