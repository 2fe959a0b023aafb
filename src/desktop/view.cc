#include "desktop/view.h"

#include "app/environment.h"
#include "backup/manager.h"
#include "plugins/files/source.h"
#include "plugins/live/plugin.h"
#include "resultarea/area.h"

namespace ks::desktop {

api::AppView DesktopView(app::App& app, uint64_t generation) {
  api::AppView view;
  view.generation = generation;
  view.desktop = true;
  view.settings = &app.settings();
  view.store = &app.store();
  view.app = &app;
  view.backups = app.Service<backup::Manager>().get();
  view.sign_in_codes = &app.sign_in();
  view.tab_keys = &app.tab_keys();
  view.throttle = &app.throttle();
  view.mfa_steps = &app.mfa_steps();
  view.version = app.version();
  view.opened_at = absl::Now() - app.Uptime();
  view.drop_session_results = [&app](std::string_view token) {
    app.results().DropSession(resultarea::SessionKey(token));
  };
  view.environment_report = [&app](const Context&, std::string_view generated_by) {
    return nlohmann::ordered_json::parse(app::EnvironmentReport(app, generated_by).dump());
  };
  return view;
}

void RegisterPlugins() {
  static const bool kRegistered = [] {
    plugins::files::RegisterFilesPlugin();
    plugins::live::RegisterLivePlugins();
    return true;
  }();
  (void)kRegistered;
}

}  // namespace ks::desktop
