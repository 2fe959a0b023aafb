// File: api/source_json.h
//
// The one form in which the API shows a stored data source to administrators, and the
// plain-words line that says who may see it. Secrets appear only by name.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/sources.h"
#include "store/store.h"

namespace ks::api {

using GroupNames = std::map<int64_t, std::string>;

// Every group's name by id; empty when the groups cannot be read.
GroupNames ReadGroupNames(store::Store& store);

// "Everyone" for the least role "user"; otherwise "Power users, Admins" or "Admins", then the
// names of the known groups in byte order, joined with ", ".
std::string VisibleTo(std::string_view min_role, const std::vector<int64_t>& groups,
                      const GroupNames& names);

// The source as administrators see it; `snapshot` is its last passing test, if any.
nlohmann::ordered_json SourceJson(const store::Source& source,
                                  const std::optional<store::SourceSnapshot>& snapshot,
                                  const GroupNames& names);

// The stored snapshot of a source, or nothing when it has none or it cannot be read.
std::optional<store::SourceSnapshot> SnapshotOf(store::Store& store, int64_t source_id);

// The desktop edition has one person: a source is visible to everyone there. Throws
// "KS3-1014" with the extra "field": "visibility" for any group or a least role other than
// empty or "user"; nothing for no visibility or on the server edition.
void RefuseSharedOnDesktop(bool desktop, const std::optional<store::Visibility>& visibility);

}  // namespace ks::api
