/*
 * Turns stored data sources into the JSON that administrators see and puts their visibility into
 * words. A caller reads the group names once with ReadGroupNames and the snapshot with SnapshotOf
 * or in bulk, then passes both to SourceJson, which calls VisibleTo for the readable line. The
 * functions share no state, so a list can reuse one set of names for many sources.
 * RefuseSharedOnDesktop stands apart: it checks a visibility sent by a client before anything is
 * saved.
 */
#include "api/source_json.h"

#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/errors.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "plugin/registry.h"
#include "store/users.h"

namespace ks::api {

GroupNames ReadGroupNames(store::Store& store) {
  GroupNames names;
  try {
    for (const store::Group& group : store::Groups(store)) names[group.id] = group.name;
  } catch (const std::exception&) {
    // Best effort: sources are shown with group ids but without their names.
    names.clear();
  }
  return names;
}

std::string VisibleTo(std::string_view min_role, const std::vector<int64_t>& groups,
                      const GroupNames& names) {
  // Groups add nothing once everyone may see the source, so they are not listed.
  if (min_role == "user") return "Everyone";
  std::vector<std::string> parts;
  if (min_role == "power_user") parts.push_back("Power users");
  parts.push_back("Admins");
  std::vector<std::string> found;
  for (int64_t id : groups) {
    // Ids without a known name are skipped. With "power_user", groups 7 and 3, and names 3 "Sales"
    // and 7 "Ops", the result is "Power users, Admins, Ops, Sales".
    if (auto it = names.find(id); it != names.end()) found.push_back(it->second);
  }
  std::sort(found.begin(), found.end());
  parts.insert(parts.end(), found.begin(), found.end());
  return absl::StrJoin(parts, ", ");
}

nlohmann::ordered_json SourceJson(const store::Source& source,
                                  const std::optional<store::SourceSnapshot>& snapshot,
                                  const GroupNames& names) {
  std::string plugin_name, kind;
  // A source whose plugin is not registered is still shown, with an empty plugin name and kind.
  if (const plugin::Plugin* plugin = plugin::Get(source.plugin)) {
    plugin::Description description = plugin->Describe();
    plugin_name = description.name;
    kind = description.kind;
  }
  std::vector<std::string> secrets = source.secret_names;
  std::sort(secrets.begin(), secrets.end());
  std::vector<int64_t> groups = source.visibility.groups;
  std::sort(groups.begin(), groups.end());

  nlohmann::ordered_json out;
  out["id"] = source.id;
  out["name"] = source.name;
  out["plugin"] = source.plugin;
  out["plugin_name"] = plugin_name;
  out["kind"] = kind;
  // Set to an object first, so a source without settings shows {} and not null.
  out["settings"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : source.settings) out["settings"][key] = value;
  out["secrets_stored"] = secrets;
  out["enabled"] = source.enabled;
  out["visibility"] = {{"min_role", source.visibility.min_role}, {"groups", groups}};
  out["visible_to"] = VisibleTo(source.visibility.min_role, groups, names);
  // A files source's brief follows its data, never a schedule.
  out["schedule"] = source.plugin == "files" ? "when_replaced" : source.schedule;
  out["status"] = source.status;
  out["status_detail"] = source.status_detail;
  // A default absl::Time also means "not checked yet" and becomes null, so the Unix epoch is not
  // shown as a date.
  out["checked_at"] = source.checked_at && *source.checked_at != absl::Time()
                          ? nlohmann::ordered_json(FormatRFC3339Nano(*source.checked_at))
                          : nlohmann::ordered_json(nullptr);
  if (snapshot) {
    out["contents"] = {{"server", snapshot->server},
                       {"tables", snapshot->tables},
                       {"columns", snapshot->columns},
                       {"rows", snapshot->rows},
                       {"tested_at", FormatRFC3339Nano(snapshot->tested_at)}};
  } else {
    out["contents"] = nullptr;
  }
  out["updated_at"] = FormatRFC3339Nano(source.updated_at);
  return out;
}

std::optional<store::SourceSnapshot> SnapshotOf(store::Store& store, int64_t source_id) {
  try {
    return store::FindSnapshot(store, source_id);
  } catch (const NotFound&) {
    return std::nullopt;
  }
}

// An absent visibility passes, which lets an update leave the field out. On the desktop
// {"min_role": "user", "groups": []} passes too, while "power_user" or a single group id is
// refused.
void RefuseSharedOnDesktop(bool desktop, const std::optional<store::Visibility>& visibility) {
  if (!desktop || !visibility) return;
  if (visibility->groups.empty() &&
      (visibility->min_role.empty() || visibility->min_role == "user"))
    return;
  throw ks::Fail("KS3-1014", "who can see it: the desktop edition has one person")
      .WithExtra("field", "visibility");
}

}  // namespace ks::api
