// ADVISORY.json: its strict reading, its dates and its JSON form.
#include "inventory/advisory.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

// Turns the bytes of an advisory into structs, and structs back into ordered JSON. ParseAdvisory
// is the way in: ReadAdvisory and the smaller readers take one object each after checking its
// field names, then ParseAdvisory applies the rules on content. On the way out both ToJson
// overloads go through FindingJson, so a finding looks the same in an advisory and in a match. A
// new field needs its struct member, its name in the matching field list, a read and a write.
constexpr std::string_view kFile = "ADVISORY.json";

// Each reader calls this before it takes a field, so that a misspelt name is refused instead of
// passing for an absent one.
const Json& Object(const Json& j, std::initializer_list<std::string_view> known) {
  RequireKnownFields(j, known);
  return j;
}

VersionRange ReadRange(const Json& j) {
  Object(j, {"introduced", "fixed"});
  return {.introduced = TextOf(j, "introduced"), .fixed = TextOf(j, "fixed")};
}

AdvisoryPatch ReadPatch(const Json& j) {
  Object(j, {"for", "version", "packages"});
  return {.for_release = TextOf(j, "for"),
          .version = TextOf(j, "version"),
          .packages = TextsOf(j, "packages")};
}

AdvisoryFinding ReadFinding(const Json& j) {
  Object(j, {"id", "aliases", "summary", "url", "component", "ecosystem", "affected", "versions",
             "product_versions", "severity", "fixed_in", "reachable", "status", "status_reason",
             "patches"});
  // Designated initialisers must follow the struct's order, and the next member, severity, needs a
  // check of its own first; the members from there on are therefore assigned one by one.
  AdvisoryFinding f{.id = TextOf(j, "id"),
                    .aliases = TextsOf(j, "aliases"),
                    .summary = TextOf(j, "summary"),
                    .url = TextOf(j, "url"),
                    .component = TextOf(j, "component"),
                    .ecosystem = TextOf(j, "ecosystem"),
                    .affected = ListOf<VersionRange>(j, "affected", ReadRange),
                    .versions = TextsOf(j, "versions"),
                    .product_versions = TextsOf(j, "product_versions")};
  // Without a severity the member keeps its default value, which FindingJson still writes.
  if (const Json* s = Member(j, "severity")) {
    Object(*s, {"level", "score", "vector", "source"});
    f.severity = SeverityFromJson(*s);
  }
  f.fixed_in = TextOf(j, "fixed_in");
  f.reachable = TextOf(j, "reachable");
  f.status = TextOf(j, "status");
  f.status_reason = TextOf(j, "status_reason");
  f.patches = ListOf<AdvisoryPatch>(j, "patches", ReadPatch);
  return f;
}

Advisory ReadAdvisory(std::string_view data) {
  const Json j = ParseOrderedJson(data);
  Object(j, {"format", "id", "brand", "product", "published", "summary", "findings"});
  return Advisory{.format = IntOf(j, "format"),
                  .id = TextOf(j, "id"),
                  .brand = TextOf(j, "brand"),
                  .product = TextOf(j, "product"),
                  .published = TextOf(j, "published"),
                  .summary = TextOf(j, "summary"),
                  .findings = ListOf<AdvisoryFinding>(j, "findings", ReadFinding)};
}

Json PatchJson(const AdvisoryPatch& p) {
  Json j = {{"for", p.for_release}, {"version", p.version}};
  PutTexts(j, "packages", p.packages);
  return j;
}

Json FindingJson(const AdvisoryFinding& f) {
  Json j = {{"id", f.id}};
  PutTexts(j, "aliases", f.aliases);
  PutText(j, "summary", f.summary);
  PutText(j, "url", f.url);
  j["component"] = f.component;
  j["ecosystem"] = f.ecosystem;
  if (!f.affected.empty()) {
    Json ranges = Json::array();
    for (const VersionRange& r : f.affected) {
      // A fresh Json is null; starting from an object keeps the range an object even when both its
      // ends are open.
      Json range = Json::object();
      PutText(range, "introduced", r.introduced);
      PutText(range, "fixed", r.fixed);
      ranges.push_back(range);
    }
    j["affected"] = ranges;
  }
  PutTexts(j, "versions", f.versions);
  PutTexts(j, "product_versions", f.product_versions);
  j["severity"] = ToJson(f.severity);
  PutText(j, "fixed_in", f.fixed_in);
  PutText(j, "reachable", f.reachable);
  PutText(j, "status", f.status);
  PutText(j, "status_reason", f.status_reason);
  if (!f.patches.empty()) {
    Json patches = Json::array();
    for (const AdvisoryPatch& p : f.patches) patches.push_back(PatchJson(p));
    j["patches"] = patches;
  }
  return j;
}

// Checks the shape only: 2025-13-99 passes here and fails later in AdvisoryTime. The length is
// tested first because it makes the fixed indexes valid.
bool PlainDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

// A bare date means midnight UTC, so 2025-03-01 and 2025-03-01T00:00:00Z are the same instant and
// AdvisoryStore::Save can compare one form with the other.
std::optional<absl::Time> AdvisoryTime(std::string_view text) {
  if (auto t = ParseRFC3339(text)) return t;
  // absl::ParseTime ignores surrounding spaces and accepts words such as infinite-future, so the
  // shape is settled before it is called.
  if (!PlainDate(text)) return std::nullopt;
  absl::Time t;
  std::string err;
  if (!absl::ParseTime("%Y-%m-%d", std::string(text), absl::UTCTimeZone(), &t, &err))
    return std::nullopt;
  // absl normalises 2025-02-30 to March; a date that does not stand as written is no date.
  if (absl::FormatTime("%Y-%m-%d", t, absl::UTCTimeZone()) != text) return std::nullopt;
  return t;
}

Advisory ParseAdvisory(std::string_view data) {
  Advisory a;
  // The fault keeps its type and gains the file name, so callers still catch InvalidArgument.
  try {
    a = ReadAdvisory(data);
  } catch (const InvalidArgument& e) {
    throw InvalidArgument(absl::StrFormat("%s cannot be read: %s", kFile, e.what()));
  }
  if (a.format != 1) {
    throw InvalidArgument(
        absl::StrFormat("%s is format %d; this program reads format %d", kFile, a.format, 1));
  }
  if (a.id.empty() || a.brand.empty() || a.published.empty()) {
    throw InvalidArgument(absl::StrFormat("%s lacks its id, brand or date", kFile));
  }
  // Save orders advisories by this date, so it has to parse; the text itself is kept as written.
  if (!AdvisoryTime(a.published)) {
    throw InvalidArgument(
        absl::StrFormat("%s: the date %s is not YYYY-MM-DD", kFile, Quote(a.published)));
  }
  for (const AdvisoryFinding& f : a.findings) {
    if (f.id.empty() || f.component.empty()) {
      throw InvalidArgument(
          absl::StrFormat("%s lists a finding without its id or component", kFile));
    }
    // Affects looks at these two lists alone, so a finding with neither could match no version.
    // Entries in product_versions do not make up for them.
    if (f.affected.empty() && f.versions.empty()) {
      throw InvalidArgument(absl::StrFormat("%s: %s names no affected versions", kFile, f.id));
    }
  }
  return a;
}

Json ToJson(const Advisory& a) {
  Json j = {{"format", a.format},
            {"id", a.id},
            {"brand", a.brand},
            {"product", a.product},
            {"published", a.published}};
  PutText(j, "summary", a.summary);
  // Starting from an array makes an advisory without findings give [] and not null.
  Json findings = Json::array();
  for (const AdvisoryFinding& f : a.findings) findings.push_back(FindingJson(f));
  j["findings"] = findings;
  return j;
}

// Adds the outcome to the finding's own fields: "patches" stays the full list, while "patch" is
// the one chosen for the running release and is left out when none fits.
Json ToJson(const AdvisoryMatch& m) {
  Json j = FindingJson(m.finding);
  j["affects"] = m.affects;
  PutText(j, "installed", m.installed);
  j["why"] = m.why;
  if (m.patch) j["patch"] = PatchJson(*m.patch);
  return j;
}

std::string Advisory::Marshal() const { return Indented(ToJson(*this), /*escape_html=*/false); }

}  // namespace ks::inventory
