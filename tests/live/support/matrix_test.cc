// The support matrix's version look-ups, notes and the end-of-support calendar.
#include "live/support/matrix.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

namespace ks::live::support {
namespace {

// Builds a UTC time, so the calendar checks do not depend on the time zone of the machine running
// them.
absl::Time Day(int year, int month, int day, int hour = 0) {
  return absl::FromCivil(absl::CivilHour(year, month, day, hour), absl::UTCTimeZone());
}

// Built once at a fixed time at which PostgreSQL 14 is still supported, so the results do not
// change with the real clock. The matrix is never deleted, which keeps the reference valid to the
// end of the process.
const Matrix& BeforePg14Ends() {
  static const Matrix* matrix = new Matrix(Build(Day(2026, 10, 1)));
  return *matrix;
}

// A version need not be listed by its exact number. MariaDB 10.15 falls to the 10.11 entry and
// 10.8 to the older one, while MySQL 9.5, between the 8.4 and 9.7 lines, lands on the innovation
// entry. MariaDB 13.0 counts as rolling, where MySQL 10.0 counts as newer.
TEST(MatrixTest, VersionForPicksTheFirstCoveringEntry) {
  struct Case {
    std::string family;
    int major, minor;
    std::string id;  // "" for none
  } cases[] = {
      {"postgres", 16, 0, "pg16"},
      {"postgres", 19, 0, "pg-newer"},
      {"postgres", 9, 6, "pg-older"},
      {"mysql", 8, 0, "mysql-older"},
      {"mysql", 9, 5, "mysql-innovation"},
      {"mysql", 9, 8, "mysql-newer"},
      {"mysql", 10, 0, "mysql-newer"},
      {"mysql", 8, 4, "mysql84"},
      {"mariadb", 11, 6, "mariadb-rolling"},
      {"mariadb", 13, 0, "mariadb-rolling"},
      {"mariadb", 11, 8, "mariadb118"},
      {"mariadb", 12, 3, "mariadb123"},
      {"mariadb", 10, 8, "mariadb-older"},
      {"mariadb", 10, 4, "mariadb-older"},
      {"mariadb", 10, 11, "mariadb1011"},
      {"mariadb", 10, 15, "mariadb1011"},
      {"mssql", 13, 0, "mssql-older"},
      {"mssql", 18, 0, "mssql-newer"},
      {"oracle", 23, 0, "oracle26"},
      {"oracle", 18, 0, "oracle18"},
      {"db2", 11, 0, ""},
  };
  for (const Case& c : cases) {
    const Version* found = VersionFor(BeforePg14Ends(), c.family, c.major, c.minor);
    // An unknown family returns null, which is compared as an empty id.
    EXPECT_EQ(found == nullptr ? "" : found->id, c.id)
        << c.family << " " << c.major << "." << c.minor;
  }
}

// The display text opens the sentence while the numbers choose the entry: SQL Server 2016 is
// looked up as major 13. An empty note has more than one meaning, since a tested version, Oracle
// 11g and an unknown family all give it.
TEST(MatrixTest, NotesNameTheTestedVersions) {
  struct Case {
    std::string family, text;
    int major, minor;
    std::string note;
  } cases[] = {
      {"postgres", "PostgreSQL 19", 19, 0,
       "PostgreSQL 19 is newer than the versions tested (14, 15, 16, 17 and 18); it is expected "
       "to work"},
      {"postgres", "PostgreSQL 16", 16, 0, ""},
      {"postgres", "PostgreSQL 13", 13, 0,
       "PostgreSQL 13 is past its community end of life; supported versions are 14, 15, 16, 17 "
       "and 18"},
      {"mysql", "MySQL 8.0", 8, 0,
       "MySQL 8.0 is past its end of life; supported versions are the LTS lines 8.4 and 9.7"},
      {"mariadb", "MariaDB 13.0", 13, 0,
       "MariaDB 13.0 is a rolling (short-term) release, maintained only until the next one; the "
       "LTS lines 10.11, 11.4, 11.8 and 12.3 are maintained for years"},
      {"mariadb", "MariaDB 11.8", 11, 8, ""},
      {"mssql", "SQL Server 2016", 13, 0,
       "SQL Server 2016 is out of Microsoft support; supported versions are SQL Server 2017, "
       "2019, 2022 and 2025"},
      {"oracle", "Oracle 11g", 11, 0, ""},
      {"sybase", "Sybase 16", 16, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionNote(BeforePg14Ends(), c.family, c.text, c.major, c.minor), c.note) << c.text;
  }
}

TEST(MatrixTest, EndOfSupportDemotesAfterTheDayEnds) {
  // On the last day and up to its end the version is still tested.
  EXPECT_EQ(VersionFor(Build(Day(2026, 11, 13)), "postgres", 14, 0)->tier, "tested");

  // One hour past the midnight that still counts as supported, which pins the boundary from both
  // sides.
  const Matrix later = Build(Day(2026, 11, 13, 1));
  const Version* pg14 = VersionFor(later, "postgres", 14, 0);
  ASSERT_NE(pg14, nullptr);
  EXPECT_EQ(pg14->tier, "tested_warning");
  // The warning is put in front of the advice the entry already had, so both sentences must appear
  // in this order.
  EXPECT_TRUE(absl::StartsWith(pg14->advice,
                               "Its vendor stopped supporting it on 12 November 2026: plan an "
                               "upgrade. PostgreSQL 14 reaches its end of life"))
      << pg14->advice;
  // This field uses the short month name, while the advice and the note spell the month out.
  EXPECT_EQ(pg14->end_of_support, "12 Nov 2026");
  // A demoted version also drops out of the list of supported ones, which now starts at 15.
  EXPECT_EQ(VersionNote(later, "postgres", "PostgreSQL 14", 14, 0),
            "PostgreSQL 14 is past its vendor's end of support (12 November 2026); supported: "
            "15, 16, 17 and 18. It works, and was tested; plan an upgrade");
  // Versions that were never "tested" keep their tier.
  EXPECT_EQ(VersionFor(later, "mariadb", 10, 6)->tier, "tested_warning");
}

// The input order does not matter: "9.7", "8.4" comes out as "8.4 and 9.7". A tier without a label
// is returned as it is, so an unknown value stays visible.
TEST(MatrixTest, JoinAndReadsOldestFirst) {
  EXPECT_EQ(JoinAnd({}), "");
  EXPECT_EQ(JoinAnd({"9.7"}), "9.7");
  EXPECT_EQ(JoinAnd({"9.7", "8.4"}), "8.4 and 9.7");
  EXPECT_EQ(TierLabel("tested_warning"), "Tested — works with a warning");
  EXPECT_EQ(TierLabel("odd"), "odd");
}

TEST(MatrixTest, JsonForTheSupportPage) {
  // The object is const, and indexing a const nlohmann object with an absent key is undefined, so
  // the checks for optional keys below use contains.
  const nlohmann::ordered_json json = ToJson(BeforePg14Ends());
  EXPECT_EQ(json["verified"], "30 September 2026");
  EXPECT_EQ(json["tiers"].size(), 4u);
  EXPECT_EQ(json["engines"][0]["engine"], "postgres");
  EXPECT_EQ(json["engines"][0]["versions"][0]["id"], "pg-newer");
  // A version without advice has no such key at all, rather than an empty one; connect_with below
  // is left out in the same way.
  EXPECT_FALSE(json["engines"][0]["versions"][1].contains("advice"));
  EXPECT_EQ(json["engines"][1]["features"].size(), 2u);
  EXPECT_FALSE(json["engines"][0].contains("connect_with"));
  // The sizes here count entries in the matrix data, so adding or removing an entry there means
  // changing these numbers too.
  EXPECT_EQ(json["engines"][3]["connect_with"].size(), 7u);
  EXPECT_EQ(json["engines"][2]["mistakes"].size(), 9u);
  EXPECT_EQ(json["engines"][0]["fields"][1]["help"], "5432 unless the database uses another.");
  EXPECT_EQ(json["engines"][3]["find_version"].size(), 3u);
  EXPECT_EQ(json["engines"][1]["advice"].size(), 3u);
}

}  // namespace
}  // namespace ks::live::support
