/*
 * Converts proposals and drafts to ordered JSON and reads the drafts back. The writers drop
 * optional fields that are empty, and the readers turn a missing key into an empty field, so
 * leaving a key out loses nothing on the way back. The small helpers at the top hold both halves
 * of that agreement, and a change to a key name has to be made in the writer and the reader
 * together.
 */
#include "learn/proposal.h"

#include "answer/sql_scan.h"
#include "learn/fix.h"

namespace ks::learn {
namespace {

using Json = nlohmann::ordered_json;

void PutText(Json& json, const char* key, const std::string& value) {
  if (!value.empty()) json[key] = value;
}

void PutWords(Json& json, const char* key, const std::vector<std::string>& words) {
  if (!words.empty()) json[key] = words;
}

// A number or null under the key counts as missing; without the type test, get would throw on it.
std::string TextAt(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> WordsAt(const nlohmann::json& json, const char* key) {
  std::vector<std::string> words;
  auto it = json.find(key);
  if (it == json.end() || !it->is_array()) return words;
  for (const nlohmann::json& word : *it) {
    // Entries are judged one by one: ["net", 5, "sales"] gives "net" and "sales" and does not
    // reject the list.
    if (word.is_string()) words.push_back(word.get<std::string>());
  }
  return words;
}

}  // namespace

// Worked out from the name at each call, so renaming a draft changes its reference, and two names
// with the same snake form share one.
std::string ViewDraft::Ref() const {
  const std::string snake = answer::Snake(name);
  return snake.empty() ? "view_view" : "view_" + snake;
}

nlohmann::ordered_json ToJson(const MeasureDraft& draft) {
  // These three keys are written even when their text is empty; the optional ones below go through
  // the helpers.
  Json json = {{"name", draft.name}, {"expression", draft.expression}, {"table", draft.table}};
  PutText(json, "format", draft.format);
  PutText(json, "currency", draft.currency);
  PutWords(json, "synonyms", draft.synonyms);
  PutText(json, "description", draft.description);
  return json;
}

nlohmann::ordered_json ToJson(const ViewDraft& draft) {
  Json json = {{"name", draft.name}, {"sql", draft.sql}};
  PutText(json, "description", draft.description);
  PutWords(json, "synonyms", draft.synonyms);
  if (!draft.columns.empty()) {
    Json columns = Json::array();
    for (const store::ViewColumn& column : draft.columns) {
      // The inner pairs all start with a string, so the JSON library builds an object here and not
      // an array of arrays.
      columns.push_back(
          {{"name", column.name}, {"kind", column.kind}, {"db_type", column.db_type}});
    }
    json["columns"] = std::move(columns);
  }
  if (!draft.samples.empty()) json["samples"] = draft.samples;
  return json;
}

nlohmann::ordered_json ToJson(const Proposal& proposal) {
  Json json = {{"kind", proposal.kind},
               {"label", proposal.label},
               {"detail", proposal.detail},
               {"general", proposal.general}};
  if (proposal.measure) json["measure"] = ToJson(*proposal.measure);
  if (proposal.view) json["view"] = ToJson(*proposal.view);
  if (proposal.rule) json["rule"] = RuleMachineJson(*proposal.rule);
  if (proposal.choices) json["choices"] = Json::parse(proposal.choices->Json());
  PutText(json, "sql", proposal.sql);
  // Passes through the plain JSON type, which sorts object keys, so keys inside a placeholder come
  // out in alphabetical order.
  if (!proposal.placeholders.empty()) json["placeholders"] = nlohmann::json(proposal.placeholders);
  return json;
}

std::optional<MeasureDraft> MeasureDraftFromJson(const nlohmann::json& json) {
  // An empty object still gives a draft with all fields empty, so a returned value does not
  // promise a name or an expression.
  if (!json.is_object()) return std::nullopt;
  return MeasureDraft{.name = TextAt(json, "name"),
                      .expression = TextAt(json, "expression"),
                      .table = TextAt(json, "table"),
                      .format = TextAt(json, "format"),
                      .currency = TextAt(json, "currency"),
                      .synonyms = WordsAt(json, "synonyms"),
                      .description = TextAt(json, "description")};
}

std::optional<ViewDraft> ViewDraftFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  ViewDraft draft{.name = TextAt(json, "name"),
                  .sql = TextAt(json, "sql"),
                  .description = TextAt(json, "description"),
                  .synonyms = WordsAt(json, "synonyms")};
  if (auto it = json.find("columns"); it != json.end() && it->is_array()) {
    for (const nlohmann::json& column : *it) {
      // Skips only entries that are not objects; an object without a name still becomes a column,
      // with an empty name.
      if (!column.is_object()) continue;
      draft.columns.push_back(
          {TextAt(column, "name"), TextAt(column, "kind"), TextAt(column, "db_type")});
    }
  }
  if (auto it = json.find("samples"); it != json.end() && it->is_object()) {
    for (const auto& [column, values] : it->items()) {
      // Reading through WordsAt gives samples the same filter as other lists; a column left with
      // no strings gets no entry.
      std::vector<std::string> texts = WordsAt(*it, column.c_str());
      if (!texts.empty()) draft.samples[column] = std::move(texts);
    }
  }
  return draft;
}

}  // namespace ks::learn
