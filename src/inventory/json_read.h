// File: inventory/json_read.h
//
// Lenient readers of JSON members for the inventory's documents: a missing member or null reads
// as empty, unknown members are ignored, and a member of the wrong JSON type throws
// InvalidArgument naming it.
//
// Thread safety: pure functions.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace ks::inventory {

using Json = nlohmann::ordered_json;

// The member, or null when `j` is not an object or lacks it. Throws when `j` is neither an
// object nor null.
const Json* Member(const Json& j, std::string_view key);
std::string TextOf(const Json& j, std::string_view key);
int64_t IntOf(const Json& j, std::string_view key);
bool BoolOf(const Json& j, std::string_view key);
std::optional<double> NumberOf(const Json& j, std::string_view key);
std::vector<std::string> TextsOf(const Json& j, std::string_view key);

// Each element of the member's array through `read`; empty when absent.
// Throws InvalidArgument when the member is there and is not a list.
template <class T>
std::vector<T> ListOf(const Json& j, std::string_view key,
                      const std::function<T(const Json&)>& read) {
  std::vector<T> out;
  const Json* m = Member(j, key);
  if (m == nullptr) return out;
  if (!m->is_array()) throw InvalidArgument(std::string(key) + " is not a list");
  for (const Json& item : *m) out.push_back(read(item));
  return out;
}

// Sets `j[key]` only when `value` is not empty.
void PutText(Json& j, std::string_view key, const std::string& value);
void PutTexts(Json& j, std::string_view key, const std::vector<std::string>& values);

// The document as JSON text: indented by two spaces with a newline at the end, "<", ">" and
// "&" written as they are, or as \u003c, \u003e and \u0026 when `escape_html`.
std::string Indented(const Json& j, bool escape_html);

}  // namespace ks::inventory
