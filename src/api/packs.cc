// The industry pack routes: a source's pack status on its dictionary page, applying, undoing
// and declining a pack there, and the administrators' packs page (packs switched on or off,
// automatic application on or off).
#include "packs/packs.h"

#include <memory>
#include <optional>

#include "access/visibility.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "industry/service.h"
#include "packs/industry.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::api {
namespace {

// Empty when the call carries no user; the service then receives that empty value instead of an
// invented one.
std::optional<industry::User> ActingUser(const Call& call) {
  if (!call.user) return std::nullopt;
  return industry::User{call.user->id, call.user->username};
}

}  // namespace

// A missing source and one the caller may not see both end in KS3-3001, so the reply does not
// reveal which ids exist. The handlers below call this just for the throw and drop the returned
// source, so the call must stay even though its result looks unused.
store::Source Server::VisibleSource(const Call& call, int64_t source_id) {
  std::optional<store::Source> source;
  try {
    source = store::FindSource(*app().store, source_id, false);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  if (!access::CanSee(call.user ? &*call.user : nullptr, &*source)) throw ks::Fail("KS3-3001");
  return *std::move(source);
}

// The local shared_ptr is released on return, so the reference relies on the App's own hold on the
// service.
industry::Service& Server::Industry() const {
  std::shared_ptr<industry::Service> service = AppObject().Service<industry::Service>();
  if (!service) throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  return *service;  // the App keeps it until it closes, after the server is gone
}

void Server::IndustryStatus(Call& call) {
  const int64_t id = PathId(call, "id");
  VisibleSource(call, id);
  WriteJson(call, 200, industry::StatusJson(Industry().StatusOf(id)));
}

void Server::IndustryApply(Call& call) { IndustryChange(call, "apply"); }
void Server::IndustryUndo(Call& call) { IndustryChange(call, "undo"); }
void Server::IndustryDecline(Call& call) { IndustryChange(call, "decline"); }

// Any value other than "undo" and "apply" ends in Decline, so a further kind of change needs its
// own branch here. Undo is split off first because it takes no pack and its body is not read.
void Server::IndustryChange(Call& call, std::string_view change) {
  const int64_t id = PathId(call, "id");
  // Checked before the body is decoded or the service is touched, so a hidden source cannot be
  // changed by its id.
  VisibleSource(call, id);
  industry::Service& service = Industry();
  const std::optional<industry::User> user = ActingUser(call);
  if (change == "undo") {
    service.Undo(id, user);
  } else {
    // A missing or null "pack" arrives as an empty string and is passed on to the service as such.
    const std::string pack = TextField(Decode(call, {"pack"}), "pack");
    if (change == "apply") {
      service.Apply(id, pack, user);
    } else {
      service.Decline(id, pack, user);
    }
  }
  // Told after every successful change, also one that changed nothing.
  AppObject().briefs().Changed(call.context, id, "industry_pack");
  WriteJson(call, 200, industry::StatusJson(service.StatusOf(id)));
}

// Automatic application counts as on unless the stored setting is exactly "off"; a setting never
// saved reads as "on".
nlohmann::ordered_json Server::PacksPageJson() {
  nlohmann::ordered_json industries = nlohmann::ordered_json::array();
  for (const industry::PackUse& use : Industry().Overview())
    industries.push_back(industry::PackUseJson(use));
  const packs::Region* region = packs::Active();
  return {{"region", {{"id", region->id}, {"title", region->title}}},
          {"auto", app().store->Setting("packs.auto", "on") != "off"},
          {"industries", std::move(industries)}};
}

void Server::PacksPage(Call& call) { WriteJson(call, 200, PacksPageJson()); }

// All of the body is checked before the first write: with {"enabled": {"x": true, "y": 1}} the
// number under "y" throws while "x" is still just an entry in the list. A field that is absent or
// null leaves its setting as it was.
void Server::PacksSave(Call& call) {
  const nlohmann::json body = Decode(call, {"auto", "enabled"});
  industry::Service& service = Industry();
  const std::optional<industry::User> user = ActingUser(call);
  std::vector<std::pair<std::string, bool>> switches;
  if (auto enabled = body.find("enabled"); enabled != body.end() && !enabled->is_null()) {
    if (!enabled->is_object()) throw BadBody("enabled must be an object of booleans");
    for (const auto& [pack, on] : enabled->items()) {
      if (packs::FindIndustry(pack) == nullptr)
        throw ks::Fail("KS3-5002", StrCat("no industry pack ", pack));
      if (!on.is_boolean()) throw BadBody(StrCat("enabled.", pack, " must be true or false"));
      switches.emplace_back(pack, on.get<bool>());
    }
  }
  if (auto on = body.find("auto"); on != body.end() && !on->is_null()) {
    if (!on->is_boolean()) throw BadBody("auto must be true or false");
    service.SetAuto(on->get<bool>(), user);
  }
  for (const auto& [pack, on] : switches) {
    // SetEnabled returns source ids, and each one is announced under the same topic a change on
    // the source's own page uses.
    for (int64_t source_id : service.SetEnabled(pack, on, user))
      AppObject().briefs().Changed(call.context, source_id, "industry_pack");
  }
  WriteJson(call, 200, PacksPageJson());
}

}  // namespace ks::api
