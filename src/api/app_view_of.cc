/*
 * Builds the server's view of a running application. The view holds pointers into the application
 * and hooks that capture it by reference, so the application must outlive it.
 */
#include "api/app_view_of.h"

#include "app/environment.h"
#include "backup/manager.h"
#include "resultarea/area.h"

namespace ks::api {

AppView ViewOfApp(app::App& app, uint64_t generation) {
  AppView view;
  view.generation = generation;
  view.desktop = app.desktop();
  view.settings = &app.settings();
  view.store = &app.store();
  view.app = &app;
  // Null when no backup manager is registered; the view takes no share in owning it.
  view.backups = app.Service<backup::Manager>().get();
  view.sign_in_codes = &app.sign_in();
  view.tab_keys = &app.tab_keys();
  view.throttle = &app.throttle();
  view.mfa_steps = &app.mfa_steps();
  view.version = app.version();
  // Counted back from now: at 12:00 with two hours of uptime this gives 10:00.
  view.opened_at = absl::Now() - app.Uptime();
  view.drop_session_results = [&app](std::string_view token) {
    app.results().DropSession(resultarea::SessionKey(token));
  };
  view.environment_report = [&app](const Context&, std::string_view generated_by) {
    return nlohmann::ordered_json::parse(app::EnvironmentReport(app, generated_by).dump());
  };
  return view;
}

}  // namespace ks::api
