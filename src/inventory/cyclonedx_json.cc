// The CycloneDX records to and from JSON, members in CycloneDX's order.
#include "base/errors.h"
#include "base/json.h"
#include "inventory/cyclonedx.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

Json OrgJson(const Org& o) {
  Json j = {{"name", o.name}};
  PutTexts(j, "url", o.url);
  return j;
}

// A missing member stays nullopt rather than becoming an Org with empty fields, so writing the
// document back does not add a supplier.
std::optional<Org> ReadOrg(const Json& j, std::string_view key) {
  const Json* m = Member(j, key);
  if (m == nullptr) return std::nullopt;
  return Org{.name = TextOf(*m, "name"), .url = TextsOf(*m, "url")};
}

Json PropertiesJson(const std::vector<Property>& props) {
  Json out = Json::array();
  for (const Property& p : props) out.push_back({{"name", p.name}, {"value", p.value}});
  return out;
}

std::vector<Property> ReadProperties(const Json& j) {
  return ListOf<Property>(j, "properties", [](const Json& p) {
    return Property{.name = TextOf(p, "name"), .value = TextOf(p, "value")};
  });
}

// The counterpart of ToJson for a component: a field added to one must be added to the other. A
// member not read here is lost when the document is written again.
Component ReadComponent(const Json& j) {
  Component c;
  c.type = TextOf(j, "type");
  c.bom_ref = TextOf(j, "bom-ref");
  c.supplier = ReadOrg(j, "supplier");
  c.name = TextOf(j, "name");
  c.version = TextOf(j, "version");
  c.description = TextOf(j, "description");
  c.licenses = ListOf<LicenseChoice>(j, "licenses", [](const Json& l) {
    LicenseChoice choice{.expression = TextOf(l, "expression")};
    // Both forms are read without choosing between them; LicenceText decides which one counts.
    if (const Json* lic = Member(l, "license")) {
      choice.license = License{.id = TextOf(*lic, "id"), .name = TextOf(*lic, "name")};
    }
    return choice;
  });
  c.hashes = ListOf<Hash>(j, "hashes", [](const Json& h) {
    return Hash{.alg = TextOf(h, "alg"), .content = TextOf(h, "content")};
  });
  c.cpe = TextOf(j, "cpe");
  c.purl = TextOf(j, "purl");
  c.properties = ReadProperties(j);
  return c;
}

std::vector<Component> ReadComponents(const Json& j) {
  return ListOf<Component>(j, "components", ReadComponent);
}

Json ComponentsJson(const std::vector<Component>& list) {
  // Starting from an explicit array makes an empty list come out as "[]" and not as null.
  Json out = Json::array();
  for (const Component& c : list) out.push_back(ToJson(c));
  return out;
}

Json MetadataJson(const Metadata& m) {
  Json j = Json::object();
  PutText(j, "timestamp", m.timestamp);
  // Tests whether the list is set, not whether it has items, so an empty tools list is still
  // written, wrapped in its "components" object.
  if (m.tools) j["tools"] = {{"components", ComponentsJson(*m.tools)}};
  if (m.component) j["component"] = ToJson(*m.component);
  if (m.supplier) j["supplier"] = OrgJson(*m.supplier);
  if (!m.properties.empty()) j["properties"] = PropertiesJson(m.properties);
  return j;
}

Metadata ReadMetadata(const Json& j) {
  Metadata m;
  m.timestamp = TextOf(j, "timestamp");
  // Tools in any form but an object leave `tools` unset, so they are not written back either.
  if (const Json* tools = Member(j, "tools")) {
    // CycloneDX 1.4 wrote tools as a list of its own kind; only the 1.5 form is read.
    if (tools->is_object()) m.tools = ReadComponents(*tools);
  }
  if (const Json* c = Member(j, "component")) m.component = ReadComponent(*c);
  m.supplier = ReadOrg(j, "supplier");
  m.properties = ReadProperties(j);
  return m;
}

// Copies the list whole without looking at its items, which is how dependencies and
// vulnerabilities pass through as read. A missing member gives an empty list; any other JSON type
// throws.
Json ListOrEmpty(const Json* m) {
  if (m == nullptr) return Json::array();
  if (!m->is_array()) throw InvalidArgument("a list member is not a list");
  return *m;
}

}  // namespace

// Json keeps members in the order they are added, so the order of these statements is the order in
// the document. It also feeds the hash in BOM::Sort: moving a line changes the serial numbers.
Json ToJson(const Component& c) {
  Json j = {{"type", c.type}};
  PutText(j, "bom-ref", c.bom_ref);
  if (c.supplier) j["supplier"] = OrgJson(*c.supplier);
  // Type and name are written even when empty, unlike the optional texts around them.
  j["name"] = c.name;
  PutText(j, "version", c.version);
  PutText(j, "description", c.description);
  if (!c.licenses.empty()) {
    Json list = Json::array();
    for (const LicenseChoice& l : c.licenses) {
      Json choice = Json::object();
      // An expression is written beside the license when both are set, so a choice read with both
      // keeps both.
      if (l.license) {
        Json lic = Json::object();
        PutText(lic, "id", l.license->id);
        PutText(lic, "name", l.license->name);
        choice["license"] = lic;
      }
      PutText(choice, "expression", l.expression);
      list.push_back(choice);
    }
    j["licenses"] = list;
  }
  if (!c.hashes.empty()) {
    Json list = Json::array();
    for (const Hash& h : c.hashes) list.push_back({{"alg", h.alg}, {"content", h.content}});
    j["hashes"] = list;
  }
  PutText(j, "cpe", c.cpe);
  PutText(j, "purl", c.purl);
  if (!c.properties.empty()) j["properties"] = PropertiesJson(c.properties);
  return j;
}

Json ToJson(const BOM& bom) {
  Json j = {{"bomFormat", bom.bom_format}, {"specVersion", bom.spec_version}};
  // BOM::Sort relies on an emptied serial being left out here, so that the old one does not reach
  // the new hash.
  PutText(j, "serialNumber", bom.serial_number);
  j["version"] = bom.version;
  if (bom.metadata) j["metadata"] = MetadataJson(*bom.metadata);
  // The components list is written even when empty, while empty dependencies and vulnerabilities
  // are left out.
  j["components"] = ComponentsJson(bom.components);
  if (!bom.dependencies.empty()) j["dependencies"] = bom.dependencies;
  if (!bom.vulnerabilities.empty()) j["vulnerabilities"] = bom.vulnerabilities;
  return j;
}

BOM BOMFromJson(const Json& j) {
  if (!j.is_object()) throw InvalidArgument("the bill of materials is not a JSON object");
  BOM bom;
  // The format name and version are stored as read and not compared with the ones New writes.
  bom.bom_format = TextOf(j, "bomFormat");
  bom.spec_version = TextOf(j, "specVersion");
  bom.serial_number = TextOf(j, "serialNumber");
  bom.version = IntOf(j, "version");
  if (const Json* m = Member(j, "metadata")) bom.metadata = ReadMetadata(*m);
  bom.components = ReadComponents(j);
  // A missing list and an empty one both become an empty array, so the two cannot be told apart
  // afterwards.
  bom.dependencies = ListOrEmpty(Member(j, "dependencies"));
  bom.vulnerabilities = ListOrEmpty(Member(j, "vulnerabilities"));
  return bom;
}

// Parsing into ordered JSON keeps the members of the carried lists in their original order when
// the document is written again.
BOM ParseBOM(std::string_view text) { return BOMFromJson(ParseOrderedJson(text)); }

std::string BOM::Marshal() const { return Indented(ToJson(*this), /*escape_html=*/false); }

}  // namespace ks::inventory
