/*
 * Turns a pack's record into JSON for storage and status answers, and reads the stored form back.
 * RecordJson builds the object that ToJson dumps as text, and ParseRecord takes that text apart
 * with Take and ListAt. The two directions share nothing but the key names, so a field added or
 * renamed on one side has to change on the other too, or its value is lost on the way through the
 * settings.
 */
#include "industry/record.h"

#include <nlohmann/json.hpp>

#include "base/strings.h"

namespace ks::industry {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// An absent or null key leaves the field at its default, which lets records stored without that
// key still load. A value of the wrong type throws from get_to, and ParseRecord turns that into no
// record.
template <class T>
void Take(const json& object, const char* key, T& field) {
  if (const auto it = object.find(key); it != object.end() && !it->is_null()) it->get_to(field);
}

// The list under `key`; an empty one when absent, and a decoding error when it is not a list.
json ListAt(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return json::array();
  if (!it->is_array())
    throw json::type_error::create(302, std::string(key) + " is not a list", &object);
  // Returned by value, so the temporary lives for the whole range-for loop that reads it.
  return *it;
}

}  // namespace

std::string RecordKey(int64_t source_id) { return StrCat("industry.source.", source_id); }

// dump throws on text that is not valid UTF-8; the service builds this text before Commit, so such
// a failure stores nothing.
std::string ToJson(const Record& r) { return RecordJson(r).dump(); }

ordered_json RecordJson(const Record& r) {
  ordered_json j;
  j["pack"] = r.pack;
  j["state"] = r.state;
  if (r.paused) j["paused"] = true;
  j["by"] = r.by;
  j["at"] = r.at;
  // An omitted list reads back as an empty one, because ListAt answers an absent key with an empty
  // array.
  if (!r.measures.empty()) {
    auto& list = j["measures"] = ordered_json::array();
    for (const Added& a : r.measures) {
      list.push_back(
          {{"id", a.id}, {"name", a.name}, {"table", a.table}, {"expression", a.expression}});
    }
  }
  // Each was_ value sits beside the one that replaced it: an undo compares the new values with the
  // dictionary and restores the old ones.
  if (!r.columns.empty()) {
    auto& list = j["columns"] = ordered_json::array();
    for (const Marked& m : r.columns) {
      list.push_back({{"table", m.table},
                      {"column", m.column},
                      {"role", m.role},
                      {"meaning", m.meaning},
                      {"was_meaning", m.was_meaning},
                      {"personal", m.personal},
                      {"was_personal", m.was_personal},
                      {"chat_name", m.chat_name},
                      {"was_chat_name", m.was_chat_name},
                      {"created", m.created}});
    }
  }
  if (!r.skipped.empty()) {
    auto& list = j["skipped"] = ordered_json::array();
    for (const Skipped& s : r.skipped)
      list.push_back({{"measure", s.measure}, {"table", s.table}, {"why", s.why}});
  }
  if (!r.tables.empty()) {
    auto& list = j["tables"] = ordered_json::array();
    for (const TableNote& t : r.tables) {
      ordered_json note = {{"table", t.table}, {"roles", t.roles}, {"once", t.once}};
      if (!t.note.empty()) note["note"] = t.note;
      list.push_back(std::move(note));
    }
  }
  return j;
}

std::optional<Record> ParseRecord(std::string_view text) {
  if (text.empty()) return std::nullopt;
  try {
    const json j = json::parse(text);
    if (!j.is_object()) return std::nullopt;
    Record r;
    Take(j, "pack", r.pack);
    Take(j, "state", r.state);
    Take(j, "paused", r.paused);
    Take(j, "by", r.by);
    Take(j, "at", r.at);
    for (const json& item : ListAt(j, "measures")) {
      Added& a = r.measures.emplace_back();
      Take(item, "id", a.id);
      Take(item, "name", a.name);
      Take(item, "table", a.table);
      Take(item, "expression", a.expression);
    }
    for (const json& item : ListAt(j, "columns")) {
      Marked& m = r.columns.emplace_back();
      Take(item, "table", m.table);
      Take(item, "column", m.column);
      Take(item, "role", m.role);
      Take(item, "meaning", m.meaning);
      Take(item, "was_meaning", m.was_meaning);
      Take(item, "personal", m.personal);
      Take(item, "was_personal", m.was_personal);
      Take(item, "chat_name", m.chat_name);
      Take(item, "was_chat_name", m.was_chat_name);
      Take(item, "created", m.created);
    }
    for (const json& item : ListAt(j, "skipped")) {
      Skipped& s = r.skipped.emplace_back();
      Take(item, "measure", s.measure);
      Take(item, "table", s.table);
      Take(item, "why", s.why);
    }
    for (const json& item : ListAt(j, "tables")) {
      TableNote& t = r.tables.emplace_back();
      Take(item, "table", t.table);
      Take(item, "roles", t.roles);
      Take(item, "once", t.once);
      Take(item, "note", t.note);
    }
    return r;
  } catch (const json::exception&) {
    // One bad field rejects the whole record, so a caller never acts on a partly filled list.
    return std::nullopt;
  }
}

}  // namespace ks::industry
