// The backups routes: listing, a backup taken now, the download and the removals.
#include "manager/backups_page.h"

#include <absl/strings/str_format.h>

#include <filesystem>
#include <memory>

#include "api/reply.h"
#include "api/stream_reply.h"
#include "backup/aside.h"
#include "backup/stopped.h"
#include "backup/zip.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "manager/link.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr absl::Duration kBackupCallLimit = absl::Minutes(30);

// BackupRestoreRoute builds this same path itself, so a change of folder must be made in both
// places.
fs::path BackupsDir(const Manager& m) { return fs::path(m.cfg().data_dir) / "backups"; }

Json BackupList(const Manager& m) {
  Json list = Json::array();
  for (const backup::Info& info : backup::List(BackupsDir(m))) list.push_back(ToJson(info));
  return list;
}

Json AsideList(const Manager& m) {
  Json list = Json::array();
  for (const backup::Aside& a : backup::Asides(m.cfg().data_dir)) list.push_back(ToJson(a));
  return list;
}

// Only a restore refuses here, whereas BackUpNow also refuses during kBusyUpgrade and kBusyBack.
void RefuseWhileRestoring(const Manager& m) {
  if (m.busy().Now() == kBusyRestore) throw Fail("KS3-5009");
}

// Turns a miss into the KS3-5004 answer, so callers can use the result directly. The position
// comes along because Delete needs it.
backup::Found FindBackup(const Manager& m, std::string_view name) {
  backup::Found found = backup::Find(BackupsDir(m), name);
  if (!found.found) throw Fail("KS3-5004", "no such backup");
  return found;
}

void List(const Console& c, api::Call& call, const Account&) {
  Manager& m = c.manager();
  const settings::Settings& s = m.cfg();
  // Hours are cut to whole numbers: an interval of 90 minutes is shown as 1.
  api::WriteJson(call, 200,
                 {{"backups", BackupList(m)},
                  {"dir", BackupsDir(m).string()},
                  {"keep", s.backup_keep},
                  {"every_hours", absl::ToInt64Hours(s.backup_every)},
                  {"app", m.supervisor().Status().state},
                  {"busy", m.busy().Now()},
                  {"restore_copies", AsideList(m)}});
}

// The backup the running application took, as its answer describes it.
Json BackUpThroughApp(const Console& c, api::Call& call) {
  std::optional<nlohmann::json> answer;
  try {
    answer = c.manager().ToApp(call.context, {.method = "POST",
                                              .path = "/api/internal/backup",
                                              .body = nlohmann::json::object(),
                                              .limit = kBackupCallLimit});
  } catch (const AppError& e) {
    // Joins the application's own words into one reason, "path: message", with ": detail" added
    // when there is one.
    std::string text = StrCat(e.path(), ": ", e.message());
    if (!e.detail().empty()) text += StrCat(": ", e.detail());
    throw Fail("KS3-5005", text);
  } catch (const Unavailable& e) {
    throw Fail("KS3-5005", e.what());
  }
  // The order matters: the answer must exist, be an object and have the key before [] is used on
  // it, since [] would otherwise insert a null or throw.
  if (!answer || !answer->is_object() || !answer->contains("backup") ||
      !(*answer)["backup"].is_object()) {
    throw Fail("KS3-5005", "no backup was written");
  }
  // The answer is a nlohmann::json, a different type from the ordered Json used here, so it is
  // carried over as text. Its keys come out in alphabetical order, as nlohmann::json sorts them.
  return Json::parse((*answer)["backup"].dump());
}

void BackUpNow(const Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  const std::string busy = m.busy().Now();
  if (busy == kBusyRestore || busy == kBusyUpgrade || busy == kBusyBack) throw Fail("KS3-5009");
  // The state decides who writes the backup: a running application is asked to do it, while for a
  // stopped or crash-looping one the manager reads the data folder itself. In other states neither
  // way is taken and the answer is KS3-5006.
  const std::string state = m.supervisor().Status().state;
  Json made;
  if (state == kRunning) {
    made = BackUpThroughApp(c, call);
  } else if (state == kStopped || state == kCrashLoop) {
    try {
      made =
          ToJson(backup::BackUpStopped(call.context, m.cfg(), m.options().version, "manual", ""));
    } catch (const KindError& e) {  // the backup's failure is told as such
      throw Fail("KS3-5005", e.what());
    } catch (const WrappedError& e) {
      throw Fail("KS3-5005", e.what());
    }
  } else {
    throw Fail("KS3-5006",
               StrCat("back up when ", brand::Current().product, " is running or stopped"));
  }
  // Reached only when a backup was made. The type of the default sets the type read, so int64_t
  // matters: 3,000,000,000 bytes would not fit an int.
  c.Record(call, who.username, "backup.now", made.value("name", ""),
           {{"bytes", made.value("bytes", int64_t{0})}});
  api::WriteJson(call, 201, {{"backup", made}, {"backups", BackupList(m)}});
}

void Download(const Console& c, api::Call& call, const Account& who) {
  const backup::Info info = FindBackup(c.manager(), call.Param("name")).info;
  // What can fail before the first byte is checked before the reply starts: the folder must
  // still be there and readable.
  std::error_code ec;
  // symlink_status does not follow links, so a link in place of the folder is answered as no such
  // backup.
  if (!fs::is_directory(fs::symlink_status(info.path, ec)) || ec) {
    throw Fail("KS3-5004", "no such backup");
  }
  // Opened only to learn whether the folder can be read; nothing is iterated.
  fs::directory_iterator probe(info.path, ec);
  if (ec) throw IoError(StrCat("reading the backup ", info.name, ": ", ec.message()));
  // Recorded before the first byte goes out, so the entry tells that a download began, not that it
  // finished.
  c.Record(call, who.username, "backup.download", info.name, {{"bytes", info.bytes}});
  call.response.result(200);
  call.response.set(api::http::field::content_type, "application/zip");
  call.response.set(api::http::field::content_disposition,
                    StrCat("attachment; filename=\"", info.name, ".zip\""));
  // The status and headers are set before this call because the body is streamed. The closure
  // holds its own copy of `info`, and the zip goes out piece by piece instead of being built in
  // memory here.
  api::StreamReply(call, c.manager().log(), "backup download", [info](api::ReplyWriter& out) {
    backup::WriteZip([&out](std::string_view bytes) { out.Write(bytes); }, info);
  });
}

void Delete(const Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  const backup::Found found = FindBackup(m, call.Param("name"));
  // Position 0 is the newest backup. This refusal comes before the busy check, so it is given
  // during a restore too.
  if (found.position == 0) throw Fail("KS3-5002", "the newest backup cannot be deleted here");
  RefuseWhileRestoring(m);
  // Throws when the removal fails, so neither the record nor the answer claims a deletion. `found`
  // is a copy and still gives the name and size afterwards.
  fs::remove_all(found.info.path);
  c.Record(call, who.username, "backup.delete", found.info.name, {{"bytes", found.info.bytes}});
  api::WriteJson(call, 200, {{"ok", true}, {"backups", BackupList(m)}});
}

void DeleteAside(const Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  RefuseWhileRestoring(m);
  const std::string name = call.Param("name");
  // The size is looked up before the removal, as it is gone afterwards. It stays 0 when no copy
  // has this name; RemoveAside then decides the answer.
  int64_t bytes = 0;
  for (const backup::Aside& a : backup::Asides(m.cfg().data_dir)) {
    if (a.name == name) bytes = a.bytes;
  }
  try {
    backup::RemoveAside(m.cfg().data_dir, name);
  } catch (const backup::NoSuchAside&) {
    throw Fail("KS3-5004", "no such restore copy");
  }
  c.Record(call, who.username, "restore_copy.delete", name, {{"bytes", bytes}});
  api::WriteJson(call, 200, {{"ok", true}, {"restore_copies", AsideList(m)}});
}

}  // namespace

// The handlers read the path part with Param("name"), so the text in braces must stay "name". The
// restore handler is defined in backups_restore.cc.
void AddBackupRoutes(const AddSignedRoute& closed) {
  closed("GET", "/manager/api/backups", Answered(&List));
  closed("POST", "/manager/api/backups", Answered(&BackUpNow));
  closed("GET", "/manager/api/backups/{name}/download", Answered(&Download));
  closed("POST", "/manager/api/backups/{name}/restore", Answered(&BackupRestoreRoute));
  closed("DELETE", "/manager/api/backups/{name}", Answered(&Delete));
  closed("DELETE", "/manager/api/restore-copies/{name}", Answered(&DeleteAside));
}

}  // namespace ks::manager
