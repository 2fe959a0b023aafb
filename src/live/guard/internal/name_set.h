// File: live/guard/internal/name_set.h
//
// A fixed set of upper-case names, looked up by std::string_view with Abseil's string hash
// (Debian's Abseil hashes a std::string_view only through the slower std::hash).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "absl/container/flat_hash_set.h"
#include "base/strings.h"

namespace ks::live::guard::internal {

class NameSet {
 public:
  NameSet(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) names_.emplace(name);
  }
  bool contains(std::string_view name) const { return names_.contains(ks::ToAbsl(name)); }

 private:
  absl::flat_hash_set<std::string> names_;
};

}  // namespace ks::live::guard::internal
