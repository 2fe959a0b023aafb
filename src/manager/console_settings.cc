// The console's settings routes: the page, saving a change, and the Manager's own restart.
#include "manager/console_settings.h"

#include <absl/strings/str_format.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "api/reply.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "manager/settings_page.h"

namespace ks::manager {
namespace {

constexpr auto kRestartDelay = std::chrono::milliseconds(300);

bool AccessDenied(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Writes the accepted changes; a folder the Manager may not write is the caller's to fix.
void Save(const Manager& m, const settings::Values& changes) {
  const std::string& file = m.options().config_file;
  try {
    settings::WriteFile(file, SettingsTemplate(m), changes);
  } catch (const settings::FileWriteError& e) {
    if (AccessDenied(e.err())) {
      throw Fail("KS3-5002", SettingsNotWritable(m.options().program, file, e.what()));
    }
    Wrap(absl::StrFormat("writing %s", file));
  } catch (const std::exception&) {  // uncoded: reported as KS3-5001 with the file named
    Wrap(absl::StrFormat("writing %s", file));
  }
}

// The one restart a Manager asks for, from its own task, so that the answer reaches the
// browser first.
class Restarter {
 public:
  void After(Manager& m) {
    std::lock_guard lock(mu_);
    if (task_.joinable()) return;  // already on its way
    task_ = std::jthread([&m](std::stop_token stop) {
      std::mutex mu;
      std::condition_variable_any cv;
      std::unique_lock wait(mu);
      if (cv.wait_for(wait, stop, kRestartDelay, [] { return false; })) return;
      if (stop.stop_requested()) return;
      m.log().Info("manager restarting to apply its settings");
      m.Restart();
    });
  }

 private:
  std::mutex mu_;
  std::jthread task_;  // guarded by mu_
};

}  // namespace

void SettingsGet(Console& c, api::Call& call, const Account&) {
  api::WriteJson(call, 200, SettingsView(c.manager()));
}

void SettingsPut(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  settings::Values changes;
  try {
    const nlohmann::json body = DecodeBody(call, {"changes"});
    changes = CheckChanges(m, body.contains("changes") ? body["changes"] : nlohmann::json());
    if (!changes.empty()) {
      const FileVars before = ReadFileVars(m.options().config_file);
      Save(m, changes);
      for (const auto& [key, value] : changes) {  // the map keeps ascending byte order
        const settings::Item& item = *settings::ServerItem(key);
        auto from = before.values.find(key);
        c.Record(call, who.username, "settings.change", key,
                 {{"from", AuditValue(from == before.values.end() ? "" : from->second, item)},
                  {"to", AuditValue(value, item)},
                  {"apply", item.apply},
                  {"file", m.options().config_file}});
      }
    }
  } catch (const std::exception& e) {  // the coded refusal, or KS3-5001 for the rest
    return c.WriteError(call, e);
  }
  api::WriteJson(call, 200, SettingsView(m));
}

ConsoleRoute ManagerRestartRoute() {
  auto restarter = std::make_shared<Restarter>();
  return [restarter](Console& c, api::Call& call, const Account& who) {
    Manager& m = c.manager();
    if (!m.busy().Now().empty()) return c.WriteError(call, Fail("KS3-5009"));
    const nlohmann::ordered_json page = SettingsView(m);
    if (page.contains("problem")) {
      return c.WriteError(
          call, Fail("KS3-5010", StrCat("the Manager would not start with the settings file as "
                                        "it is: ",
                                        page["problem"].get<std::string>())));
    }
    c.Record(call, who.username, "manager.restart", "",
             {{"next", nlohmann::json::parse(page["next"].dump())}});
    api::WriteJson(call, 200, {{"ok", true}, {"next", page["next"]}});
    restarter->After(m);
  };
}

}  // namespace ks::manager
