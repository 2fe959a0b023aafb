// The map as JSON: members marked optional are left out when empty, lists are always written.
#include "base/errors.h"
#include "netmap/map.h"

namespace ks::netmap {
namespace {

void Put(nlohmann::ordered_json& out, const char* key, const std::string& value) {
  if (!value.empty()) out[key] = value;
}

nlohmann::ordered_json List(const std::vector<std::string>& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const std::string& item : list) out.push_back(item);
  return out;
}

// A missing key and an explicit null both leave the target at its default, which is how members
// omitted by ToJson come back. A value of another type, such as the string "443" for the integer
// port, is reported under its key.
template <class T>
void Take(const nlohmann::json& object, const char* key, T& into) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return;
  try {
    it->get_to(into);
  } catch (const nlohmann::json::exception&) {  // said as the peer's fault, naming the key
    Errorf<InvalidArgument>("network map: %s has the wrong type", key);
  }
}

// Only types are checked: unknown keys are ignored, and values such as the direction are taken as
// they come.
Flow FlowFromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw InvalidArgument("network map: a flow is not an object");
  Flow f;
  Take(j, "id", f.id);
  Take(j, "direction", f.direction);
  Take(j, "from", f.from);
  Take(j, "to", f.to);
  Take(j, "host", f.host);
  Take(j, "port", f.port);
  Take(j, "proto", f.proto);
  Take(j, "service", f.service);
  Take(j, "encryption", f.encryption);
  Take(j, "plain", f.plain);
  Take(j, "purpose", f.purpose);
  Take(j, "where", f.where);
  Take(j, "note", f.note);
  Take(j, "url", f.url);
  Take(j, "checkable", f.checkable);
  Take(j, "optional", f.optional);
  return f;
}

}  // namespace

// Keys appear in the order they are assigned here, as ordered_json keeps insertion order.
// FlowFromJson reads the same keys, so a new member needs a line in both or it is lost on the way.
nlohmann::ordered_json ToJson(const Flow& f) {
  nlohmann::ordered_json out;
  out["id"] = f.id;
  out["direction"] = f.direction;
  out["from"] = f.from;
  out["to"] = f.to;
  Put(out, "host", f.host);
  // 0 is the default port of a Flow, so leaving it out reads back as the same value.
  if (f.port != 0) out["port"] = f.port;
  out["proto"] = f.proto;
  out["service"] = f.service;
  Put(out, "encryption", f.encryption);
  if (f.plain) out["plain"] = true;
  out["purpose"] = f.purpose;
  Put(out, "where", f.where);
  Put(out, "note", f.note);
  Put(out, "url", f.url);
  if (f.checkable) out["checkable"] = true;
  if (f.optional) out["optional"] = true;
  return out;
}

nlohmann::ordered_json ToJson(const Map& map) {
  nlohmann::ordered_json out;
  out["edition"] = map.edition;
  // Set to an empty array first, so that a map without flows writes [] and not a missing key.
  out["flows"] = nlohmann::ordered_json::array();
  for (const Flow& flow : map.flows) out["flows"].push_back(ToJson(flow));
  out["not_needed"] = List(map.not_needed);
  Put(out, "proxy", map.proxy);
  out["allow"] = List(map.allow);
  if (map.partial) out["partial"] = true;
  // Unlike not_needed and allow, this list is left out when empty; MapFromJson then leaves it
  // empty too.
  if (!map.this_computer.empty()) out["this_computer"] = List(map.this_computer);
  return out;
}

Map MapFromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw InvalidArgument("network map: not a JSON object");
  Map map;
  Take(json, "edition", map.edition);
  if (auto flows = json.find("flows"); flows != json.end() && !flows->is_null()) {
    if (!flows->is_array()) throw InvalidArgument("network map: flows is not a list");
    // One flow that is not an object or has a mistyped member throws and so rejects the whole map;
    // no partly read map is returned.
    for (const nlohmann::json& flow : *flows) map.flows.push_back(FlowFromJson(flow));
  }
  Take(json, "not_needed", map.not_needed);
  Take(json, "proxy", map.proxy);
  Take(json, "allow", map.allow);
  Take(json, "partial", map.partial);
  Take(json, "this_computer", map.this_computer);
  return map;
}

}  // namespace ks::netmap
