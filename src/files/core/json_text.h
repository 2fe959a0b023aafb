// File: files/core/json_text.h
//
// JsonText writes a JSON value compactly the way every JSON form of the read
// value model is written: <, > and & as \u003c, \u003e and \u0026, the line
// and paragraph separators as \u2028 and \u2029, invalid UTF-8 replaced.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ks::files::core {

std::string JsonText(const nlohmann::ordered_json& value);
std::string JsonText(const nlohmann::json& value);

}  // namespace ks::files::core
