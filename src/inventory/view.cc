/*
 * Turns the loaded inventory into the JSON of the components page. MakeView first maps component
 * references to names, then makes a row per component with that map, and adds the counts, the
 * report and the summary taken from the same Data. A kept advisory is matched against the bill
 * anew on each call, so its result follows the current inventory and is not stored. The inputs are
 * read and left unchanged.
 */
#include "inventory/view.h"

#include <map>

#include "base/time.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

Json ComponentRow(const Component& c, const std::map<std::string, std::string>& names) {
  std::string licence = c.LicenceText();
  Json row = {{"name", c.name},
              {"version", c.version},
              {"ecosystem", c.Ecosystem()},
              {"licence", licence.empty() ? "not stated" : licence}};
  if (c.supplier) PutText(row, "supplier", c.supplier->name);
  PutText(row, "purl", c.purl);
  // The property holds a reference, which is shown as the parent's name where that is known;
  // otherwise the reference itself is shown, so the link is not lost.
  if (const std::string ref = c.Prop("ks:part-of"); !ref.empty()) {
    const auto it = names.find(ref);
    row["part_of"] = it != names.end() ? it->second : ref;
  }
  PutText(row, "description", c.description);
  return row;
}

Json AdvisoryView(const LoadedAdvisory& kept, const Data& data, std::string_view version,
                  const VersionOrder& compare) {
  const Advisory& a = kept.advisory;
  Json view = {{"id", a.id}, {"published", a.published}};
  PutText(view, "summary", a.summary);
  view["loaded_at"] = FormatRFC3339(kept.loaded_at);
  PutText(view, "loaded_by", kept.loaded_by);
  view["fingerprint"] = kept.fingerprint;
  Json matches = Json::array();
  int64_t affecting = 0;
  // Every match is listed, including those that do not affect this program, while the affecting
  // count covers just those that do. Three matches with one affecting give three entries and a
  // count of 1.
  for (const AdvisoryMatch& m : Match(a, &data.bom, version, compare)) {
    if (m.affects) ++affecting;
    matches.push_back(ToJson(m));
  }
  view["matches"] = matches;
  view["affecting"] = affecting;
  return view;
}

}  // namespace

Json MakeView(const ViewInput& in) {
  const BOM& bom = in.data.bom;
  std::map<std::string, std::string> names;
  // The map is finished before any row is made, because a component may be part of one that comes
  // later in the bill. Components without a reference or a name are skipped, so the lookup cannot
  // yield an empty name.
  for (const Component& c : bom.components) {
    if (!c.bom_ref.empty() && !c.name.empty()) names[c.bom_ref] = c.name;
  }
  std::string product;
  std::string generated_at;
  if (bom.metadata) {
    generated_at = bom.metadata->timestamp;
    if (bom.metadata->component) product = bom.metadata->component->name;
  }
  Json view = {{"product", product},
               {"version", in.version},
               {"platform", in.data.platform},
               {"release", in.data.release}};
  PutTexts(view, "mismatch", in.data.mismatch);
  PutText(view, "serial", bom.serial_number);
  PutText(view, "generated_at", generated_at);
  Json rows = Json::array();
  for (const Component& c : bom.components) rows.push_back(ComponentRow(c, names));
  view["components"] = rows;
  Json by_ecosystem = Json::object();
  for (const auto& [word, count] : bom.CountByEcosystem()) by_ecosystem[word] = count;
  view["by_ecosystem"] = by_ecosystem;
  view["report"] = ToJson(in.data.report);
  // Without a kept advisory the key is still present and holds null.
  view["advisory"] =
      in.kept != nullptr ? AdvisoryView(*in.kept, in.data, in.version, in.compare) : Json();
  PutText(view, "advisory_error", in.load_error);
  view["can_verify"] = in.can_verify;
  view["summary"] = in.data.Summary();
  return view;
}

}  // namespace ks::inventory
