/*
 * Converts a fix and its machine-readable rule to JSON and back, and words a rule as an English
 * sentence. FixToJson leaves out what is empty and FixFromJson takes a missing key as empty, so a
 * new field needs a line in both. The JSON is of the ordered kind: keys come out in the order the
 * code adds them.
 */
#include "learn/fix.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>

#include "answer/filter_values.h"
#include "answer/question_compare.h"
#include "base/strings.h"

namespace ks::learn {
namespace {

using Json = nlohmann::ordered_json;

void PutText(Json& json, const char* key, const std::string& value) {
  if (!value.empty()) json[key] = value;
}

// A missing or null key gives "". Any other value that is no string makes get throw, so a wrongly
// typed field fails the whole reading instead of being dropped.
std::string TextAt(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() || it->is_null() ? std::string() : it->get<std::string>();
}

// An operator not listed here comes back as it is, so ">" reads "amount > 5" in the sentence.
std::string OperatorInWords(std::string_view op) {
  if (op == "!=") return "is not";
  if (op == "not_in") return "is none of";
  if (op == "=") return "is";
  if (op == "in") return "is one of";
  return std::string(op);
}

}  // namespace

nlohmann::ordered_json RuleMachineJson(const answer::RuleMachine& rule) {
  Json json = Json::object();
  PutText(json, "kind", rule.kind);
  PutText(json, "table", rule.table);
  if (rule.filter) {
    Json values = Json::array();
    // The filter holds plain json values and this document is ordered_json; going through text
    // carries each value over, whatever its type.
    for (const nlohmann::json& value : rule.filter->values)
      values.push_back(Json::parse(value.dump()));
    json["filter"] = Json{
        {"column", rule.filter->column}, {"op", rule.filter->op}, {"values", std::move(values)}};
  }
  PutText(json, "word", rule.word);
  PutText(json, "column", rule.column);
  PutText(json, "measure", rule.measure);
  PutText(json, "phrase", rule.phrase);
  return json;
}

nlohmann::ordered_json FixToJson(const Fix& fix) {
  Json json = Json::object();
  // The one key written even when empty.
  json["kind"] = fix.kind;
  PutText(json, "question", fix.question);
  if (fix.choices) json["choices"] = Json::parse(fix.choices->Json());
  PutText(json, "sql", fix.sql);
  if (fix.rule) json["rule"] = RuleMachineJson(*fix.rule);
  PutText(json, "sentence", fix.sentence);
  PutText(json, "word", fix.word);
  PutText(json, "table", fix.table);
  PutText(json, "column", fix.column);
  if (fix.measure_id != 0) json["measure_id"] = fix.measure_id;
  // An optional that holds a JSON null counts as absent, here and in FixFromJson, so null never
  // travels as a measure or a view.
  if (fix.measure && !fix.measure->is_null()) json["measure"] = *fix.measure;
  if (fix.view && !fix.view->is_null()) json["view"] = *fix.view;
  if (fix.also_verified) json["also_verified"] = true;
  if (!fix.params.empty()) json["params"] = nlohmann::json(fix.params);
  return json;
}

// Something other than an object gives a default Fix, without an error. Inside an object, a value
// of the wrong type can still throw, as get does for the number, the flag and the placeholders.
Fix FixFromJson(const nlohmann::json& json) {
  Fix fix;
  if (!json.is_object()) return fix;
  fix.kind = TextAt(json, "kind");
  fix.question = TextAt(json, "question");
  if (auto it = json.find("choices"); it != json.end()) {
    fix.choices = answer::ChoicesFromJSON(it->dump());
  }
  fix.sql = TextAt(json, "sql");
  // Only an object is parsed as a rule; null or any other type leaves the fix without one.
  if (auto it = json.find("rule"); it != json.end() && it->is_object()) {
    fix.rule = answer::ParseRuleMachine(it->dump());
  }
  fix.sentence = TextAt(json, "sentence");
  fix.word = TextAt(json, "word");
  fix.table = TextAt(json, "table");
  fix.column = TextAt(json, "column");
  if (auto it = json.find("measure_id"); it != json.end() && !it->is_null()) {
    fix.measure_id = it->get<int64_t>();
  }
  if (auto it = json.find("measure"); it != json.end() && !it->is_null()) fix.measure = *it;
  if (auto it = json.find("view"); it != json.end() && !it->is_null()) fix.view = *it;
  if (auto it = json.find("also_verified"); it != json.end() && !it->is_null()) {
    fix.also_verified = it->get<bool>();
  }
  if (auto it = json.find("params"); it != json.end() && it->is_array()) {
    fix.params = it->get<std::vector<answer::Placeholder>>();
  }
  return fix;
}

// Words a rule for people from its kind and the parts that kind uses; the other parts are ignored.
// For "default_filter" with table "orders", column "order_status", operator "!=" and one value
// worded "void" it gives: In answers from orders, keep only rows where order status is not void.
std::string RuleSentence(std::string_view kind, std::string_view table,
                         const answer::Filter* filter, std::string_view word,
                         std::string_view column, std::string_view measure,
                         std::string_view phrase) {
  if (kind == "date_column") return absl::StrFormat("Periods in %s apply to %s.", table, column);
  if (kind == "default_period") {
    return absl::StrFormat("A question that names no period means %s.", phrase);
  }
  // Without a filter there is nothing to word, so this kind then falls through to the last line
  // and comes back as its bare name.
  if (kind == "default_filter" && filter != nullptr) {
    // A filter rule that names no table applies everywhere, and the sentence has to say so.
    const std::string scope =
        table.empty() ? std::string("every answer") : StrCat("answers from ", table);
    std::vector<std::string> values;
    for (const nlohmann::json& value : filter->values) values.push_back(answer::ValueText(value));
    // Underscores become spaces in the column name here only; the date and word sentences print
    // the column as stored.
    return absl::StrFormat("In %s, keep only rows where %s %s %s.", scope,
                           absl::StrReplaceAll(filter->column, {{"_", " "}}),
                           OperatorInWords(filter->op), absl::StrJoin(values, ", "));
  }
  // The first part that is set decides: a phrase before a measure, a measure before a column. With
  // neither phrase nor measure the column is printed, even if empty.
  if (kind == "word") {
    if (!phrase.empty()) return absl::StrFormat("\u201c%s\u201d means %s.", word, phrase);
    if (!measure.empty()) {
      return absl::StrFormat("\u201c%s\u201d means the measure %s.", word, measure);
    }
    return absl::StrFormat("\u201c%s\u201d means the column %s.", word, column);
  }
  // A kind not worded above is returned as its own name, so the sentence is empty only when the
  // kind is.
  return std::string(kind);
}

}  // namespace ks::learn
