/*
 * Reads replies leniently: only text that is not JSON throws, while a missing or mistyped field
 * gives an empty value. The typed readers share Field for the lookup, and since they accept any
 * JSON value, they can be nested without checks in between.
 */
#include "llm/reply_json.h"

#include "base/strings.h"
#include "llm/errors.h"

namespace ks::llm {
namespace {

// The pointer leads into `object` and is valid only while that value lives unchanged.
const nlohmann::json* Field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

nlohmann::json ParseReply(std::string_view body, std::string_view what) {
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    throw ModelError(StrCat(what, ": ", e.what()));
  }
}

std::string StringField(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = Field(object, key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : "";
}

int64_t IntField(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = Field(object, key);
  // Fractions are accepted and cut towards zero, so 12.7 reads as 12; a number inside a string
  // reads as 0.
  return value != nullptr && value->is_number() ? value->get<int64_t>() : 0;
}

const nlohmann::json& ArrayField(const nlohmann::json& object, std::string_view key) {
  // A static value, so that the returned reference stays valid when the field is missing.
  static const nlohmann::json kEmpty = nlohmann::json::array();
  const nlohmann::json* value = Field(object, key);
  return value != nullptr && value->is_array() ? *value : kEmpty;
}

const nlohmann::json& ObjectField(const nlohmann::json& object, std::string_view key) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json* value = Field(object, key);
  return value != nullptr && value->is_object() ? *value : kEmpty;
}

}  // namespace ks::llm
