#include "files/core/omap.h"

#include <utility>

#include "base/json.h"

namespace ks::files::core {

void OMap::Set(std::string_view key, nlohmann::ordered_json value) {
  auto [it, inserted] = values.try_emplace(std::string(key), nullptr);
  if (inserted) keys.emplace_back(key);
  it->second = std::move(value);
}

const nlohmann::ordered_json* OMap::Get(std::string_view key) const {
  auto it = values.find(absl::string_view(key.data(), key.size()));
  return it == values.end() ? nullptr : &it->second;
}

nlohmann::ordered_json OMap::ToValue() const {
  // Keys are distinct, so they are appended to the object's list directly:
  // setting them one by one through the JSON object would search the keys
  // already there each time (quadratic for a table of many columns).
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  auto& object = out.get_ref<nlohmann::ordered_json::object_t&>();
  object.reserve(keys.size());
  for (const std::string& key : keys) {
    auto it = values.find(key);
    object.emplace_back(key, it == values.end() ? nlohmann::ordered_json() : it->second);
  }
  return out;
}

std::string OMap::MarshalJson() const { return ks::ToJson(ToValue()); }

}  // namespace ks::files::core
