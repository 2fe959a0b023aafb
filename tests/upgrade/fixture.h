// File: upgrade/fixture.h
//
// An installation to upgrade: a temporary folder holding the installed program (the stand-in
// application built as 3.0.0), its settings file, a data folder with a real app.db and
// files.duckdb, and a log folder; server packages of the stand-in built as 3.0.1 (or as a
// 3.0.1 that crashes at its start), signed with a throwaway key; and a computer side whose
// service is the fake service manager, started and stopped as a real service would run the
// program.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/clock.h"
#include "release/fixtures.h"
#include "release/key.h"
#include "service/fake.h"
#include "support/temp_dir.h"
#include "upgrade/system.h"
#include "upgrade/upgrade.h"

namespace ks::upgrade::testing {

namespace fs = std::filesystem;

inline const std::string kOld = "3.0.0";
inline const std::string kNew = "3.0.1";

std::string FileText(const fs::path& path);
void WriteText(const fs::path& path, const std::string& text);

// Every entry below `dir` (links not followed) with its kind and, for files, the SHA-256 of
// its content, so a test can tell that nothing was added, removed or changed.
std::map<std::string, std::string> Tree(const fs::path& dir);

// The message of the run's failure; "" when it succeeds.
std::string ErrorOfRun(const Options& options);

// The SHA-256 of the stand-in program built as `version` (kOld, kNew) or the crashing kNew.
std::string ProgramHash(const std::string& version, bool crashing = false);

struct PackageOptions {
  std::string version = kNew;  // the version of the program inside
  bool crashing = false;       // the program crashes at its start
  bool is_signed = true;       // with MANIFEST.sig
  // The version the package's name and manifest give; `version` when empty.
  std::string named = "";
};

class Installation {
 public:
  Installation();

  const fs::path& root() const { return dir_.path(); }
  fs::path program() const { return root() / "opt" / "Kestrane"; }
  fs::path settings_file() const { return root() / "opt" / "kestrane.env"; }
  fs::path data_dir() const { return root() / "data"; }
  fs::path log_dir() const { return root() / "logs"; }
  const std::string& listen() const { return listen_; }
  const release::PublicKey& key() const { return signing_->public_key(); }

  // Writes a server package into packages/ and returns its path.
  fs::path Package(const PackageOptions& options = {});

  // Options for a run of the console command on this installation over `sys`, printing into
  // `out` and answering from `in`.
  Options RunOptions(const fs::path& zip, System& sys);
  std::ostringstream out;
  std::istringstream in;

 private:
  ks::testing::TempDir dir_;
  std::string listen_;
  std::optional<release::testing::SigningKey> signing_;
};

// The computer side of the console, with the fake service manager in place of systemd: when a
// service is installed, starting it starts its program in server mode, and stopping it ends
// that program. `admin` is what Admin answers.
class ServicedSystem : public System {
 public:
  explicit ServicedSystem(const Installation& installation);
  ~ServicedSystem() override;

  // Installs the service as running `program` with `config`.
  void InstallService(const std::string& program, const std::string& config);
  bool admin = true;
  // StopService reports the service stopped but leaves its program running.
  bool stop_leaves_program = false;
  service::FakeServices& services() { return services_; }

  bool Admin() override { return admin; }
  std::string Check(const Context& ctx, const settings::Settings& cfg, absl::Time since) override {
    return os_->Check(ctx, cfg, since);
  }
  bool InUse(const settings::Settings& cfg) override { return os_->InUse(cfg); }
  std::optional<service::Installed> Service() override { return os_->Service(); }
  std::unique_ptr<Running> StartProgram(const std::string& program,
                                        const std::string& settings_file,
                                        const std::string& output_file,
                                        const std::string& data_dir) override;
  void StartService() override;
  void StopService() override;
  std::string Version(const Context& ctx, const std::string& program) override {
    return os_->Version(ctx, program);
  }

  // How often each program was started in server mode, by its content's SHA-256.
  std::map<std::string, int> started;

 private:
  const Installation& installation_;
  FakeClock clock_;
  service::FakeServices services_;
  std::unique_ptr<System> os_;
  std::unique_ptr<Running> service_process_;
};

}  // namespace ks::upgrade::testing
