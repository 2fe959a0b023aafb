/*
 * Assembles the support matrix per database engine, answers lookups on it and renders it as JSON.
 * Build seeds the engines, has the entry tables fill them, puts in the brand name, ties each
 * version to a family and last demotes versions whose vendor support has ended. Get keeps one such
 * matrix for the process. FindItem, For and VersionFor return pointers into the matrix, so it must
 * outlive them and stay unchanged. VersionNote combines the lookups: it picks the version row,
 * then fills that row's note with the versions still listed as tested.
 */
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

// One engine can serve several products: "mysql" and "mariadb" share the engine "mysql" and are
// told apart by product, which must equal Version::product exactly.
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

// Matches the id exactly, case included. The result points into a constant table, so it stays
// valid for good; null means an unknown family.
const Family* FindFamily(std::string_view id) {
  for (const Family& family : kFamilies) {
    if (family.id == id) return &family;
  }
  return nullptr;
}

// The vendor's last day of support, by version id.
const std::map<std::string, std::string, std::less<>>& EndsOn() {
  // Allocated once and never freed, so no destructor runs at exit. Keys must equal the ids in the
  // version tables: a version without an entry here is simply never demoted by Expire.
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

// Minors count only when the majors are equal, so 10.11 is below 11.4 although 11 is more than 4.
// The bound itself is not below, which makes a range's start inclusive.
bool Below(int major, int minor, const Ver& bound) {
  return major < bound.major || (major == bound.major && minor < bound.minor);
}
// Strict as well, so a range's end is inclusive. Against a bound of 14.0, version 14.0 is not
// above but 14.5 is, so an end meant to cover a whole major needs a minor high enough.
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
      // Versions without a date, or already at another tier, keep their own tier, advice and note.
      if (ends == EndsOn().end() || version.tier != kTierTested) continue;
      absl::Time day;
      std::string reason;
      // Yields midnight UTC at the start of the last supported day. A malformed date throws
      // instead of leaving the version marked as tested.
      if (!absl::ParseTime("%Y-%m-%d", ends->second, absl::UTCTimeZone(), &day, &reason)) {
        throw Internal(
            ks::StrCat("support: endsOn[", version.id, "] = \"", ends->second, "\": ", reason));
      }
      // The last day counts in full: with 2026-11-12 the version stays tested up to and including
      // 2026-11-13 00:00 UTC, and is demoted from then on.
      if (now <= day + absl::Hours(24)) continue;
      const std::string date = packs::LongDate(*packs::Active(), day, absl::UTCTimeZone());
      version.tier = std::string(kTierTestedWarning);
      // The sentence goes in front of any advice the version already has; stripping removes the
      // trailing space left when there was none.
      version.advice = std::string(absl::StripAsciiWhitespace(ks::StrCat(
          "Its vendor stopped supporting it on ", date, ": plan an upgrade. ", version.advice)));
      // Replaces any note from the tables. The braces stay in the text here; VersionNote fills
      // them at lookup, when the server's version text is known.
      version.note = ks::StrCat("{v} is past its vendor's end of support (", date,
                                "); supported: {supported}. It works, and was tested; plan an "
                                "upgrade");
    }
  }
}

}  // namespace

// An unknown tier comes back as its raw id, so a new tier needs a label here as well as a meaning
// in ToJson.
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

// Tiers depend on the clock only through now, so passing another time shows the matrix as of that
// day. Throws Internal on a version with an unknown product or an unreadable end date.
Matrix Build(absl::Time now) {
  Matrix matrix;
  matrix.verified = "30 September 2026";
  // The values are positional and follow the order of Engine's fields: engine, label, summary,
  // dba_needs, versions. The remaining fields are left for the two Add calls below.
  matrix.engines = {
      {"postgres", "PostgreSQL",
       "PostgreSQL 14 to 18, self-managed; the managed cloud services are expected to work.",
       "A login role with CONNECT on the database, USAGE on the schemas and SELECT on their "
       "tables — nothing else — ideally on a hot standby.",
       VersionsOf("postgres")},
      {"mysql", "MySQL / MariaDB",
       "MySQL 8.4 and 9.7 (LTS); MariaDB 10.11, 11.4, 11.8 and 12.3 (LTS), and 10.5 and 10.6 with "
       "a warning. Kestrane tells MySQL and MariaDB apart when it connects.",
       "A login with SELECT (and SHOW VIEW if there are views) on the schemas to expose — nothing "
       "else. On MariaDB 10.11 and later, nothing that writes granted TO PUBLIC.",
       VersionsOf("mysql")},
      {"mssql", "SQL Server",
       "SQL Server 2017 to 2025, with a SQL Server login or a Windows account; Azure SQL and "
       "Microsoft Entra ID sign-in are expected to work.",
       "A login (SQL, Windows or Microsoft Entra) and a database user with SELECT on the schemas "
       "and SHOWPLAN — nothing else.",
       VersionsOf("mssql")},
      {"oracle", "Oracle",
       "Oracle 26ai (formerly 23ai) and 21c; 19c is expected to work but not yet tested on a real "
       "19c. No Oracle client software is needed.",
       "A user in the pluggable database with CREATE SESSION and READ (or SELECT) on the tables "
       "to expose — nothing else — and the PDB's service name.",
       VersionsOf("oracle")},
  };
  for (Engine& engine : matrix.engines) {
    // Both calls must come before the Brand calls, which rewrite only text that is already in
    // place. Fields not passed to Brand, such as dba_needs, are shown exactly as written.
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
      // VersionFor and Supported select rows by product, so a misspelled product would make its
      // version impossible to find. Failing here exposes the mistake while the matrix is built.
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
  // Built on the first call, with concurrent callers waiting for it; tiers then stay as of that
  // moment. If Build throws, nothing is stored and the next call tries again.
  static const Matrix* matrix = new Matrix(Build(absl::Now()));
  return *matrix;
}

// The list names are the same as the keys ToJson writes. An unknown list and an unknown id both
// give null.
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

// Returns the first row of the family's product whose range holds the version, so table order
// decides if ranges overlap. A row from 10.5 to 10.6 takes 10.6 but not 10.7. Null means an
// unknown family or no fitting row.
const Version* VersionFor(const Matrix& matrix, std::string_view family, int major, int minor) {
  const Family* found = FindFamily(family);
  if (found == nullptr) return nullptr;
  const Engine* engine = For(matrix, found->engine);
  if (engine == nullptr) return nullptr;
  for (const Version& version : engine->versions) {
    if (version.product != found->product || Below(major, minor, version.from)) continue;
    // An end of 0.0 stands for no upper limit, so such a row also takes releases newer than any
    // listed.
    const bool open = version.to.major == 0 && version.to.minor == 0;
    if (open || !Above(major, minor, version.to)) return &version;
  }
  return nullptr;
}

// Names keep the order of the version table. Only the plain tested tier counts, so a version
// demoted by Expire drops out of the list.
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

// Turns a newest-first list into an oldest-first phrase: "18", "17", "16" becomes "16, 17 and 18",
// and "18", "17" becomes "17 and 18". Taken by value because the list is reversed and shortened on
// the way.
std::string JoinAnd(std::vector<std::string> names) {
  std::reverse(names.begin(), names.end());
  if (names.empty()) return "";
  if (names.size() == 1) return names[0];
  const std::string last = names.back();
  names.pop_back();
  return ks::StrCat(absl::StrJoin(names, ", "), " and ", last);
}

// The numbers only choose the row, while text is what the reader sees for {v}. Empty when no row
// fits or the row has no note, so an empty result does not prove the version is supported.
std::string VersionNote(const Matrix& matrix, std::string_view family, std::string_view text,
                        int major, int minor) {
  const Version* version = VersionFor(matrix, family, major, minor);
  if (version == nullptr || version->note.empty()) return "";
  std::string note = absl::StrReplaceAll(version->note, {{"{v}", std::string(text)}});
  return absl::StrReplaceAll(note, {{"{supported}", JoinAnd(Supported(matrix, version->family))}});
}

// ordered_json keeps keys in the order they are added, so moving a statement changes the output.
// Optional texts that are empty leave their key out, and readers must accept its absence.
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
    // Deployments, sign_ins and encryption are written even when empty, as []; connect_with and
    // features are left out instead.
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
    // Set to an array before the loop so that an engine without queries gives [] and not a missing
    // key; fields and mistakes do the same.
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
