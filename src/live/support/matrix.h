// File: live/support/matrix.h
//
// Which database versions this program supports and how well. Each version range of each
// product carries a tier ("tested", "tested_warning", "expected", "unsupported"), the evidence
// behind it, advice and, for some, a note a connector shows when it meets that version.
//
// The matrix is built once (Get() builds it on first use against the current time); versions
// whose vendor support has ended by then drop from "tested" to "tested_warning". Build() makes
// a matrix for any moment, so the calendar can be injected in tests.
//
// Thread safety: a built Matrix is never changed; any number of threads may read it.
//
// Example:
//   const Version* v = VersionFor("postgres", 16, 0);             // pg16
//   std::string note = VersionNote("postgres", "PostgreSQL 13", 13, 0);
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ks::live::support {

inline constexpr std::string_view kTierTested = "tested";
inline constexpr std::string_view kTierTestedWarning = "tested_warning";
inline constexpr std::string_view kTierExpected = "expected";
inline constexpr std::string_view kTierUnsupported = "unsupported";

// The people's label of a tier; an unknown tier is returned unchanged.
std::string TierLabel(std::string_view tier);

struct Ver {
  int major = 0;
  int minor = 0;
};

struct Version {
  std::string id;       // "pg17"
  std::string product;  // "PostgreSQL", "MySQL", "MariaDB", "SQL Server", "Oracle"
  std::string name;     // "17", "9.0 – 9.6"
  std::string kind;     // "LTS", "innovation", "rolling" or ""
  Ver from;
  Ver to;  // 0.0: no upper bound
  std::string tier;
  std::string end_of_support;
  std::string evidence;
  std::string advice;
  std::string note;    // template with {v} and {supported}; "" when none
  std::string family;  // the family of `product`
};

// A deployment, way to connect, sign-in, encryption mode or feature, with its tier.
struct Item {
  std::string id;
  std::string name;
  std::string tier;
  std::string evidence;
  std::string advice;
  std::string detected;  // how a connection test recognises it
};

// A login script; `template_text` holds ${user}, ${db} and ${schema} placeholders.
struct Script {
  std::string id;
  std::string title;
  std::string when;
  std::string template_text;
};

// SQL a DBA can run to find something out.
struct Query {
  std::string label;
  std::string sql;
};

// Help beside one connection setting on the support page.
struct FieldHelp {
  std::string id;
  std::string label;
  std::string help;
};

struct Mistake {
  std::string title;
  std::string symptom;
  std::string fix;
};

struct Engine {
  std::string engine;  // "postgres", "mysql", "mssql", "oracle"
  std::string label;
  std::string summary;
  std::string dba_needs;
  std::vector<Version> versions;  // newest first within each product
  std::vector<Item> deployments;
  std::vector<Item> connect_with;
  std::vector<Item> sign_ins;
  std::vector<Item> encryption;
  std::vector<Item> features;
  std::vector<Script> scripts;
  std::vector<std::string> dba_steps;
  std::vector<Query> find_version;
  std::vector<FieldHelp> fields;
  std::vector<Mistake> mistakes;
  std::vector<std::string> advice;

  // The item with `id` in the list named "deployments", "connect_with", "sign_ins",
  // "encryption" or "features"; null for another list name or an unknown id.
  const Item* FindItem(std::string_view list, std::string_view id) const;
};

// One line of the assessment of a connected server: what was found, matched against the
// matrix.
struct Line {
  std::string label;
  std::string value;
  std::string tier;
  std::string tier_label;
  std::string status;  // "ok" or "block", on the login line only
  std::string evidence;
  std::string advice;
};

struct Matrix {
  std::string verified;
  std::vector<Engine> engines;  // postgres, mysql, mssql, oracle
};

// The matrix as it stands at `now`: a tested version whose vendor support ended more than a
// day before `now` is "tested_warning", with advice and a note that give the date.
Matrix Build(absl::Time now);

// The process's matrix, built on first use at the time of that use.
const Matrix& Get();

// The engine record of `engine`, or null.
const Engine* For(const Matrix& matrix, std::string_view engine);

// The first version entry of the family's product covering major.minor, or null for an unknown
// family or an uncovered version.
const Version* VersionFor(const Matrix& matrix, std::string_view family, int major, int minor);
inline const Version* VersionFor(std::string_view family, int major, int minor) {
  return VersionFor(Get(), family, major, minor);
}

// The names of the family's tested versions, in matrix order (newest first).
std::vector<std::string> Supported(const Matrix& matrix, std::string_view family);

// Oldest first for reading: {"18","17","16"} gives "16, 17 and 18".
std::string JoinAnd(std::vector<std::string> names);

// The note a connector shows for this server version, or "" when there is none.
std::string VersionNote(const Matrix& matrix, std::string_view family, std::string_view text,
                        int major, int minor);
inline std::string VersionNote(std::string_view family, std::string_view text, int major,
                               int minor) {
  return VersionNote(Get(), family, text, major, minor);
}

// The product a family names ("MariaDB" for "mariadb"), or "" for an unknown family.
std::string FamilyProduct(std::string_view family);

// The support page's JSON of the matrix.
nlohmann::ordered_json ToJson(const Matrix& matrix);

}  // namespace ks::live::support
