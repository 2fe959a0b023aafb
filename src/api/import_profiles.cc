// The administrators' routes over remembered import choices: list them, and forget one so that
// the wizard no longer offers it for that file shape.
#include "store/import_profiles.h"

#include <nlohmann/json.hpp>

#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/time.h"
#include "errcodes/error.h"

namespace ks::api {
namespace {

// The time of a profile never used, as the browser expects it.
constexpr char kNeverUsed[] = "0001-01-01T00:00:00Z";

nlohmann::ordered_json ProfileJson(const store::ImportProfile& profile) {
  nlohmann::json decisions = nlohmann::json::parse(profile.decisions, nullptr, false);
  return {{"id", profile.id},
          {"columns", profile.columns},
          {"choices", decisions.is_object() ? decisions.size() : 0},
          {"source_id", profile.source_id},
          {"use_count", profile.use_count},
          {"updated_at", FormatRFC3339Nano(profile.updated_at)},
          {"last_used_at", profile.last_used_at == absl::UnixEpoch()
                               ? nlohmann::ordered_json(kNeverUsed)
                               : nlohmann::ordered_json(FormatRFC3339Nano(profile.last_used_at))}};
}

}  // namespace

void Server::ImportProfiles(Call& call) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const store::ImportProfile& profile : store::ImportProfiles(*app().store)) {
    list.push_back(ProfileJson(profile));
  }
  WriteJson(call, 200, {{"profiles", list}});
}

void Server::ImportProfileForget(Call& call) {
  const int64_t id = PathId(call, "id");
  try {
    store::DeleteImportProfile(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such remembered choices");
  }
  Audit(call, "import_profile.forget", std::to_string(id), nlohmann::ordered_json::object());
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
