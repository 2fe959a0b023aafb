// The activity record's archives: a signed zip of any span to download, the check of a zip
// sent back, the monthly zips the recorder keeps, and how long the record is kept.
//
// Every download is made whole (or opened) before its head is sent, so that a failure is
// still an error reply; what fails after the head cuts the connection (api/stream_reply.h).
#include <absl/time/clock.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "activity/archive.h"
#include "activity/recorder.h"
#include "activity/retention.h"
#include "api/activity_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "api/spooled_body.h"
#include "api/stream_reply.h"
#include "app/app.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr std::string_view kBadSpan = "from and to are dates (YYYY-MM-DD), from no later than to";

std::string Day(absl::Time t) { return absl::FormatTime("%Y-%m-%d", t, absl::UTCTimeZone()); }

ordered_json ZipList(const fs::path& folder) {
  ordered_json out = ordered_json::array();
  for (const activity::ZipItem& item : activity::ZipsIn(folder)) {
    out.push_back({{"name", item.name}, {"bytes", item.bytes}, {"at", FormatRFC3339Nano(item.at)}});
  }
  return out;
}

void DownloadHeaders(Call& call, std::string_view name) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "application/zip");
  call.response.set(http::field::content_disposition,
                    StrCat("attachment; filename=\"", name, "\""));
  call.response.set(http::field::cache_control, "no-store");
}

// Streams the open file `fd` (owned) into the reply.
void StreamFile(Call& call, const slog::Logger& log, int fd) {
  auto owned = std::shared_ptr<int>(new int(fd), [](int* held) {
    ::close(*held);
    delete held;
  });
  StreamReply(call, log, "activity zip failed", [owned](ReplyWriter& out) {
    std::string buffer(ReplyWriter::kChunkBytes, '\0');
    for (;;) {
      ssize_t n = ::read(*owned, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw IoError(StrCat("reading the zip: ", std::strerror(errno)));
      if (n == 0) return;
      out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
  });
}

// Opens `name` inside `folder` read-only, refusing anything that leads out of it: the name is
// one plain path element, and neither it nor the folder may be a link.
std::optional<int> OpenConfined(const fs::path& folder, const std::string& name) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return std::nullopt;
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

// A bare zip name: one path element, ending in ".zip" (lower case), not hidden.
bool BareZipName(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
         name.front() != '.' && name.ends_with(".zip") && name != ".zip";
}

// The five saved settings of a PUT body, each missing key keeping its stored value.
activity::RetentionSettings SettingsFromBody(const nlohmann::json& body,
                                             activity::RetentionSettings stored) {
  if (body.contains("keep_days")) stored.keep_days = static_cast<int>(IntField(body, "keep_days"));
  if (body.contains("ai_text_days")) {
    stored.ai_text_days = static_cast<int>(IntField(body, "ai_text_days"));
  }
  if (body.contains("zip_before_remove")) {
    stored.zip_before_remove = BoolField(body, "zip_before_remove");
  }
  if (body.contains("schedule")) stored.schedule = TextField(body, "schedule");
  if (body.contains("keep_zip_months")) {
    stored.keep_zip_months = static_cast<int>(IntField(body, "keep_zip_months"));
  }
  return stored;
}

}  // namespace

fs::path Server::ActivityFolder() const {
  if (app().app != nullptr) return app().app->activity().dir();
  return fs::path(app().settings->data_dir) / "activity-backups";
}

fs::path Server::SpoolFolder() const { return app().settings->TempDir(); }

void Server::ActivityExport(Call& call) {
  const absl::Time today =
      absl::FromCivil(absl::CivilDay(absl::ToCivilDay(app().clock->Now(), absl::UTCTimeZone())),
                      absl::UTCTimeZone());
  std::optional<absl::Time> to = call.Query("to").empty() ? today : ParseDay(call.Query("to"));
  std::optional<absl::Time> from =
      call.Query("from").empty() ? today - absl::Hours(24 * 29) : ParseDay(call.Query("from"));
  if (!from || !to || *to < *from) throw ks::Fail("KS3-5002", std::string(kBadSpan));

  activity::Recorder local(app().store, log(), ActivityFolder());
  activity::Recorder& recorder = app().app != nullptr ? app().app->activity() : local;
  // Made whole first: a zip that cannot be made is an error reply, not a cut download.
  auto zip = std::make_shared<activity::BuiltZip>(
      activity::BuildDownloadZip(recorder, *from, *to + absl::Hours(24), call.user->username));
  int fd = ::open(zip->path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoError(StrCat("opening the built zip: ", std::strerror(errno)));
  // The open file outlives the name: the zip's owner may remove it once streaming begins.
  Audit(call, "activity.export", StrCat(Day(*from), " \u2013 ", Day(*to)));
  const std::string name =
      StrCat(brand::Current().file_prefix, "-activity-", Day(*from), "-to-", Day(*to), ".zip");
  DownloadHeaders(call, name);
  StreamFile(call, log(), fd);
}

void Server::ActivityVerify(Call& call) {
  std::shared_ptr<SpoolFile> spool = SpooledBodyOf(call, SpoolFolder());
  activity::ZipCheck check = activity::VerifyZip(*app().store, spool->path());
  Audit(call, "activity.verify", "", {{"ok", check.ok}, {"entries", check.entries}});
  WriteJson(call, 200, activity::ToJson(check));
}

void Server::ActivityBackups(Call& call) {
  const fs::path folder = ActivityFolder();
  WriteJson(call, 200, {{"backups", ZipList(folder)}, {"folder", folder.string()}});
}

void Server::ActivityBackup(Call& call) {
  const std::string name = call.Param("name");
  std::optional<int> fd;
  if (BareZipName(name)) fd = OpenConfined(ActivityFolder(), name);
  if (!fd) throw ks::Fail("KS3-5004", "no such backup");
  Audit(call, "activity.backup_download", name);
  DownloadHeaders(call, name);
  StreamFile(call, log(), *fd);
}

void Server::GetActivitySettings(Call& call) {
  const fs::path folder = ActivityFolder();
  activity::RetentionSettings settings = activity::ReadRetentionSettings(*app().store);
  settings.folder = folder.string();
  try {
    settings.key_fingerprint = activity::Fingerprint(activity::PublicKey(*app().store));
  } catch (const activity::SigningKeyError& e) {
    // Shown empty: the page still shows and saves the rest.
    log().Warn("the activity signing key could not be read", {slog::String("err", e.what())});
  }
  WriteJson(call, 200, {{"settings", activity::ToJson(settings)}, {"backups", ZipList(folder)}});
}

void Server::PutActivitySettings(Call& call) {
  nlohmann::json body = Decode(call, {"keep_days", "ai_text_days", "zip_before_remove", "schedule",
                                      "keep_zip_months", "folder", "key_fingerprint"});
  // A key left out keeps what is stored: a page that sends only what it changed must not
  // switch archiving off by omission.
  activity::RetentionSettings settings =
      SettingsFromBody(body, activity::ReadRetentionSettings(*app().store));
  try {
    activity::SaveRetentionSettings(*app().store, call.user->username, settings);
  } catch (const activity::SettingsError& e) {
    std::string sentence = e.what();
    if (sentence.starts_with("activity settings: ")) sentence.erase(0, 19);
    throw ks::Fail("KS3-5002", sentence);
  }
  Audit(call, "activity.settings", "",
        {{"keep_days", settings.keep_days},
         {"ai_text_days", settings.ai_text_days},
         {"zip_before_remove", settings.zip_before_remove},
         {"schedule", settings.schedule},
         {"keep_zip_months", settings.keep_zip_months}});
  GetActivitySettings(call);
}

}  // namespace ks::api
