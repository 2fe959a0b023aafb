// File: imports/session.h
//
// The records of one import session. `State` is what the application database keeps (as JSON
// in import_sessions.state): the uploaded files, the items made from them (one item is one
// table to be made: a delimited or Parquet file, or one sheet of a workbook), the decisions
// taken on each item's issues and the wizard's step. `Session` is what the browser receives:
// the stored row's id, status and times with the state's keys beside them. The state never
// holds a file's rows.
//
// Plain values with their JSON forms; no locking of their own (the Manager holds a session's
// mutex around every change).
//
// Example:
//   State state = StateFromJson(row.state);
//   state.items.push_back(Item{.id = ++state.next_id, .file_id = 1, .name = "Sales"});
//   row.state = ToJson(state).dump();
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sources.h"

namespace ks::imports {

using Json = nlohmann::ordered_json;

struct SheetInfo {
  std::string name = {};
  int64_t rows = 0;
  int64_t columns = 0;
};

struct FileEntry {
  int64_t id = 0;
  std::string name = {};    // the last element of the uploaded name
  int64_t size = 0;         // bytes
  std::string format = {};  // "excel", "excel_legacy", "parquet" or "delimited"
  std::vector<SheetInfo> sheets = {};
};

// A choice taken on one issue of an item.
struct Decision {
  std::string action = {};
  std::map<std::string, std::string> params = {};  // left out of JSON when empty
  std::string by = {};                             // "you", "auto" or "remembered"
  // On the record an undo left: the decision it took back (one level deep).
  std::unique_ptr<Decision> undone = {};

  Decision() = default;
  Decision(std::string action, std::map<std::string, std::string> params, std::string by)
      : action(std::move(action)), params(std::move(params)), by(std::move(by)) {}
  Decision(const Decision& other);
  Decision& operator=(const Decision& other);
  Decision(Decision&&) noexcept = default;
  Decision& operator=(Decision&&) noexcept = default;
};

using Decisions = std::map<std::string, Decision>;

// What adding one item gave; kept on the item once it is added.
struct AddResult {
  int64_t source_id = 0;
  std::string source_name = {};
  std::string mode = {};
  int64_t dataset_id = 0;
  std::string table = {};
  int64_t rows_loaded = 0;
  int64_t rows_rejected = 0;
  int64_t set_aside = 0;
  int64_t totals_removed = 0;
  int64_t columns = 0;
  int64_t values_changed = 0;
  std::vector<std::string> personal = {};
  bool remembered = false;
  std::string status = {};  // "healthy" or "failing"
  absl::Time added_at = {};
};

struct Item {
  int64_t id = 0;
  int64_t file_id = 0;
  std::string sheet = {};
  std::string name = {};
  std::string mode = "new";  // "new", "replace" or "append"
  int64_t target_source_id = 0;
  std::string on_upload = "replace";
  store::Visibility visibility = {.min_role = "user"};
  Decisions decisions = {};
  bool remember = true;
  int64_t remembered = 0;
  int64_t profile_id = 0;
  bool profile_checked = false;
  std::map<std::string, std::string> hints = {};
  int64_t rows = 0;
  int64_t columns = 0;
  int64_t found = 0;
  int64_t needs_open = 0;
  bool analysed = false;
  std::string error = {};
  std::optional<AddResult> added = {};
};

struct State {
  std::vector<FileEntry> files = {};
  std::vector<Item> items = {};
  int64_t next_id = 0;
  int64_t replace_source_id = 0;
  std::string step = "choose";  // "choose", "check", "review" or "done"
  int64_t current_item = 0;

  FileEntry* FindFile(int64_t file_id);
  const FileEntry* FindFile(int64_t file_id) const;
  Item* FindItem(int64_t item_id);
};

// The browser's view of a session.
struct Session {
  std::string id = {};
  std::string status = {};
  absl::Time created_at = {};
  absl::Time updated_at = {};
  absl::Time expires_at = {};
  State state = {};
  std::string replace_source_name = {};  // left out of JSON when empty
};

// One uploaded file as the endpoints hand it over: a staged copy (path) or bytes in memory.
struct Upload {
  std::string name = {};  // as the browser sent it
  std::string path = {};  // the staged copy; empty when the bytes are in `raw`
  std::string raw = {};
};

// A change to one item; an absent value leaves that field as it is.
struct ItemUpdate {
  std::optional<std::string> sheet = {};
  std::optional<std::string> name = {};
  std::optional<std::string> mode = {};
  std::optional<std::string> on_upload = {};
  std::optional<store::Visibility> visibility = {};
  std::optional<bool> remember = {};
  std::optional<std::string> step = {};
};

Json ToJson(const Decision& decision);
Json ToJson(const Decisions& decisions);
Json ToJson(const AddResult& result);
Json ToJson(const FileEntry& file);
Json ToJson(const Item& item);
Json ToJson(const State& state);
Json ToJson(const Session& session);
Json ToJson(const store::Visibility& visibility);

// Readers of the stored forms. Throw ks::InvalidArgument naming what did not decode.
Decision DecisionFromJson(const Json& json);
Decisions DecisionsFromJson(const Json& json);
AddResult AddResultFromJson(const Json& json);
State StateFromJson(std::string_view text);
// `ItemUpdate` from a request body; throws ks::InvalidArgument on a value of the wrong type.
ItemUpdate ItemUpdateFromJson(const Json& json);

}  // namespace ks::imports
