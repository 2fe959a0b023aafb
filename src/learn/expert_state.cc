/*
 * Turns an expert's state into JSON and back. Writing leaves out empty values, and reading gives a
 * missing or wrongly typed key the same empty value, so the two must change together. Reading is
 * lenient field by field: one bad value does not lose the others.
 */
#include "learn/expert_state.h"

#include "base/time.h"

namespace ks::learn {
namespace {

// Stands in the JSON for a time that was never set. TimeText writes it for an empty optional and
// TimeOf turns it back into one, so it never reaches a caller as a real date.
constexpr char kNeverSet[] = "0001-01-01T00:00:00Z";

std::string TimeText(const std::optional<absl::Time>& time) {
  return time ? FormatRFC3339(*time) : kNeverSet;
}

// None for a missing key, a value that is no string, or the never-set text; other text goes to
// ParseRFC3339.
std::optional<absl::Time> TimeOf(const nlohmann::json& json, const char* key) {
  if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  const std::string text = json[key].get<std::string>();
  if (text == kNeverSet) return std::nullopt;
  return ParseRFC3339(text);
}

std::string TextOf(const nlohmann::json& json, const char* key) {
  return json.contains(key) && json[key].is_string() ? json[key].get<std::string>() : "";
}

// Accepts integers only: 7 reads as 7, while 7.0 or "7" reads as 0, which for the ids means
// "none".
int64_t NumberOf(const nlohmann::json& json, const char* key) {
  return json.contains(key) && json[key].is_number_integer() ? json[key].get<int64_t>() : 0;
}

}  // namespace

nlohmann::ordered_json ToJson(const ExpertState& state) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (!state.sql.empty()) json["sql"] = state.sql;
  json["ran_at"] = TimeText(state.ran_at);
  if (state.by != 0) json["by"] = state.by;
  if (!state.by_name.empty()) json["by_name"] = state.by_name;
  if (!state.columns.empty()) json["columns"] = state.columns;
  // A run that gave no rows leaves this key out and reads back as 0; "ran_at" is what tells it
  // from no run at all.
  if (state.row_count != 0) json["row_count"] = state.row_count;
  if (state.same) json["same"] = true;
  if (state.sent_answer_id != 0) json["sent_answer_id"] = state.sent_answer_id;
  json["sent_at"] = TimeText(state.sent_at);
  if (!state.sent_sql.empty()) json["sent_sql"] = state.sent_sql;
  return json;
}

ExpertState ExpertStateFromJson(std::string_view text) {
  // Parsing with exceptions off yields a discarded value for bad text, which is no object and so
  // ends in the empty state below.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return {};
  ExpertState state{
      .sql = TextOf(json, "sql"),
      .ran_at = TimeOf(json, "ran_at"),
      .by = NumberOf(json, "by"),
      .by_name = TextOf(json, "by_name"),
      .row_count = NumberOf(json, "row_count"),
      .same = json.contains("same") && json["same"].is_boolean() && json["same"].get<bool>(),
      .sent_answer_id = NumberOf(json, "sent_answer_id"),
      .sent_at = TimeOf(json, "sent_at"),
      .sent_sql = TextOf(json, "sent_sql")};
  if (json.contains("columns") && json["columns"].is_array()) {
    for (const nlohmann::json& name : json["columns"]) {
      // Entries that are no strings are skipped, not replaced: ["a", 3, "b"] reads as two columns,
      // a and b.
      if (name.is_string()) state.columns.push_back(name.get<std::string>());
    }
  }
  return state;
}

}  // namespace ks::learn
