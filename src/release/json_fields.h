// File: release/json_fields.h
//
// Strict reading of the release records (MANIFEST.json, PATCH.json): only the first JSON value
// of the bytes is read, every key must name a field of the record (matched exactly first, then
// without regard to letter case), and every value must have its field's type; a null leaves
// the field as it was. Used only inside this area.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ks::release::json_fields {

using Json = nlohmann::ordered_json;

// The first JSON value of `data`; what follows it is not looked at. Throws InvalidArgument
// with the reader's description of a malformed document.
Json FirstValue(std::string_view data);

// Calls `on_field` with the index in `fields` of each key of `object`, in the document's
// order. Throws InvalidArgument `json: unknown field "key"` for a key that names no field, and
// `json: cannot read <type> as an object` when `object` is not one.
void ForEachField(const Json& object, std::initializer_list<std::string_view> fields,
                  const std::function<void(size_t, const Json&)>& on_field);

// Values of the named field's type; each throws InvalidArgument naming the field otherwise.
void ReadInt(const Json& value, std::string_view field, int64_t& out);
void ReadText(const Json& value, std::string_view field, std::string& out);
void ReadTexts(const Json& value, std::string_view field, std::vector<std::string>& out);
// A list whose elements are read by `read_element` (each an object or null).
void ReadList(const Json& value, std::string_view field,
              const std::function<void(const Json&)>& read_element);

}  // namespace ks::release::json_fields
