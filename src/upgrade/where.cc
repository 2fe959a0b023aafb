// Finding the installation: which service (if any) this run stops and starts, which settings
// file it uses, and whether this process may do what the upgrade needs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "base/strings.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Where settles the facts the later steps rely on, in a fixed order: the service, then the
// settings file, then the loaded settings, then the rights. It leaves `svc`, `cfg_file` and `cfg`
// filled, and an empty `svc` means the server is run by hand. The folder checks come last because
// the data folder is known only from the loaded settings.
std::string FolderOf(std::string_view path) {
  return std::filesystem::path(path).parent_path().string();
}

// The error_code form does not throw on a path that cannot be examined; such a path counts as
// missing, as does an empty one.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

void Writable(const std::string& folder) {
  const std::string probe =
      (std::filesystem::path(folder) / StrCat(".upgrade-check-", RandomDigits())).string();
  // O_EXCL makes the open fail when the name is already taken, so the unlink below removes only a
  // file created here.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Errorf<IoError>("open %s: %s", probe, std::strerror(errno));
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) Errorf<IoError>("remove %s: %s", probe, std::strerror(errno));
}

void RunState::Where() {
  std::optional<service::Installed> found = opt.sys->Service();
  cfg_file = opt.config;
  // A service that runs another program is refused unless the operator named settings that are not
  // the service's. With the service on /opt/a/server and this program at /opt/b/server, no -config
  // stops the run, while -config /opt/b/own.json drops the service and goes on as run by hand.
  if (found && !found->program.empty() && !SamePath(found->program, opt.program)) {
    if (opt.config.empty() || (!found->config.empty() && SamePath(found->config, opt.config))) {
      Errorf<FailedPrecondition>(
          "the %s service runs %s, not this program (%s): upgrade with that one: %s", found->name,
          found->program, opt.program, Again(found->program));
    }
    found.reset();  // another copy of the server, run by hand with its own settings
  }
  svc = std::move(found);
  // The settings file is taken from the option first, then from the service, then from the
  // program's own folder.
  if (cfg_file.empty() && svc) cfg_file = svc->config;
  if (cfg_file.empty()) {
    cfg_file = (std::filesystem::path(FolderOf(opt.program)) / brand->SettingsFile()).string();
  }
  // A missing file ends the run here only without a service; with one, the path goes on to
  // settings::Load.
  if (!Exists(cfg_file) && !svc) {
    Errorf<FailedPrecondition>(
        "no %s server is installed here: no service, and no settings file %s. This command "
        "upgrades the server edition (with -config <settings file> when it is elsewhere). For "
        "the desktop edition, quit it and replace the app (or %s) with the new one; its data is "
        "kept",
        Product(), cfg_file, brand->Exe(Windows()));
  }
  cfg = settings::Load(cfg_file, {});
  if (svc && svc->needs_admin && !opt.sys->Admin()) {
    if (!opt.dry_run) {
      Errorf<PermissionDenied>("stopping and starting the %s service needs %s: %s", svc->name,
                               AdminWord(), Again(opt.program));
    }
    Say("Note: the real upgrade must run as %s: %s", AdminWord(), Again(opt.program));
  }
  // A dry run stops before the probes, which would create files in both folders.
  if (opt.dry_run) return;
  for (const std::string& folder : {FolderOf(opt.program), cfg.data_dir}) {
    try {
      Writable(folder);
    } catch (const IoError& e) {
      Errorf<PermissionDenied>("cannot write in %s (%s): run as %s: %s", folder, e.what(),
                               AdminWord(), Again(opt.program));
    }
  }
}

}  // namespace ks::upgrade
