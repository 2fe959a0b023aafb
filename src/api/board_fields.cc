/*
 * Turns the visibility part of a board request into a store::Visibility, then lets the desktop
 * turn away any value that would share the board. A wrong shape ends in a BadBody error; an absent
 * or null part leaves the default-constructed value.
 */
#include "api/board_fields.h"

#include "api/reply.h"
#include "errcodes/error.h"

namespace ks::api {

store::Visibility VisibilityOf(const nlohmann::json& body) {
  store::Visibility visibility;
  auto it = body.find("visibility");
  if (it == body.end() || it->is_null()) return visibility;
  if (!it->is_object()) throw BadBody("visibility is an object");
  visibility.min_role = TextField(*it, "min_role");
  if (auto groups = it->find("groups"); groups != it->end() && !groups->is_null()) {
    if (!groups->is_array()) throw BadBody("visibility.groups is a list of ids");
    for (const nlohmann::json& id : *groups) {
      if (!id.is_number_integer()) throw BadBody("visibility.groups is a list of ids");
      visibility.groups.push_back(id.get<int64_t>());
    }
  }
  return visibility;
}

// The desktop edition has one person: a board cannot be shown to anyone else.
void CheckDesktopVisibility(bool desktop, const store::Visibility& visibility) {
  if (!desktop) return;
  // A role of "user" counts the same as no role, so {"min_role": "user"} without groups passes on
  // the desktop.
  if (visibility.groups.empty() && (visibility.min_role.empty() || visibility.min_role == "user")) {
    return;
  }
  throw ks::Fail("KS3-1014", "who can see it: the desktop edition has one person")
      .WithExtra("field", "visibility");
}

}  // namespace ks::api
