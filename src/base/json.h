// File: base/json.h
//
// JSON output in the forms the system's peers and stored files expect, and strict input.
// ToJson writes like Go's encoding/json: HTML-sensitive characters escaped by default, U+2028
// and U+2029 always escaped, floats in shortest round-trip form, invalid UTF-8 replaced by
// U+FFFD rather than throwing (nlohmann's dump() would throw). Key order is the object's own:
// use nlohmann::ordered_json where the order of keys is specified.
//
// Example:
//   nlohmann::ordered_json j = {{"name", "a<b"}, {"rows", 3}};
//   ks::ToJson(j);                                  // {"name":"a\u003cb","rows":3}
//   ks::ToJson(j, {.escape_html = false, .indent = 2});
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ks {

struct JsonStyle {
  bool escape_html = true;  // < > & as \u003c \u003e \u0026
  bool ascii = false;       // every non-ASCII character as \uXXXX (surrogate pairs past U+FFFF)
  int indent = -1;          // spaces per level; negative writes one compact line
};

std::string ToJson(const nlohmann::json& value, const JsonStyle& style = {});
std::string ToJson(const nlohmann::ordered_json& value, const JsonStyle& style = {});

// Appends `s` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view s, const JsonStyle& style = {});

// Go's shortest form of a float64 in JSON ("1e+21", "1e-7", "0.1"); NaN and infinities give "null".
std::string JsonNumber(double value);

// Throws InvalidArgument `json: unknown field "name"` for the first key of `object` not in
// `known`, and `json: cannot unmarshal ...` when `object` is not an object.
void RequireKnownFields(const nlohmann::json& object,
                        std::initializer_list<std::string_view> known);
void RequireKnownFields(const nlohmann::ordered_json& object,
                        std::initializer_list<std::string_view> known);

// Parses `text` as one JSON value; throws InvalidArgument with the parser's reason on bad input.
nlohmann::json ParseJson(std::string_view text);
nlohmann::ordered_json ParseOrderedJson(std::string_view text);

}  // namespace ks
