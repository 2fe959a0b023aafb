#include "upgrade/fixture.h"

#include <absl/strings/str_cat.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "auth/first_admin.h"
#include "files/store/store.h"
#include "release/fixtures.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/loopback_port.h"
#include "vault/vault.h"

namespace ks::upgrade::testing {
namespace {

// The crashing build wins over the version, and any version other than kOld gets the newer build.
// A package may therefore carry a version number that its program does not report.
std::string StandIn(const std::string& version, bool crashing) {
  if (crashing) return KS_STANDIN_V2_CRASH;
  return version == kOld ? KS_STANDIN_V1 : KS_STANDIN_V2;
}

// A port on loopback that nothing listens on now, kept free while the upgrade stops one
// version and starts another on it.
std::string FreeListen() {
  return absl::StrCat("127.0.0.1:", ks::testing::RestartableLoopbackPort());
}

// A data folder as the application leaves it: app.db with the first administrator, its key,
// and an empty loaded-files database.
void MakeData(const settings::Settings& cfg) {
  fs::create_directories(cfg.data_dir);
  // The store is handed a pointer to the vault, so the vault is declared first and is destroyed
  // last.
  const vault::Vault vault = vault::Open(cfg.VaultKeyPath());
  std::unique_ptr<store::Store> store = store::Store::Open(cfg.DbPath(), &vault);
  auth::Bootstrap(*store, false, fs::path(cfg.data_dir) / "initial-admin-password.txt");
  store->Close();
  fs::create_directories(cfg.FilesDir());
  // The returned store is dropped at once; opening it is enough to leave an empty database behind.
  files::store::Store::Open((fs::path(cfg.FilesDir()) / "files.duckdb").string());
}

}  // namespace

std::string FileText(const fs::path& path) { return release::testing::ReadFile(path); }

void WriteText(const fs::path& path, const std::string& text) {
  release::testing::WriteFile(path, text);
}

std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be recorded as a plain folder, and a changed target would go unnoticed.
    if (it->is_symlink()) {
      entries[name] = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = release::testing::Sha256Hex(FileText(it->path()));
    }
  }
  return entries;
}

std::string ErrorOfRun(const Options& options) {
  try {
    Run(Context(), options);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Gives the same hash that ServicedSystem uses as the key in started, so a test can look up how
// often a build was run.
std::string ProgramHash(const std::string& version, bool crashing) {
  return release::testing::Sha256Hex(FileText(StandIn(version, crashing)));
}

Installation::Installation() : listen_(FreeListen()) {
  fs::create_directories(root() / "opt");
  fs::copy_file(StandIn(kOld, false), program());
  fs::permissions(program(), fs::perms(0755));
  WriteText(settings_file(),
            absl::StrCat("KS_LISTEN=", listen_, "\nKS_DATA_DIR=", data_dir().string(),
                         "\nKS_LOG_DIR=", log_dir().string(), "\n"));
  // The data is made from the settings file just written, not from the paths in this class, so it
  // lies where the application will look for it. The file must therefore exist before this line.
  MakeData(settings::Load(settings_file().string(), {}));
  WriteText(log_dir() / "kestrane.jsonl", "");
  fs::create_directories(root() / "signing");
  // The key is optional in the class because its folder has to be made first, which cannot happen
  // in the initialiser list.
  signing_.emplace(root() / "signing");
}

fs::path Installation::Package(const PackageOptions& options) {
  // The program follows version, while the package name and manifest follow named. With version
  // 3.0.1 and named 3.0.2 the package claims to be 3.0.2 but holds the 3.0.1 program. Two packages
  // with the same name share one path.
  const std::string named = options.named.empty() ? options.version : options.named;
  const std::string folder = absl::StrCat("Kestrane3-server-", named, "-linux-x64");
  release::testing::PackageSpec spec;
  spec.folder = folder;
  spec.files["Kestrane"] = FileText(StandIn(options.version, options.crashing));
  spec.manifest.version = named;
  spec.manifest.package = folder;
  spec.with_manifest = options.is_signed;
  const fs::path zip = root() / "packages" / (folder + ".zip");
  fs::create_directories(zip.parent_path());
  // An unsigned package gets a null key, and its manifest was already left out above.
  release::testing::WritePackage(zip, spec, options.is_signed ? &*signing_ : nullptr);
  return zip;
}

// The options point at sys and at this installation's out and in, so both objects must outlive the
// run. Polling is short to keep tests quick, while the waits are long enough for a slow machine.
Options Installation::RunOptions(const fs::path& zip, System& sys) {
  return {.zip = zip.string(),
          .program = program().string(),
          .version = kOld,
          .yes = true,
          .release_key = key(),
          .sys = &sys,
          .out = &out,
          .in = &in,
          .wait = absl::Seconds(60),
          .poll = absl::Milliseconds(50),
          .stop_wait = absl::Seconds(60)};
}

// The members are built in the order they are declared: the fake services need the clock, and the
// real system is built over the fake services.
ServicedSystem::ServicedSystem(const Installation& installation)
    : installation_(installation), services_(clock_), os_(NewOsSystem(services_)) {}

// Also ends a program that StopService left running on purpose, so that it does not outlive the
// test.
ServicedSystem::~ServicedSystem() {
  if (service_process_) service_process_->Stop();
}

void ServicedSystem::InstallService(const std::string& program, const std::string& config) {
  services_.set_installed({program, "manage", "-config", config});
}

std::unique_ptr<Running> ServicedSystem::StartProgram(const std::string& program,
                                                      const std::string& settings_file,
                                                      const std::string& output_file,
                                                      const std::string& data_dir) {
  // The content is hashed at each start, because an upgrade puts a different program at the same
  // path.
  ++started[release::testing::Sha256Hex(FileText(program))];
  return os_->StartProgram(program, settings_file, output_file, data_dir);
}

void ServicedSystem::StartService() {
  services_.Start();
  const std::optional<service::Installed> svc = services_.Find();
  const std::string output = (installation_.log_dir() / "service-output.log").string();
  ++started[release::testing::Sha256Hex(FileText(svc->program))];
  // Starts through os_ and not through this class's StartProgram, which would count the start
  // twice. A service must have been installed before, as svc is used without a check.
  service_process_ = os_->StartProgram(svc->program, svc->config, output, "");
}

void ServicedSystem::StopService() {
  services_.Stop();
  // By now the manager already reports the service as stopped. The process is kept in
  // service_process_, so its port and files stay in use and the destructor can still end it.
  if (stop_leaves_program) return;
  if (service_process_) service_process_->Stop();
  service_process_.reset();
}

}  // namespace ks::upgrade::testing
