#include "live/support/matrix.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/strip.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <map>

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "live/support/entries.h"
#include "packs/packs.h"
#include "packs/region.h"

namespace ks::live::support {
namespace {

struct Family {
  std::string_view id;
  std::string_view engine;
  std::string_view product;
};

constexpr Family kFamilies[] = {
    {"postgres", "postgres", "PostgreSQL"}, {"mysql", "mysql", "MySQL"},
    {"mariadb", "mysql", "MariaDB"},        {"mssql", "mssql", "SQL Server"},
    {"oracle", "oracle", "Oracle"},
};

const Family* FindFamily(std::string_view id) {
  for (const Family& family : kFamilies) {
    if (family.id == id) return &family;
  }
  return nullptr;
}

// The vendor's last day of support, by version id.
const std::map<std::string, std::string, std::less<>>& EndsOn() {
  static const auto* ends = new std::map<std::string, std::string, std::less<>>{
      {"pg14", "2026-11-12"},       {"pg15", "2027-11-11"},        {"pg16", "2028-11-09"},
      {"pg17", "2029-11-08"},       {"pg18", "2030-11-14"},        {"mysql84", "2029-04-30"},
      {"mysql97", "2031-04-30"},    {"mariadb1011", "2028-02-29"}, {"mariadb114", "2029-05-31"},
      {"mariadb118", "2028-06-30"}, {"mariadb123", "2029-06-30"},  {"mssql2017", "2027-10-12"},
      {"mssql2019", "2030-01-08"},  {"mssql2022", "2033-01-11"},   {"oracle21", "2027-07-31"},
      {"oracle26", "2031-12-31"},
  };
  return *ends;
}

constexpr std::string_view kStandardEvidence =
    "Safety tests on the local test bed (Docker, the vendor's own image), before every release.";

std::string Standard(const std::string& more = "") {
  const std::string standard(kStandardEvidence);
  return more.empty() ? standard : standard + " " + more;
}

constexpr std::string_view kNewerNote =
    "{v} is newer than the versions tested ({supported}); it is expected to work";
constexpr std::string_view kInnovationNote =
    "{v} is an innovation release, supported only until the next one; the LTS lines are "
    "{supported}";
constexpr std::string_view kPastLtsNote =
    "{v} is past its end of life; supported versions are the LTS lines {supported}";
constexpr std::string_view kNewerEvidence =
    "The same database engine and protocol as the tested versions. Not yet tested: newer than "
    "this release of Kestrane knows.";
constexpr std::string_view kPlanUpgrade =
    "Works, but MariaDB no longer fixes it: plan an upgrade to an LTS line.";

std::vector<Version> PostgresVersions() {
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

std::vector<Version> MySQLVersions() {
  const std::string test_bed =
      "They also ran on Kestrane's own MariaDB test bed on 8 Oct 2026 (the safety tests, the "
      "add-database checks and the rave vaz's answers).";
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

std::vector<Version> MSSQLVersions() {
  const std::string container = "SQL Server login, Linux container.";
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

std::vector<Version> OracleVersions() {
  const std::string refused =
      "Refused at login by the driver (“upgrade to 19c”). Out of Oracle support.";
  const std::string upgrade = "Upgrade to 19c or later.";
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

bool Below(int major, int minor, const Ver& bound) {
  return major < bound.major || (major == bound.major && minor < bound.minor);
}
bool Above(int major, int minor, const Ver& bound) {
  return major > bound.major || (major == bound.major && minor > bound.minor);
}

// Puts the brand's product name where the tables say Kestrane.
void Brand(std::string& text) { absl::StrReplaceAll({{"Kestrane", brand::Product()}}, &text); }

// Demotes tested versions whose vendor support ended more than a day before `now`.
void Expire(Matrix& matrix, absl::Time now) {
  for (Engine& engine : matrix.engines) {
    for (Version& version : engine.versions) {
      auto ends = EndsOn().find(version.id);
      if (ends == EndsOn().end() || version.tier != kTierTested) continue;
      absl::Time day;
      std::string reason;
      if (!absl::ParseTime("%Y-%m-%d", ends->second, absl::UTCTimeZone(), &day, &reason)) {
        throw Internal(
            ks::StrCat("support: endsOn[", version.id, "] = \"", ends->second, "\": ", reason));
      }
      if (now <= day + absl::Hours(24)) continue;
      const std::string date = packs::LongDate(*packs::Active(), day, absl::UTCTimeZone());
      version.tier = std::string(kTierTestedWarning);
      version.advice = std::string(absl::StripAsciiWhitespace(ks::StrCat(
          "Its vendor stopped supporting it on ", date, ": plan an upgrade. ", version.advice)));
      version.note = ks::StrCat("{v} is past its vendor's end of support (", date,
                                "); supported: {supported}. It works, and was tested; plan an "
                                "upgrade");
    }
  }
}

}  // namespace

std::string TierLabel(std::string_view tier) {
  if (tier == kTierTested) return "Tested";
  if (tier == kTierTestedWarning) return "Tested — works with a warning";
  if (tier == kTierExpected) return "Expected to work — not yet tested";
  if (tier == kTierUnsupported) return "Not supported";
  return std::string(tier);
}

std::string FamilyProduct(std::string_view family) {
  const Family* found = FindFamily(family);
  return found == nullptr ? std::string() : std::string(found->product);
}

Matrix Build(absl::Time now) {
  Matrix matrix;
  matrix.verified = "30 September 2026";
  matrix.engines = {
      {"postgres", "PostgreSQL",
       "PostgreSQL 14 to 18, self-managed; the managed cloud services are expected to work.",
       "A login role with CONNECT on the database, USAGE on the schemas and SELECT on their "
       "tables — nothing else — ideally on a hot standby.",
       PostgresVersions()},
      {"mysql", "MySQL / MariaDB",
       "MySQL 8.4 and 9.7 (LTS); MariaDB 10.11, 11.4, 11.8 and 12.3 (LTS), and 10.5 and 10.6 with "
       "a warning. Kestrane tells MySQL and MariaDB apart when it connects.",
       "A login with SELECT (and SHOW VIEW if there are views) on the schemas to expose — nothing "
       "else. On MariaDB 10.11 and later, nothing that writes granted TO PUBLIC.",
       MySQLVersions()},
      {"mssql", "SQL Server",
       "SQL Server 2017 to 2025, with a SQL Server login or a Windows account; Azure SQL and "
       "Microsoft Entra ID sign-in are expected to work.",
       "A login (SQL, Windows or Microsoft Entra) and a database user with SELECT on the schemas "
       "and SHOWPLAN — nothing else.",
       MSSQLVersions()},
      {"oracle", "Oracle",
       "Oracle 26ai (formerly 23ai) and 21c; 19c is expected to work but not yet tested on a real "
       "19c. No Oracle client software is needed.",
       "A user in the pluggable database with CREATE SESSION and READ (or SELECT) on the tables "
       "to expose — nothing else — and the PDB's service name.",
       OracleVersions()},
  };
  for (Engine& engine : matrix.engines) {
    AddEntries(engine);
    AddPageEntries(engine);
    Brand(engine.summary);
    for (std::vector<Item>* list : {&engine.deployments, &engine.connect_with, &engine.sign_ins,
                                    &engine.encryption, &engine.features}) {
      for (Item& item : *list) {
        Brand(item.evidence);
        Brand(item.advice);
      }
    }
    for (Script& script : engine.scripts) Brand(script.template_text);
    for (std::string& step : engine.dba_steps) Brand(step);
    for (std::string& advice : engine.advice) Brand(advice);
    for (FieldHelp& field : engine.fields) Brand(field.help);
    for (Mistake& mistake : engine.mistakes) {
      Brand(mistake.title);
      Brand(mistake.symptom);
      Brand(mistake.fix);
    }
    for (Version& version : engine.versions) {
      for (const Family& family : kFamilies) {
        if (family.engine == engine.engine && family.product == version.product) {
          version.family = std::string(family.id);
        }
      }
      if (version.family.empty()) {
        throw Internal(ks::StrCat("support: version ", version.id, " has unknown product \"",
                                  version.product, "\""));
      }
      Brand(version.evidence);
      Brand(version.advice);
      Brand(version.note);
    }
  }
  Expire(matrix, now);
  return matrix;
}

const Matrix& Get() {
  static const Matrix* matrix = new Matrix(Build(absl::Now()));
  return *matrix;
}

const Item* Engine::FindItem(std::string_view list, std::string_view id) const {
  const std::vector<Item>* items = nullptr;
  if (list == "deployments") items = &deployments;
  if (list == "connect_with") items = &connect_with;
  if (list == "sign_ins") items = &sign_ins;
  if (list == "encryption") items = &encryption;
  if (list == "features") items = &features;
  if (items == nullptr) return nullptr;
  for (const Item& item : *items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

const Engine* For(const Matrix& matrix, std::string_view engine) {
  for (const Engine& candidate : matrix.engines) {
    if (candidate.engine == engine) return &candidate;
  }
  return nullptr;
}

const Version* VersionFor(const Matrix& matrix, std::string_view family, int major, int minor) {
  const Family* found = FindFamily(family);
  if (found == nullptr) return nullptr;
  const Engine* engine = For(matrix, found->engine);
  if (engine == nullptr) return nullptr;
  for (const Version& version : engine->versions) {
    if (version.product != found->product || Below(major, minor, version.from)) continue;
    const bool open = version.to.major == 0 && version.to.minor == 0;
    if (open || !Above(major, minor, version.to)) return &version;
  }
  return nullptr;
}

std::vector<std::string> Supported(const Matrix& matrix, std::string_view family) {
  std::vector<std::string> names;
  const Family* found = FindFamily(family);
  if (found == nullptr) return names;
  if (const Engine* engine = For(matrix, found->engine)) {
    for (const Version& version : engine->versions) {
      if (version.product == found->product && version.tier == kTierTested) {
        names.push_back(version.name);
      }
    }
  }
  return names;
}

std::string JoinAnd(std::vector<std::string> names) {
  std::reverse(names.begin(), names.end());
  if (names.empty()) return "";
  if (names.size() == 1) return names[0];
  const std::string last = names.back();
  names.pop_back();
  return ks::StrCat(absl::StrJoin(names, ", "), " and ", last);
}

std::string VersionNote(const Matrix& matrix, std::string_view family, std::string_view text,
                        int major, int minor) {
  const Version* version = VersionFor(matrix, family, major, minor);
  if (version == nullptr || version->note.empty()) return "";
  std::string note = absl::StrReplaceAll(version->note, {{"{v}", std::string(text)}});
  return absl::StrReplaceAll(note, {{"{supported}", JoinAnd(Supported(matrix, version->family))}});
}

nlohmann::ordered_json ToJson(const Matrix& matrix) {
  nlohmann::ordered_json tiers = nlohmann::ordered_json::array();
  const std::pair<std::string_view, std::string_view> meanings[] = {
      {kTierTested,
       "The safety tests passed on it — a login that can write is refused, every query runs "
       "read-only with a time limit, and a query that would read too much is refused before it "
       "runs. Where it says so, the answers were also checked against known results."},
      {kTierTestedWarning,
       "Tested, and it works, but something about it deserves attention — for example the "
       "vendor no longer supports that version. The advice says what to do."},
      {kTierExpected,
       "Not yet tested. It is expected to work for the reason given (usually: the same database "
       "engine and protocol as something tested). Test the connection, try some questions, and "
       "tell support what you find."},
      {kTierUnsupported,
       "It does not work, it is refused, or it cannot be vouched for. The advice says what to "
       "use instead."},
  };
  for (const auto& [tier, meaning] : meanings) {
    tiers.push_back({{"id", tier}, {"label", TierLabel(tier)}, {"meaning", meaning}});
  }
  nlohmann::ordered_json engines = nlohmann::ordered_json::array();
  for (const Engine& engine : matrix.engines) {
    nlohmann::ordered_json versions = nlohmann::ordered_json::array();
    for (const Version& version : engine.versions) {
      nlohmann::ordered_json entry = {
          {"id", version.id}, {"product", version.product}, {"name", version.name}};
      if (!version.kind.empty()) entry["kind"] = version.kind;
      entry["tier"] = version.tier;
      if (!version.end_of_support.empty()) entry["end_of_support"] = version.end_of_support;
      entry["evidence"] = version.evidence;
      if (!version.advice.empty()) entry["advice"] = version.advice;
      versions.push_back(std::move(entry));
    }
    nlohmann::ordered_json entry = {{"engine", engine.engine},
                                    {"label", engine.label},
                                    {"summary", engine.summary},
                                    {"dba_needs", engine.dba_needs},
                                    {"versions", std::move(versions)}};
    auto items = [](const std::vector<Item>& list) {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      for (const Item& item : list) {
        nlohmann::ordered_json one = {
            {"id", item.id}, {"name", item.name}, {"tier", item.tier}, {"evidence", item.evidence}};
        if (!item.advice.empty()) one["advice"] = item.advice;
        if (!item.detected.empty()) one["detected"] = item.detected;
        out.push_back(std::move(one));
      }
      return out;
    };
    entry["deployments"] = items(engine.deployments);
    if (!engine.connect_with.empty()) entry["connect_with"] = items(engine.connect_with);
    entry["sign_ins"] = items(engine.sign_ins);
    entry["encryption"] = items(engine.encryption);
    if (!engine.features.empty()) entry["features"] = items(engine.features);
    nlohmann::ordered_json scripts = nlohmann::ordered_json::array();
    for (const Script& script : engine.scripts) {
      nlohmann::ordered_json one = {{"id", script.id}, {"title", script.title}};
      if (!script.when.empty()) one["when"] = script.when;
      one["template"] = script.template_text;
      scripts.push_back(std::move(one));
    }
    entry["scripts"] = std::move(scripts);
    entry["dba_steps"] = engine.dba_steps;
    entry["find_version"] = nlohmann::ordered_json::array();
    for (const Query& query : engine.find_version) {
      entry["find_version"].push_back({{"label", query.label}, {"sql", query.sql}});
    }
    entry["fields"] = nlohmann::ordered_json::array();
    for (const FieldHelp& field : engine.fields) {
      entry["fields"].push_back({{"id", field.id}, {"label", field.label}, {"help", field.help}});
    }
    entry["mistakes"] = nlohmann::ordered_json::array();
    for (const Mistake& mistake : engine.mistakes) {
      nlohmann::ordered_json one = {{"title", mistake.title}};
      if (!mistake.symptom.empty()) one["symptom"] = mistake.symptom;
      one["fix"] = mistake.fix;
      entry["mistakes"].push_back(std::move(one));
    }
    entry["advice"] = engine.advice;
    engines.push_back(std::move(entry));
  }
  return {
      {"verified", matrix.verified}, {"tiers", std::move(tiers)}, {"engines", std::move(engines)}};
}

}  // namespace ks::live::support
