/*
 * Reads typed values out of parsed JSON, and puts values back so that empty ones leave no trace.
 * The typed readers all go through Member, which folds a missing member and a null into one null
 * pointer; each then checks the JSON type before converting, so a bad document ends in
 * InvalidArgument naming the key.
 */
#include "inventory/json_read.h"

#include "base/json.h"
#include "base/strings.h"

namespace ks::inventory {
namespace {

[[noreturn]] void WrongType(std::string_view key, std::string_view want) {
  throw InvalidArgument(StrCat("the member ", key, " is not ", want));
}

}  // namespace

const Json* Member(const Json& j, std::string_view key) {
  if (j.is_null()) return nullptr;
  if (!j.is_object()) WrongType(key, "inside an object");
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  // The pointer leads into `j` itself, so it holds only while `j` lives and is not changed.
  return &*it;
}

std::string TextOf(const Json& j, std::string_view key) {
  const Json* m = Member(j, key);
  if (m == nullptr) return {};
  if (!m->is_string()) WrongType(key, "a text");
  return m->get<std::string>();
}

int64_t IntOf(const Json& j, std::string_view key) {
  const Json* m = Member(j, key);
  if (m == nullptr) return 0;
  // The check goes by how the number was parsed: 3 passes, while 3.0 is a floating-point value and
  // throws.
  if (!m->is_number_integer()) WrongType(key, "a whole number");
  return m->get<int64_t>();
}

bool BoolOf(const Json& j, std::string_view key) {
  const Json* m = Member(j, key);
  if (m == nullptr) return false;
  if (!m->is_boolean()) WrongType(key, "true or false");
  return m->get<bool>();
}

std::optional<double> NumberOf(const Json& j, std::string_view key) {
  const Json* m = Member(j, key);
  if (m == nullptr) return std::nullopt;
  if (!m->is_number()) WrongType(key, "a number");
  return m->get<double>();
}

std::vector<std::string> TextsOf(const Json& j, std::string_view key) {
  // A null member gives an empty list, but a null inside the list is not a string and throws.
  return ListOf<std::string>(j, key, [&](const Json& item) {
    if (!item.is_string()) WrongType(key, "a list of texts");
    return item.get<std::string>();
  });
}

void PutText(Json& j, std::string_view key, const std::string& value) {
  if (!value.empty()) j[std::string(key)] = value;
}

void PutTexts(Json& j, std::string_view key, const std::vector<std::string>& values) {
  if (!values.empty()) j[std::string(key)] = values;
}

std::string Indented(const Json& j, bool escape_html) {
  return ToJson(j, {.escape_html = escape_html, .indent = 2}) + "\n";
}

}  // namespace ks::inventory
