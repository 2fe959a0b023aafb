/*
 * Turns the records of an import session into JSON and back, copies decisions in depth and finds
 * files and items by id. StateFromJson parses the stored text and works down through files and
 * items to decisions, visibility and add results; the ToJson overloads build the same tree in the
 * other direction. Reading stored state is lenient about single fields, which fall back to a
 * default, and throws only where the state, a set of decisions or a decision has the wrong shape.
 * ItemUpdateFromJson reads a change request and is strict about types instead. A new field must be
 * added to both directions, or it is lost when the state is next stored and read.
 */
#include "imports/session.h"

#include "base/errors.h"
#include "base/time.h"

namespace ks::imports {
namespace {

// Readers that take a missing or null key as the field's zero value.
std::string Text(const Json& json, std::string_view key) {
  // A value of another type is treated like a missing one. find on a JSON value that is not an
  // object gives end(), so even a malformed list entry reads as a record of defaults instead of
  // throwing.
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t Int(const Json& json, std::string_view key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number()) return 0;
  // Integers are read directly because a double cannot hold every 64-bit value exactly. A number
  // written with a fraction is cut toward zero: 12.9 becomes 12.
  return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
}

// Only true and false count; a number or a text such as "true" gives the fallback.
bool Flag(const Json& json, std::string_view key, bool fallback) {
  auto it = json.find(key);
  return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::map<std::string, std::string> TextMap(const Json& json, std::string_view key) {
  std::map<std::string, std::string> out;
  auto it = json.find(key);
  if (it == json.end() || !it->is_object()) return out;
  for (const auto& [name, value] : it->items()) {
    // Values that are not text are dropped one by one and the rest are kept: {"rate": "1.1", "x":
    // 5} gives only rate.
    if (value.is_string()) out[name] = value.get<std::string>();
  }
  return out;
}

// Returns a reference, either into json or to the shared empty array, so the caller must keep json
// alive while it loops. The static array gives the reference something lasting to point to when
// the key is missing or is not a list.
const Json& ListAt(const Json& json, std::string_view key) {
  static const Json kEmpty = Json::array();
  auto it = json.find(key);
  return it != json.end() && it->is_array() ? *it : kEmpty;
}

store::Visibility VisibilityFromJson(const Json& json) {
  store::Visibility out{.min_role = Text(json, "min_role")};
  for (const Json& group : ListAt(json, "groups")) {
    if (group.is_number_integer()) out.groups.push_back(group.get<int64_t>());
  }
  return out;
}

FileEntry FileFromJson(const Json& json) {
  FileEntry out{.id = Int(json, "id"),
                .name = Text(json, "name"),
                .size = Int(json, "size"),
                .format = Text(json, "format")};
  for (const Json& sheet : ListAt(json, "sheets")) {
    out.sheets.push_back({.name = Text(sheet, "name"),
                          .rows = Int(sheet, "rows"),
                          .columns = Int(sheet, "columns")});
  }
  return out;
}

Item ItemFromJson(const Json& json) {
  // Each field named here takes the reader's result and not the initialiser in Item, so a missing
  // mode reads as empty text and not as "new"; remember keeps its default only because true is
  // passed as the fallback. Fields left out, such as visibility and added, start from Item's own
  // defaults.
  Item out{.id = Int(json, "id"),
           .file_id = Int(json, "file_id"),
           .sheet = Text(json, "sheet"),
           .name = Text(json, "name"),
           .mode = Text(json, "mode"),
           .target_source_id = Int(json, "target_source_id"),
           .on_upload = Text(json, "on_upload"),
           .remember = Flag(json, "remember", true),
           .remembered = Int(json, "remembered"),
           .profile_id = Int(json, "profile_id"),
           .profile_checked = Flag(json, "profile_checked", false),
           .hints = TextMap(json, "hints"),
           .rows = Int(json, "rows"),
           .columns = Int(json, "columns"),
           .found = Int(json, "found"),
           .needs_open = Int(json, "needs_open"),
           .analysed = Flag(json, "analysed", false),
           .error = Text(json, "error")};
  // Without a visibility object the item keeps the default from Item, whose min_role is "user".
  if (auto it = json.find("visibility"); it != json.end() && it->is_object()) {
    out.visibility = VisibilityFromJson(*it);
  }
  if (auto it = json.find("decisions"); it != json.end()) out.decisions = DecisionsFromJson(*it);
  // added stays absent unless an object is stored, so its presence tells an item that was added
  // from one that was not.
  if (auto it = json.find("added"); it != json.end() && it->is_object()) {
    out.added = AddResultFromJson(*it);
  }
  return out;
}

}  // namespace

// A unique_ptr cannot be copied, so the copy clones the decision behind undone and owns it alone.
// The clone goes through this same constructor and stops where undone is null.
Decision::Decision(const Decision& other)
    : action(other.action),
      params(other.params),
      by(other.by),
      undone(other.undone ? std::make_unique<Decision>(*other.undone) : nullptr) {}

Decision& Decision::operator=(const Decision& other) {
  // The full copy is made first and then moved in. If copying throws, this object is unchanged,
  // and assigning a decision from its own undone works because the source is copied before the old
  // undone is released.
  if (this != &other) *this = Decision(other);
  return *this;
}

// The pointer leads into the files vector, so adding or removing files can leave it dangling. An
// unknown id gives null.
FileEntry* State::FindFile(int64_t file_id) {
  for (FileEntry& file : files) {
    if (file.id == file_id) return &file;
  }
  return nullptr;
}

const FileEntry* State::FindFile(int64_t file_id) const {
  // The cast only shares the search: the other overload changes nothing, and the result is const
  // again on return.
  return const_cast<State*>(this)->FindFile(file_id);
}

// As with FindFile, the pointer lasts only until the items vector changes, and callers must test
// it for null.
Item* State::FindItem(int64_t item_id) {
  for (Item& item : items) {
    if (item.id == item_id) return &item;
  }
  return nullptr;
}

Json ToJson(const Decision& decision) {
  Json out = {{"action", decision.action}};
  if (!decision.params.empty()) out["params"] = decision.params;
  out["by"] = decision.by;
  // Calls itself for the decision that was taken back, so undone is written in the same form
  // DecisionFromJson reads.
  if (decision.undone) out["undone"] = ToJson(*decision.undone);
  return out;
}

Json ToJson(const Decisions& decisions) {
  // Starts as an object so that no decisions are written as {} and not as null.
  Json out = Json::object();
  for (const auto& [id, decision] : decisions) out[id] = ToJson(decision);
  return out;
}

Json ToJson(const store::Visibility& visibility) {
  return {{"min_role", visibility.min_role}, {"groups", visibility.groups}};
}

Json ToJson(const AddResult& result) {
  return {{"source_id", result.source_id},
          {"source_name", result.source_name},
          {"mode", result.mode},
          {"dataset_id", result.dataset_id},
          {"table", result.table},
          {"rows_loaded", result.rows_loaded},
          {"rows_rejected", result.rows_rejected},
          {"set_aside", result.set_aside},
          {"totals_removed", result.totals_removed},
          {"columns", result.columns},
          {"values_changed", result.values_changed},
          {"personal", result.personal},
          {"remembered", result.remembered},
          {"status", result.status},
          {"added_at", FormatRFC3339Nano(result.added_at)}};
}

Json ToJson(const FileEntry& file) {
  Json sheets = Json::array();
  for (const SheetInfo& sheet : file.sheets) {
    sheets.push_back({{"name", sheet.name}, {"rows", sheet.rows}, {"columns", sheet.columns}});
  }
  return {{"id", file.id},
          {"name", file.name},
          {"size", file.size},
          {"format", file.format},
          {"sheets", std::move(sheets)}};
}

Json ToJson(const Item& item) {
  Json out = {{"id", item.id},
              {"file_id", item.file_id},
              {"sheet", item.sheet},
              {"name", item.name},
              {"mode", item.mode}};
  // A zero id means there is none and its key is left out; reading a missing key gives 0 again, so
  // nothing is lost on the way. profile_id, hints and error below follow the same rule.
  if (item.target_source_id != 0) out["target_source_id"] = item.target_source_id;
  out["on_upload"] = item.on_upload;
  out["visibility"] = ToJson(item.visibility);
  out["decisions"] = ToJson(item.decisions);
  out["remember"] = item.remember;
  out["remembered"] = item.remembered;
  if (item.profile_id != 0) out["profile_id"] = item.profile_id;
  out["profile_checked"] = item.profile_checked;
  if (!item.hints.empty()) out["hints"] = item.hints;
  out["rows"] = item.rows;
  out["columns"] = item.columns;
  out["found"] = item.found;
  out["needs_open"] = item.needs_open;
  out["analysed"] = item.analysed;
  if (!item.error.empty()) out["error"] = item.error;
  if (item.added) out["added"] = ToJson(*item.added);
  return out;
}

Json ToJson(const State& state) {
  Json files = Json::array();
  for (const FileEntry& file : state.files) files.push_back(ToJson(file));
  Json items = Json::array();
  for (const Item& item : state.items) items.push_back(ToJson(item));
  // next_id is stored with the lists so that numbering goes on after a reload and does not hand
  // out an id already in use.
  Json out = {{"files", std::move(files)}, {"items", std::move(items)}, {"next_id", state.next_id}};
  if (state.replace_source_id != 0) out["replace_source_id"] = state.replace_source_id;
  out["step"] = state.step;
  out["current_item"] = state.current_item;
  return out;
}

Json ToJson(const Session& session) {
  Json out = {{"id", session.id},
              {"status", session.status},
              {"created_at", FormatRFC3339Nano(session.created_at)},
              {"updated_at", FormatRFC3339Nano(session.updated_at)},
              {"expires_at", FormatRFC3339Nano(session.expires_at)}};
  Json state = ToJson(session.state);
  // Lifts the state's keys to the top level beside the session's own. An equal key would overwrite
  // the one set above, so State must not gain a key called id, status, created_at, updated_at or
  // expires_at. Moving the values is fine because state is a local built just for this.
  for (auto& [key, value] : state.items()) out[key] = std::move(value);
  if (!session.replace_source_name.empty()) {
    out["replace_source_name"] = session.replace_source_name;
  }
  return out;
}

Decision DecisionFromJson(const Json& json) {
  if (!json.is_object()) throw InvalidArgument("a decision is not an object");
  Decision out(Text(json, "action"), TextMap(json, "params"), Text(json, "by"));
  // An undone that is not an object is ignored, whereas a decision that is itself not an object
  // throws.
  if (auto it = json.find("undone"); it != json.end() && it->is_object()) {
    out.undone = std::make_unique<Decision>(DecisionFromJson(*it));
  }
  return out;
}

Decisions DecisionsFromJson(const Json& json) {
  Decisions out;
  // Null is accepted as no decisions, but a list or a text throws, and so does any single entry
  // that is not an object.
  if (json.is_null()) return out;
  if (!json.is_object()) throw InvalidArgument("decisions are not an object");
  for (const auto& [id, decision] : json.items()) out[id] = DecisionFromJson(decision);
  return out;
}

AddResult AddResultFromJson(const Json& json) {
  // A missing or unreadable added_at becomes the Unix epoch, 1970-01-01 UTC, and does not fail the
  // read. The personal list needs a check on each name, so it is filled afterwards.
  AddResult out{.source_id = Int(json, "source_id"),
                .source_name = Text(json, "source_name"),
                .mode = Text(json, "mode"),
                .dataset_id = Int(json, "dataset_id"),
                .table = Text(json, "table"),
                .rows_loaded = Int(json, "rows_loaded"),
                .rows_rejected = Int(json, "rows_rejected"),
                .set_aside = Int(json, "set_aside"),
                .totals_removed = Int(json, "totals_removed"),
                .columns = Int(json, "columns"),
                .values_changed = Int(json, "values_changed"),
                .remembered = Flag(json, "remembered", false),
                .status = Text(json, "status"),
                .added_at = ParseRFC3339(Text(json, "added_at")).value_or(absl::UnixEpoch())};
  for (const Json& name : ListAt(json, "personal")) {
    if (name.is_string()) out.personal.push_back(name.get<std::string>());
  }
  return out;
}

State StateFromJson(std::string_view text) {
  // With exceptions off, text that does not parse gives a discarded value, so bad JSON and valid
  // JSON of the wrong kind, such as [], both end in the same InvalidArgument.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    throw InvalidArgument("the import's stored state is not a JSON object");
  }
  State out{.next_id = Int(json, "next_id"),
            .replace_source_id = Int(json, "replace_source_id"),
            .step = Text(json, "step"),
            .current_item = Int(json, "current_item")};
  for (const Json& file : ListAt(json, "files")) out.files.push_back(FileFromJson(file));
  // An exception from one item's decisions passes through here, so the state is read whole or not
  // at all.
  for (const Json& item : ListAt(json, "items")) out.items.push_back(ItemFromJson(item));
  return out;
}

ItemUpdate ItemUpdateFromJson(const Json& json) {
  if (!json.is_object()) throw InvalidArgument("the change is not an object");
  ItemUpdate out;
  // Null counts as absent and leaves the field unset, while empty text is a real value: {"name":
  // ""} asks for an empty name and {"name": null} asks for no change. Any other type throws with
  // the key's name.
  auto text = [&](std::string_view key, std::optional<std::string>& field) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    if (!it->is_string()) throw InvalidArgument(std::string(key) + " is not text");
    field = it->get<std::string>();
  };
  text("sheet", out.sheet);
  text("name", out.name);
  text("mode", out.mode);
  text("on_upload", out.on_upload);
  text("step", out.step);
  if (auto it = json.find("visibility"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) throw InvalidArgument("visibility is not an object");
    // The visibility given replaces the whole value and is not merged, so a request that names
    // only min_role carries an empty list of groups.
    out.visibility = VisibilityFromJson(*it);
  }
  if (auto it = json.find("remember"); it != json.end() && !it->is_null()) {
    // Unlike Flag, which would fall back quietly, a value such as 1 or "true" is refused here.
    if (!it->is_boolean()) throw InvalidArgument("remember is not true or false");
    out.remember = it->get<bool>();
  }
  return out;
}

}  // namespace ks::imports
