// The upgrade page's upload: admission over the head, the file in the staging folder, its
// digest and the dry run of the upgrade's checks.
#include "manager/upload.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "api/reply.h"
#include "api/spooled_body.h"
#include "base/files.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "manager/manager_system.h"
#include "manager/upgrades.h"
#include "release/key.h"
#include "release/reader.h"
#include "store/random.h"
#include "upgrade/upgrade.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUploadPath = "/manager/api/upgrade/package";
constexpr absl::Duration kUploadRequestLimit = absl::Minutes(30);

Error Refused(std::string detail) { return Fail("KS3-5008", std::move(detail)); }

Error TooLarge() {
  return Refused(
      absl::StrFormat("it is larger than %d MB: a server package is smaller; is it the right file?",
                      kMaxPackageBytes >> 20));
}

// The file name of the query's `name`, folders of either kind dropped.
std::string PackageName(const api::Call& call) {
  std::string name = call.Query("name");
  std::replace(name.begin(), name.end(), '\\', '/');
  name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  return name;
}

// The checks that need no body, in their order: the name, the release key, the declared
// length, a scheduled upgrade. Returns the file name.
std::string CheckHead(Manager& m, const api::Call& call) {
  const std::string name = PackageName(call);
  if (name.empty() || name == "." || name == ".." || !absl::EndsWithIgnoreCase(name, ".zip")) {
    throw Refused("choose the server package, a .zip file");
  }
  if (!release::ParsePublicKey(m.options().release_key)) {
    throw Refused(
        "this build cannot verify packages; upgrade from the command line (no release key is "
        "built into this program: a development build)");
  }
  if (std::string length = call.Header("Content-Length"); !length.empty()) {
    int64_t declared = 0;
    if (!absl::SimpleAtoi(length, &declared) || declared > kMaxPackageBytes) throw TooLarge();
  }
  Upgrades::Lock lock = m.upgrades().Take();
  const std::optional<Staged>& waiting = m.upgrades().staged(lock);
  if (waiting && waiting->scheduled_at) {
    throw Fail("KS3-5009", "an upgrade is scheduled: cancel it first");
  }
  return name;
}

// The admission of an upload: the console's own gate, then the head's checks, the busy slot
// and the file the body goes to.
bool AdmitUpload(Manager& m, api::Call& call) {
  call.admission = api::Admission{.request_id = store::HexLower(store::RandomBytes(8)),
                                  .start = std::chrono::steady_clock::now()};
  auto refuse = [&](const std::exception& e) {
    api::SecurityHeaders(call.response);
    call.response.set("Cache-Control", "no-store");
    api::WriteError(m.log(), call, e);
    return false;
  };
  if (call.Header("X-KS-Manager") != "1") {
    return refuse(Fail("KS3-5002", "missing X-KS-Manager header"));
  }
  auto* store = dynamic_cast<Store*>(m.accounts());
  const std::string token = call.Cookie(kCookie);
  std::optional<Account> who;
  if (store != nullptr && !token.empty()) who = store->SessionAccount(token);
  if (!who) return refuse(Fail("KS3-1001"));
  if (who->must_change_password) return refuse(Fail("KS3-1004"));
  try {
    CheckHead(m, call);
    auto hold = std::make_shared<BusyHold>(m.busy(), "upload");
    if (!*hold) throw Fail("KS3-5009");
    MakeOwnerOnlyDirs(m.upgrades().staging_dir());
    call.admission->spool = api::SpoolFile::Create(m.upgrades().staging_dir());
    call.admission->hold = std::move(hold);
  } catch (const std::exception& e) {  // answered: the coded refusal, or KS3-5001
    return refuse(e);
  }
  call.admission->admitted = true;
  return true;
}

// A new package folder in the staging folder, removed on the way out unless kept.
class PackageFolder {
 public:
  explicit PackageFolder(const std::string& staging) {
    MakeOwnerOnlyDirs(staging);
    name_ = StrCat("pkg-", store::HexLower(store::RandomBytes(8)));
    path_ = fs::path(staging) / name_;
    fs::create_directory(path_);
    fs::permissions(path_, fs::perms::owner_all);
  }
  ~PackageFolder() {
    std::error_code ignored;  // a destructor must not throw; a leftover goes at the next start
    if (!kept_) fs::remove_all(path_, ignored);
  }
  PackageFolder(const PackageFolder&) = delete;
  PackageFolder& operator=(const PackageFolder&) = delete;
  const std::string& name() const { return name_; }
  const fs::path& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string name_;
  fs::path path_;
  bool kept_ = false;
};

// Puts the body at `target`: the admitted file moved there, or the body in memory written
// exclusively. Returns its size.
int64_t Receive(api::Call& call, const fs::path& target) {
  if (call.admission && call.admission->spool) {
    fs::rename(call.admission->spool->path(), target);
  } else {
    UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
      throw std::system_error(errno, std::generic_category(), StrCat("creating ", target.string()));
    }
    WriteAll(fd.get(), call.TakeBody());
  }
  return static_cast<int64_t>(fs::file_size(target));
}

// The dry run of the upgrade's checks over the package; throws its refusal.
upgrade::Prepared DryRun(Manager& m, const Context& ctx, const fs::path& zip) {
  ManagerSystem sys(m);
  std::ostringstream dropped;
  upgrade::Prepared prepared =
      upgrade::Prepare(ctx, {.zip = zip.string(),
                             .program = m.options().program,
                             .version = m.options().version,
                             .config = m.options().config_file,
                             .yes = true,
                             .dry_run = true,
                             .release_key = release::ParsePublicKey(m.options().release_key),
                             .sys = &sys,
                             .out = &dropped,
                             .manager = true});
  return prepared;
}

Staged Describe(Manager& m, upgrade::Prepared& prepared, const PackageFolder& folder,
                const std::string& name, int64_t bytes, std::string sha256) {
  Staged s;
  s.file = (fs::path(folder.name()) / name).string();
  s.name = name;
  s.bytes = bytes;
  s.sha256 = std::move(sha256);
  s.uploaded_at = absl::Now();
  s.from = m.options().version;
  s.to = prepared.NewVersion();
  s.fingerprint = prepared.Fingerprint();
  s.files = prepared.Files();
  s.notes = prepared.Notes();
  s.patch = prepared.Patch();
  if (s.patch) s.patch_summary = s.patch->Summary();
  return s;
}

}  // namespace

api::ListenerLimits FitUploadLimits(Manager& m, api::ListenerLimits limits) {
  limits.body_bytes_for = [standard = limits.body_bytes](std::string_view method,
                                                         std::string_view target) {
    const bool upload = method == "POST" && target.substr(0, target.find('?')) == kUploadPath;
    return upload ? static_cast<size_t>(kMaxPackageBytes) : standard;
  };
  limits.admit = [&m](api::Call& call) { return AdmitUpload(m, call); };
  // A package may come over a slow link; the body's least pace still bounds a stalled one.
  limits.request = std::max(limits.request, kUploadRequestLimit);
  return limits;
}

void UploadPackage(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  // The admission's hold, or one of its own; given back before the answer goes out.
  std::shared_ptr<BusyHold> hold;
  if (call.admission && call.admission->hold) {
    hold = std::static_pointer_cast<BusyHold>(call.admission->hold);
  }
  struct ReleaseHold {
    std::shared_ptr<BusyHold>& hold;
    ~ReleaseHold() {
      if (hold) hold->Release();
    }
  } release{hold};
  std::string name;
  int64_t bytes = 0;
  try {
    name = CheckHead(m, call);
    if (call.body_too_large) throw TooLarge();
    if (!hold) {
      hold = std::make_shared<BusyHold>(m.busy(), "upload");
      if (!*hold) throw Fail("KS3-5009");
    }
    PackageFolder folder(m.upgrades().staging_dir());
    const fs::path file = folder.path() / name;
    try {
      bytes = Receive(call, file);
    } catch (const std::exception& e) {  // passed on as the failure of this step
      throw Fail("KS3-5002", StrCat("the upload did not finish: ", e.what()));
    }
    if (bytes == 0) throw Refused("the file is empty");
    if (bytes > kMaxPackageBytes) throw TooLarge();
    std::string sha256 = release::Sha256File(file);
    std::optional<upgrade::Prepared> prepared;
    try {
      prepared.emplace(DryRun(m, call.context, file));
    } catch (const std::exception& e) {  // the checks' refusal, said as it is
      m.log().Warn("upgrade package refused",
                   {slog::String("name", name), slog::String("err", e.what())});
      c.Record(call, who.username, "upgrade.refused", name,
               {{"reason", e.what()}, {"bytes", bytes}});
      throw Refused(e.what());
    }
    Staged staged = Describe(m, *prepared, folder, name, bytes, std::move(sha256));
    prepared->Close();
    {
      Upgrades::Lock lock = m.upgrades().Take();
      m.upgrades().DropStagedLocked(lock);
      m.upgrades().staged(lock) = staged;
      m.upgrades().SaveStagedLocked(lock);
      folder.Keep();
    }
    nlohmann::json detail = {{"to", staged.to},
                             {"bytes", staged.bytes},
                             {"sha256", staged.sha256},
                             {"key", staged.fingerprint}};
    if (!staged.patch_summary.empty()) detail["patch"] = staged.patch_summary;
    c.Record(call, who.username, "upgrade.upload", name, detail);
    api::WriteJson(call, 201, {{"staged", staged.ToJson()}});
  } catch (const std::exception& e) {  // the coded refusal, or KS3-5001 for the rest
    c.WriteError(call, e);
  }
}

}  // namespace ks::manager
