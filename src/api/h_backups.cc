// The administrators' backup endpoints: the list with the schedule's state and a backup taken at
// once on both editions; on the desktop also the schedule, the download, the removal and the
// restore of a backup. On a server the Manager owns the backup files, so those are refused here
// with a sentence that says where to go. Restore copies may be removed on both editions.
#include <absl/strings/str_cat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "api/reply.h"
#include "api/server.h"
#include "api/stream_reply.h"
#include "backup/aside.h"
#include "backup/manager.h"
#include "backup/verify.h"
#include "backup/zip.h"
#include "base/errors.h"
#include "errcodes/error.h"
#include "store/audit.h"
#include "store/setting_rows.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMaxHours = 720;
constexpr int64_t kMaxKeep = 100;

// The store's setting keys of the schedule.
constexpr std::string_view kHoursKey = "backup.hours";
constexpr std::string_view kKeepKey = "backup.keep";

// Takes a backup now, answering one that could not be taken with its reason: the manager's steps
// fail wrapped with what they did, refused, or with the file system's error.
backup::Info BackUpOrFail(const Context& ctx, backup::Manager& manager) {
  try {
    return manager.BackUp(ctx, "manual");
  } catch (const WrappedError& e) {
    throw ks::Fail("KS3-5005", e.what()).WithCause(std::current_exception());
  } catch (const KindError& e) {
    throw ks::Fail("KS3-5005", e.what()).WithCause(std::current_exception());
  } catch (const std::system_error& e) {
    throw ks::Fail("KS3-5005", e.what()).WithCause(std::current_exception());
  }
}

}  // namespace

backup::Manager& Server::Backups() {
  if (app().backups == nullptr) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  return *app().backups;
}

void Server::WriteBackups(Call& call, int status) {
  backup::Manager& manager = Backups();
  nlohmann::ordered_json reply = backup::ToJson(manager.Status());
  if (call.Query("all") == "1") {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const backup::Info& info : manager.List()) all.push_back(backup::ToJson(info));
    reply["backups"] = std::move(all);
  }
  reply["in_manager"] = !options_.manager_token.empty();
  reply["can_restore"] = static_cast<bool>(app().restore_in_app);
  WriteJson(call, status, reply);
}

void Server::BackupsList(Call& call) { WriteBackups(call, 200); }

void Server::BackUpNow(Call& call) {
  backup::Manager& manager = Backups();
  const backup::Info made = BackUpOrFail(call.context, manager);
  Audit(call, "backup.now", made.name, {{"bytes", made.bytes}});
  WriteJson(call, 201,
            {{"backup", backup::ToJson(made)}, {"status", backup::ToJson(manager.Status())}});
}

void Server::BackupSchedule(Call& call) {
  backup::Manager& manager = Backups();
  if (!app().desktop) {
    throw ks::Fail("KS3-5002",
                   "on a server, set the backups in the Manager (Settings): they are the "
                   "settings file's");
  }
  const nlohmann::json body = Decode(call, {"hours", "keep"});
  const int64_t hours = IntField(body, "hours");
  const int64_t keep = IntField(body, "keep");
  if (hours < 0 || hours > kMaxHours || keep < 1 || keep > kMaxKeep) {
    throw ks::Fail("KS3-5002", "hours 0 (off) to 720, keep 1 to 100");
  }
  // Both or neither: a schedule half stored would give the next start a mix of two.
  const std::string by = call.user ? call.user->username : "?";
  store::Store& store = *app().store;
  const std::string now = store.Now();
  store.Write([&](store::Conn& conn) {
    store::SetSettingOn(conn, kHoursKey, absl::StrCat(hours), by, now);
    store::SetSettingOn(conn, kKeepKey, absl::StrCat(keep), by, now);
  });
  manager.SetSchedule(absl::Hours(hours), static_cast<int>(keep));
  Audit(call, "backup.schedule", "", {{"hours", hours}, {"keep", keep}});
  WriteBackups(call, 200);
}

backup::Found Server::DesktopBackup(Call& call) {
  backup::Manager& manager = Backups();
  if (!app().desktop) {
    throw ks::Fail("KS3-5004", "on a server, download and delete backups in the Manager");
  }
  backup::Found found = manager.Find(call.Param("name"));
  if (!found.found) throw ks::Fail("KS3-5004", "no such backup");
  return found;
}

void Server::BackupDownload(Call& call) {
  const backup::Found found = DesktopBackup(call);
  Audit(call, "backup.download", found.info.name, {{"bytes", found.info.bytes}});
  call.response.set(http::field::content_type, "application/zip");
  call.response.set(http::field::content_disposition,
                    absl::StrCat("attachment; filename=\"", found.info.name, ".zip\""));
  StreamReply(call, log(), "backup download", [info = found.info](ReplyWriter& out) {
    backup::WriteZip([&out](std::string_view bytes) { out.Write(bytes); }, info);
  });
}

void Server::BackupDelete(Call& call) {
  const backup::Found found = DesktopBackup(call);
  if (found.position == 0) throw ks::Fail("KS3-5002", "the newest backup is kept");
  fs::remove_all(found.info.path);
  Audit(call, "backup.delete", found.info.name, {{"bytes", found.info.bytes}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::BackupRestore(Call& call) {
  backup::Manager& manager = Backups();
  const nlohmann::json body = Decode(call, {"confirm"});
  if (!app().restore_in_app) throw ks::Fail("KS3-5002", "restore from the Manager's Backups page");
  const backup::Found found = manager.Find(call.Param("name"));
  if (!found.found) throw ks::Fail("KS3-5004", "no such backup");
  const backup::Info& info = found.info;
  if (TextField(body, "confirm") != info.name) {
    throw ks::Fail("KS3-5002", absl::StrCat("send {\"confirm\": \"", info.name, "\"}"));
  }
  if (info.damaged) throw ks::Fail("KS3-5002", "this backup is incomplete; choose another");
  try {
    backup::Verify(info.path);
  } catch (const KindError& e) {  // every check's refusal is a sentence for the person
    Audit(call, "backup.restore_failed", info.name, {{"reason", e.what()}});
    throw ks::Fail("KS3-5002", e.what());
  }
  std::string resume;
  try {
    resume = app().restore_in_app(info, call.user ? call.user->username : "?");
  } catch (const FailedPrecondition& e) {  // the launcher's refusal, e.g. a restore under way
    throw ks::Fail("KS3-5006", e.what());
  }
  Audit(call, "backup.restore_started", info.name);
  WriteJson(call, 202, {{"resume", resume}});
}

void Server::RestoreCopyDelete(Call& call) {
  if (app().settings == nullptr) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  const fs::path data_dir = app().settings->data_dir;
  const std::string name = call.Param("name");
  int64_t bytes = 0;
  for (const backup::Aside& aside : backup::Asides(data_dir)) {
    if (aside.name == name) bytes = aside.bytes;
  }
  try {
    backup::RemoveAside(data_dir, name);
  } catch (const backup::NoSuchAside&) {
    throw ks::Fail("KS3-5004", "no such restore copy");
  }
  Audit(call, "restore_copy.delete", name, {{"bytes", bytes}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::InternalBackup(Call& call) {
  const backup::Info made = BackUpOrFail(call.context, Backups());
  try {
    store::Audit(*app().store, "manager", "backup.now", made.name, {{"bytes", made.bytes}},
                 call.client_ip);
  } catch (const std::exception& e) {  // the backup stands; a failed audit line is logged
    log().Error("audit write failed", {slog::String("action", "backup.now"), slog::Err("err", e)});
  }
  WriteJson(call, 201, {{"backup", backup::ToJson(made)}});
}

}  // namespace ks::api
