// File: manager/manager_system.h
//
// What the Manager's long operations share to drive the application: stopping it and waiting
// until it is stopped (`StopApp`), waiting until it runs (`WaitRunning`), and
// `ManagerSystem`, the upgrade run's computer side for runs the Manager drives: the
// application is stopped and started through the Supervisor, never as a service, and asked
// through the Manager's link to it.
//
// Thread safety: StopApp and WaitRunning may be called from any task; a ManagerSystem belongs
// to one upgrade run at a time.
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <optional>
#include <string>

#include "manager/manager.h"
#include "upgrade/system.h"

namespace ks::manager {

// Stops the application and waits until it is stopped (or in its crash loop). Throws the
// Supervisor's failure, or Unavailable "<product> did not stop" past the stop time-out plus
// 15 seconds.
void StopApp(Manager& m);

// Waits until the application runs; throws Unavailable "<product> does not answer: <why>" when
// it is in its crash loop or `limit` passes.
void WaitRunning(Manager& m, absl::Duration limit);

class ManagerSystem : public upgrade::System {
 public:
  explicit ManagerSystem(Manager& m) : m_(m) {}

  bool Admin() override { return true; }
  std::string Check(const Context& ctx, const settings::Settings& cfg, absl::Time since) override;
  bool InUse(const settings::Settings& cfg) override;
  std::optional<service::Installed> Service() override;
  std::unique_ptr<upgrade::Running> StartProgram(const std::string& program,
                                                 const std::string& settings_file,
                                                 const std::string& output_file,
                                                 const std::string& data_dir) override;
  void StartService() override;
  void StopService() override { StopApp(m_); }
  std::string Version(const Context& ctx, const std::string& program) override;
  std::optional<std::string> StartFailed() override;

 private:
  Manager& m_;
};

}  // namespace ks::manager
