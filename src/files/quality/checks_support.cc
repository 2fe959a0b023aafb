/*
 * The profile readers go through Field, which answers a reference into the record itself or to one
 * shared null, so they need no absence test of their own and the record must outlive what Field
 * returns.
 */
#include "files/quality/checks_support.h"

#include <cmath>
#include <limits>

#include "files/core/number_forms.h"

namespace ks::files::quality {

const Json& Field(const Json& record, std::string_view key) {
  // Built once and never freed, so the reference stays valid even while other statics are
  // destroyed at exit.
  static const Json* const kNull = new Json(nullptr);
  if (!record.is_object()) return *kNull;
  const auto it = record.find(key);
  return it == record.end() ? *kNull : *it;
}

int64_t Count(const Json& record, std::string_view key) {
  const double value = std::trunc(Num(Field(record, key)));
  // Beyond the int64 range the cast would be undefined; such a count is broken.
  constexpr double kLimit = 9.2e18;
  if (!std::isfinite(value) || std::fabs(value) > kLimit) return 0;
  return static_cast<int64_t>(value);
}

Json ListOf(const Json& record, std::string_view key) {
  const Json& list = Field(record, key);
  return list.is_array() ? list : Json::array();
}

std::string FirstExampleValue(const Json& examples) {
  if (!examples.is_array() || examples.empty()) return "";
  return core::ValueText(Field(examples.front(), "value"));
}

const Mask* MaskOf(const std::map<std::string, Mask>& masks, const std::string& column) {
  const auto it = masks.find(column);
  // Points into the map, so it lasts only as long as that entry does.
  return it == masks.end() ? nullptr : &it->second;
}

}  // namespace ks::files::quality
