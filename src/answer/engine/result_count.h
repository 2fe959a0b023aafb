// File: answer/engine/result_count.h
//
// A count as a row of query results holds it: a number, or a text of digits from drivers that
// send figures as texts.
//
// A pure function; thread-safe.
//
// Example:
//   CountOf(nlohmann::json(42));     // 42
//   CountOf(nlohmann::json("17"));   // 17
//   CountOf(nlohmann::json(nullptr)); // -1
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace ks::answer {

// The count `cell` holds; -1 when it holds none.
int64_t CountOf(const nlohmann::json& cell);

}  // namespace ks::answer
