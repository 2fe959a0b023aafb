// File: files/core/omap.h
//
// OMap is a string-keyed map that remembers the order in which keys were
// first set; its JSON form lists the keys in that order. Values are JSON
// values; a nested OMap is stored through ToValue and keeps its own order.
// Not thread-safe for writing.
//
// Example:
//   OMap counts;
//   counts.Set("N/A", 2);
//   counts.Set("n/a", 1);
//   std::string json = counts.MarshalJson();   // {"N/A":2,"n/a":1}
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::core {

class OMap {
 public:
  // Keys in the order they were first set; no key twice.
  std::vector<std::string> keys;
  // Values by key.
  absl::flat_hash_map<std::string, nlohmann::ordered_json> values;

  // Stores the value; a new key goes to the end, a known key keeps its place.
  void Set(std::string_view key, nlohmann::ordered_json value);
  // The value, or nullptr when the key is not there.
  const nlohmann::ordered_json* Get(std::string_view key) const;
  size_t Len() const { return keys.size(); }

  // The map as a JSON object value in key order.
  nlohmann::ordered_json ToValue() const;
  // The compact JSON text in key order, with <, > and & and the line and
  // paragraph separators escaped.
  std::string MarshalJson() const;
};

}  // namespace ks::files::core
