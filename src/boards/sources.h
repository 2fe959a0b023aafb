// File: boards/sources.h
//
// The data-source look-ups the boards service shares: a source the user may use, read once
// per call through a small table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "store/sources.h"
#include "store/users.h"

namespace ks::boards {

// The source when it exists and `user` may use it (visible, and switched on unless the user
// is an administrator); nothing otherwise, a failed read included.
std::optional<store::Source> UsableSource(store::Store& store, const store::User& user,
                                          int64_t source_id);

// Sources read once each; a failed read is remembered as missing.
class SourceTable {
 public:
  explicit SourceTable(store::Store& store) : store_(store) {}
  const store::Source* Find(int64_t source_id);

 private:
  store::Store& store_;
  std::map<int64_t, std::optional<store::Source>> found_;
};

}  // namespace ks::boards
