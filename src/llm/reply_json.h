// File: llm/reply_json.h
//
// Reading the JSON replies of model services: parse with a readable error, and pick fields of
// the expected type (a field that is absent, null or of another type reads as empty).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ks::llm {

// Parses `body`; throws ModelError "<what> response: <reason>" when it is not JSON.
nlohmann::json ParseReply(std::string_view body, std::string_view what);

std::string StringField(const nlohmann::json& object, std::string_view key);
int64_t IntField(const nlohmann::json& object, std::string_view key);
// The field when it is an array / object, else an empty one.
const nlohmann::json& ArrayField(const nlohmann::json& object, std::string_view key);
const nlohmann::json& ObjectField(const nlohmann::json& object, std::string_view key);

}  // namespace ks::llm
