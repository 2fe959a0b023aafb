// File: api/app_view.h
//
// What the API server needs of the application object: the edition, the settings, the store,
// the sign-in state and the version, plus the hooks for the parts that other areas own (the
// result area's per-session results, the environment report, backups). The serve command and
// the desktop launcher fill it from the application object; tests fill it from their own
// store. Every pointer must outlive the Server built over it. The pointed-to parts guard
// themselves; the view itself is read-only once built.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "auth/signin_state.h"
#include "backup/listing.h"
#include "base/clock.h"
#include "base/context.h"
#include "settings/settings.h"
#include "store/store.h"

namespace ks::app {
class App;
}
namespace ks::backup {
class Manager;
}

namespace ks::api {

struct AppView {
  // Tells one application object from every other opened in this process (a restore inside
  // the desktop program opens a new one); per-application records are keyed by it.
  uint64_t generation = 0;
  bool desktop = false;
  const settings::Settings* settings = nullptr;
  store::Store* store = nullptr;
  auth::SignInCodes* sign_in_codes = nullptr;
  auth::TabKeys* tab_keys = nullptr;
  auth::Throttle* throttle = nullptr;
  auth::MfaSteps* mfa_steps = nullptr;
  std::string version;
  absl::Time opened_at;
  const Clock* clock = &SystemClock();

  // The application object behind the data-source and upload routes; null when the view
  // is built without one (those routes then answer "not available").
  app::App* app = nullptr;

  // Optional hooks; an absent one means the part is not in this build.
  // Drops the kept answer results of one browser session.
  std::function<void(std::string_view session_token)> drop_session_results;
  // The environment report, naming `generated_by`.
  std::function<nlohmann::ordered_json(const Context&, std::string_view generated_by)>
      environment_report;
  // The application's backup manager; null: the backup routes answer "not available".
  backup::Manager* backups = nullptr;
  // The desktop launcher's in-app restore of a checked backup for the named person: gives the
  // resume token, or throws FailedPrecondition when it refuses to start (one at a time).
  // Absent on a server, where the Manager restores.
  std::function<std::string(const backup::Info& backup, std::string_view user)> restore_in_app;
};

// A new generation id, unique in this process.
uint64_t NextGeneration();

}  // namespace ks::api
