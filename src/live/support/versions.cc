/*
 * Supplies the version rows of the matrix, one list per engine, through VersionsOf(). Each row
 * joins a range of major.minor numbers to a tier, evidence, advice and a note template. A lookup
 * takes the first row of the product that covers a version, so the order of rows decides wherever
 * ranges overlap. Tiers here are the starting values: Build() later lowers a tested row once its
 * vendor support has ended. The rows give no value for the last member, family, so it is empty in
 * what these functions return.
 */
#include "live/support/entries.h"

namespace ks::live::support {
namespace {

// This sentence opens the evidence of nearly every tested row, so an edit here changes the claim
// for all of them; the 21c row of Oracle has its own wording.
constexpr std::string_view kStandardEvidence =
    "Safety tests on the local test bed (Docker, the vendor's own image), before every release.";

// Gives the common evidence sentence, followed by a space and `more` when there is any; with no
// argument there is no trailing space.
std::string Standard(const std::string& more = "") {
  const std::string standard(kStandardEvidence);
  return more.empty() ? standard : standard + " " + more;
}

// {v} and {supported} are filled in when a note is made for a server. The names come from the
// tested rows, so a row that changes tier also changes this sentence without an edit here.
constexpr std::string_view kNewerNote =
    "{v} is newer than the versions tested ({supported}); it is expected to work";
// Shared by the MySQL rows on both sides of 9.7: the replaced releases 9.0 to 9.6 and the ones
// from 9.8 on. The wording therefore says nothing about whether the release is expected to work.
constexpr std::string_view kInnovationNote =
    "{v} is an innovation release, supported only until the next one; the LTS lines are "
    "{supported}";
// Used for old MySQL and old MariaDB alike. For MySQL the tested rows 9.7 and 8.4 come out of
// Supported() newest first, and JoinAnd() turns them into "8.4 and 9.7".
constexpr std::string_view kPastLtsNote =
    "{v} is past its end of life; supported versions are the LTS lines {supported}";
// Used by SQL Server and Oracle; the PostgreSQL and MySQL rows for newer versions give reasons of
// their own.
constexpr std::string_view kNewerEvidence =
    "The same database engine and protocol as the tested versions. Not yet tested: newer than "
    "this release of Kestrane knows.";
// Advice for the two MariaDB rows, 10.6 and 10.5, that start out as "tested_warning".
constexpr std::string_view kPlanUpgrade =
    "Works, but MariaDB no longer fixes it: plan an upgrade to an LTS line.";

// From version 10 on, PostgreSQL's major version is the first number alone, so each row spans a
// whole major: 16.4 lies in 16.0 to 16.99. The rows meet without gaps, so an odd number such as
// 9.6 still finds one, the last.
std::vector<Version> PostgresVersions() {
  // 0.0 means two things: as the upper bound of the first row it is "no limit", as the lower bound
  // of the last row it is simply the lowest version. When a new major is tested, its row goes in
  // below the first one and the first one's lower bound must move up, or the open range would
  // match before it.
  return {
      {"pg-newer",
       "PostgreSQL",
       "19 and later",
       "",
       {19, 0},
       {0, 0},
       "expected",
       "",
       "The same database engine and protocol as the tested versions. Not yet tested: "
       "PostgreSQL 19 is still in beta, and joins the test bed when it is released.",
       "Test the connection and try a few questions; tell support if anything looks wrong.",
       std::string(kNewerNote)},
      {"pg18",
       "PostgreSQL",
       "18",
       "",
       {18, 0},
       {18, 99},
       "tested",
       "Nov 2030",
       Standard("The core test target: seeded, safety-tested and answer-checked."),
       "",
       ""},
      {"pg17", "PostgreSQL", "17", "", {17, 0}, {17, 99}, "tested", "Nov 2029", Standard(), "", ""},
      {"pg16", "PostgreSQL", "16", "", {16, 0}, {16, 99}, "tested", "Nov 2028", Standard(), "", ""},
      {"pg15", "PostgreSQL", "15", "", {15, 0}, {15, 99}, "tested", "Nov 2027", Standard(), "", ""},
      {"pg14",
       "PostgreSQL",
       "14",
       "",
       {14, 0},
       {14, 99},
       "tested",
       "12 Nov 2026",
       Standard(),
       "PostgreSQL 14 reaches its end of life on 12 November 2026 and will be dropped in the "
       "first Kestrane release after that date: plan an upgrade.",
       "{v} reaches its community end of life on 12 November 2026 and will be dropped in the "
       "first Kestrane release after that date; plan an upgrade"},
      {"pg-older",
       "PostgreSQL",
       "13 and older",
       "",
       {0, 0},
       {13, 99},
       "unsupported",
       "13: Nov 2025",
       "Past the PostgreSQL community's end of life; not tested.",
       "Upgrade to PostgreSQL 15 or later. An older server may still connect; the connection "
       "test then says it is out of support.",
       "{v} is past its community end of life; supported versions are {supported}"},
  };
}

// MySQL and MariaDB share this list although their numbers overlap: 11.8 also lies in MySQL's open
// range from 9.8. The product name keeps them apart in a lookup, so it must be spelled the same in
// every row of a product.
std::vector<Version> MySQLVersions() {
  // Begins with "They", meaning the safety tests of the common sentence, so it only reads
  // correctly when passed through Standard().
  const std::string test_bed =
      "They also ran on Kestrane's own MariaDB test bed on 8 Oct 2026 (the safety tests, the "
      "add-database checks and the rave vaz's answers).";
  // Bounds are pairs of integers, not decimals: {10, 10} is 10.10 and comes after 10.6. For
  // MariaDB the order matters: 11.4 stops at its LTS row, while 11.5 passes all of those and lands
  // in the rolling row, open from 11.0. Were the rolling row first, 11.4, 11.8 and 12.3 would all
  // become "expected". Likewise 10.6 and 10.5 must stand before the last row, whose range to 10.10
  // includes them; 10.7 reaches it and is unsupported.
  return {
      {"mysql-newer",
       "MySQL",
       "9.8 and later",
       "innovation",
       {9, 8},
       {0, 0},
       "expected",
       "",
       "The same database engine and protocol as the tested versions. Innovation releases are "
       "each supported by Oracle only until the next one; not yet tested.",
       "For production, prefer an LTS line: 8.4 or 9.7.",
       std::string(kInnovationNote)},
      {"mysql97",
       "MySQL",
       "9.7",
       "LTS",
       {9, 7},
       {9, 7},
       "tested",
       "Apr 2031 (premier)",
       Standard("The core test target: seeded, safety-tested and answer-checked."),
       "",
       ""},
      {"mysql-innovation",
       "MySQL",
       "9.0 – 9.6",
       "innovation",
       {9, 0},
       {9, 6},
       "unsupported",
       "",
       "Innovation releases, each supported only until the next one; all have been replaced. Not "
       "tested.",
       "Upgrade to 9.7 LTS.",
       std::string(kInnovationNote)},
      {"mysql84",
       "MySQL",
       "8.4",
       "LTS",
       {8, 4},
       {8, 99},
       "tested",
       "Apr 2029 (premier)",
       Standard(),
       "",
       ""},
      {"mysql-older",
       "MySQL",
       "8.3 and older (including 8.0)",
       "",
       {0, 0},
       {8, 3},
       "unsupported",
       "8.0: Apr 2026",
       "Past Oracle's end of life; not tested.",
       "Upgrade to 8.4 LTS or 9.7 LTS.",
       std::string(kPastLtsNote)},
      {"mariadb123",
       "MariaDB",
       "12.3",
       "LTS",
       {12, 3},
       {12, 3},
       "tested",
       "Jun 2029",
       Standard(),
       "",
       ""},
      {"mariadb118",
       "MariaDB",
       "11.8",
       "LTS",
       {11, 8},
       {11, 8},
       "tested",
       "Jun 2028",
       Standard("41 of 41 answer-check questions right (qwen3-coder-next); replica detection "
                "tested."),
       "",
       ""},
      {"mariadb114",
       "MariaDB",
       "11.4",
       "LTS",
       {11, 4},
       {11, 4},
       "tested",
       "May 2029",
       Standard(test_bed),
       "",
       ""},
      {"mariadb1011",
       "MariaDB",
       "10.11",
       "LTS",
       {10, 11},
       {10, 99},
       "tested",
       "Feb 2028",
       Standard(test_bed),
       "",
       ""},
      {"mariadb-rolling",
       "MariaDB",
       "Rolling releases (11.x, 12.x, 13.x outside the LTS lines)",
       "rolling",
       {11, 0},
       {0, 0},
       "expected",
       "",
       "Not in the regular test runs. The same code as the LTS lines around them; 13.0 passed the "
       "safety tests in a smoke test (30 Sep 2026). Each is maintained only until the next.",
       "For production, prefer an LTS line.",
       "{v} is a rolling (short-term) release, maintained only until the next one; the LTS lines "
       "{supported} are maintained for years"},
      {"mariadb106",
       "MariaDB",
       "10.6",
       "",
       {10, 6},
       {10, 6},
       "tested_warning",
       "6 Jul 2026 (community); Enterprise Server to Aug 2028",
       Standard(),
       std::string(kPlanUpgrade),
       "{v} left MariaDB's community maintenance on 6 July 2026 (MariaDB plc's Enterprise Server "
       "10.6 is maintained until August 2028); supported versions are the LTS lines {supported}. "
       "It works, and was tested; plan an upgrade"},
      {"mariadb105",
       "MariaDB",
       "10.5",
       "",
       {10, 5},
       {10, 5},
       "tested_warning",
       "Jun 2025 (Red Hat patches RHEL 9's copy)",
       Standard("41 of 41 answer-check questions right (qwen3-coder-next). The default MariaDB of "
                "RHEL 9."),
       std::string(kPlanUpgrade),
       "{v} is past its end of life (June 2025) at MariaDB; Red Hat still patches the 10.5 in "
       "RHEL 9, but supported versions are the LTS lines {supported}. It works, and was tested; "
       "plan an upgrade"},
      {"mariadb-older",
       "MariaDB",
       "10.4 and older, and 10.7 – 10.10",
       "",
       {0, 0},
       {10, 10},
       "unsupported",
       "",
       "Past MariaDB's end of life; not tested.",
       "Upgrade to an LTS line: 10.11, 11.4, 11.8 or 12.3.",
       std::string(kPastLtsNote)},
  };
}

// Ranges use the server's internal major number, while the name holds the product year: 16 is
// 2022. Passing the year would go wrong quietly, since 2022.0 lies in the open range from 18.0 and
// would count as newer than 2025.
std::vector<Version> MSSQLVersions() {
  const std::string container = "SQL Server login, Linux container.";
  // The names are bare years, so the last row's note writes "SQL Server" itself before
  // {supported}. A new release needs its own row and a higher lower bound in the first one.
  return {
      {"mssql-newer",
       "SQL Server",
       "Later than 2025",
       "",
       {18, 0},
       {0, 0},
       "expected",
       "",
       std::string(kNewerEvidence),
       "",
       std::string(kNewerNote)},
      {"mssql2025",
       "SQL Server",
       "2025",
       "",
       {17, 0},
       {17, 99},
       "tested",
       "Jan 2031 (mainstream)",
       Standard(container),
       "",
       ""},
      {"mssql2022",
       "SQL Server",
       "2022",
       "",
       {16, 0},
       {16, 99},
       "tested",
       "Jan 2028 mainstream, Jan 2033 extended",
       Standard("The core test target (SQL Server login, Linux container); Windows sign-in tested "
                "on SQL Server 2022 Express on a real Windows machine (last 30 Sep 2026; re-run on "
                "the Windows test machine before releases)."),
       "",
       ""},
      {"mssql2019",
       "SQL Server",
       "2019",
       "",
       {15, 0},
       {15, 99},
       "tested",
       "Jan 2030 (extended)",
       Standard(container),
       "",
       ""},
      {"mssql2017",
       "SQL Server",
       "2017",
       "",
       {14, 0},
       {14, 99},
       "tested",
       "Oct 2027 (extended)",
       Standard(container),
       "",
       ""},
      {"mssql-older",
       "SQL Server",
       "2016 and older",
       "",
       {0, 0},
       {13, 99},
       "unsupported",
       "2016: Jul 2026",
       "Out of Microsoft support; not tested.",
       "Upgrade to SQL Server 2019 or later. An older server may still connect; the connection "
       "test then says it is out of support.",
       "{v} is out of Microsoft support; supported versions are SQL Server {supported}"},
  };
}

// The number and the name part ways here too: 26ai covers 22.0 to 23.999, so a server reporting
// 23.26 is found there, whereas a major of 26 would fall in the open range from 24.0. Upper minors
// go to 999 to leave room for high release numbers.
std::vector<Version> OracleVersions() {
  // Evidence for 18c and 12c, where the driver ends the login; 11g and older has a different
  // reason, the missing FETCH FIRST.
  const std::string refused =
      "Refused at login by the driver (“upgrade to 19c”). Out of Oracle support.";
  const std::string upgrade = "Upgrade to 19c or later.";
  // 19c is "expected", not "tested", so Supported() does not list it. None of the notes here uses
  // {supported}; adding it would produce a sentence that leaves 19c out while the advice tells
  // people to upgrade to it. The 18c range starts at 13.0 so that no number between 12c and 18c is
  // left uncovered.
  return {
      {"oracle-newer",
       "Oracle",
       "Later than 26ai",
       "",
       {24, 0},
       {0, 0},
       "expected",
       "",
       std::string(kNewerEvidence),
       "",
       "{v} is newer than the versions tested; it is expected to work"},
      {"oracle26",
       "Oracle",
       "26ai (formerly 23ai)",
       "",
       {22, 0},
       {23, 999},
       "tested",
       "Dec 2031 (premier)",
       Standard("The core test target (26ai Free): seeded, safety-tested and answer-checked."),
       "",
       ""},
      {"oracle21",
       "Oracle",
       "21c",
       "",
       {20, 0},
       {21, 999},
       "tested",
       "Jul 2027 (premier; no extended)",
       "Safety tests on the local test bed (21c XE, the vendor's free image), before every "
       "release.",
       "",
       ""},
      {"oracle19",
       "Oracle",
       "19c",
       "",
       {19, 0},
       {19, 999},
       "expected",
       "Dec 2029 premier, Dec 2032 extended",
       "Not yet tested on a real 19c. The SQL Kestrane sends, and asks the model to write, is "
       "measured on 18c and 21c, the releases either side of it. The one open risk is whether the "
       "Oracle driver signs in to 19c. It is tested on the local test bed as soon as an Oracle "
       "registry account is available.",
       "Test the connection and ask a few questions; tell support what you find.",
       "{v} is expected to work but has not yet been tested on a real 19c (the SQL is measured on "
       "18c and 21c, either side of it); report anything unexpected to support"},
      {"oracle18",
       "Oracle",
       "18c",
       "",
       {13, 0},
       {18, 999},
       "unsupported",
       "",
       refused,
       upgrade,
       "Oracle 18c is not supported (Oracle's support for it has ended): it may work, but answers "
       "are not verified on it; upgrade to 19c or later"},
      {"oracle12",
       "Oracle",
       "12c",
       "",
       {12, 0},
       {12, 999},
       "unsupported",
       "",
       refused,
       upgrade,
       "{v} is not supported and has not been tested: it may work, but upgrade to 19c or later "
       "(Oracle's support for 12c has ended)"},
      {"oracle-older",
       "Oracle",
       "11g and older",
       "",
       {0, 0},
       {11, 999},
       "unsupported",
       "",
       "Refused: every row cap Kestrane adds is FETCH FIRST, which Oracle has only from 12c.",
       upgrade,
       ""},
  };
}

}  // namespace

// Builds a fresh list on each call, which the caller may change freely. MariaDB's rows come with
// "mysql"; "mariadb" is a family, not an engine, and gives an empty list like any other unknown
// name.
std::vector<Version> VersionsOf(std::string_view engine) {
  if (engine == "postgres") return PostgresVersions();
  if (engine == "mysql") return MySQLVersions();
  if (engine == "mssql") return MSSQLVersions();
  if (engine == "oracle") return OracleVersions();
  return {};
}

}  // namespace ks::live::support
