/*
 * Works out from the stored settings and the local calendar which texts, entries and zips are past
 * their time, then zips or removes them. Run calls Daily every ten minutes; Daily lets one call
 * per local day through and takes it through Retain, MonthlyBackup, PruneZips and the chain check,
 * in that order. Each of the first three reads the settings from the store again, so a saved
 * change counts from the next run without a restart. Two marks carry over between runs: the last
 * day worked, in memory, and the end of the last zip before removal, in the store.
 */
#include "activity/retention.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <algorithm>
#include <condition_variable>
#include <system_error>

#include "base/clock.h"
#include "base/time.h"
#include "store/activity.h"
#include "store/ai_calls.h"

namespace ks::activity {
namespace {

namespace fs = std::filesystem;

// The mark lives in the store under this text; with another key the old mark would no longer be
// found and the next zip would start from the oldest data again.
constexpr std::string_view kZippedUntilKey = "activity.removal_zipped_until";

// A whole number of at least `least`, white space around it ignored.
int ReadCount(store::Store& store, std::string_view key, int least, int fallback) {
  // A missing setting arrives as empty text, which does not parse and so gives the fallback, as
  // does a number too large for an int. No upper limit is applied here.
  int value = 0;
  const std::string text = store.Setting(key, "");
  if (!absl::SimpleAtoi(absl::StripAsciiWhitespace(text), &value) || value < least) {
    return fallback;
  }
  return value;
}

[[noreturn]] void Refuse(std::string_view message) {
  throw SettingsError("activity settings: " + std::string(message));
}

// Counts calendar days, not spans of 24 hours, so the local time of day stays the same across a
// clock change. The civil type carries a day of zero or less back into earlier months: 1 March
// less 1 day is day 0 of March, the last of February.
absl::Time DaysBefore(absl::Time now, int days, absl::TimeZone zone) {
  const absl::CivilSecond local = zone.At(now).cs;
  const absl::CivilSecond earlier(local.year(), local.month(), local.day() - days, local.hour(),
                                  local.minute(), local.second());
  // A local time that a clock change skips or repeats is resolved with the offset in force before
  // the change, so there is one answer for each input.
  return zone.At(earlier).pre;
}

// A month of zero or less carries back into the year before. For the day, 31 May less 3 months is
// 31 February, which becomes 3 March in a common year.
absl::Time MonthsBefore(absl::Time now, int months, absl::TimeZone zone) {
  const absl::CivilSecond local = zone.At(now).cs;
  // A day past the end of the earlier month carries over into the next one.
  const absl::CivilSecond earlier(local.year(), local.month() - months, local.day(), local.hour(),
                                  local.minute(), local.second());
  return zone.At(earlier).pre;
}

std::string LocalDate(absl::Time t, absl::TimeZone zone) {
  return absl::FormatTime("%Y-%m-%d", t, zone);
}

}  // namespace

// The ordered type keeps the keys in the order written here. The folder and fingerprint stay empty
// unless the caller fills them in, as reading from the store does not set them.
nlohmann::ordered_json ToJson(const RetentionSettings& settings) {
  return {{"keep_days", settings.keep_days},
          {"ai_text_days", settings.ai_text_days},
          {"zip_before_remove", settings.zip_before_remove},
          {"schedule", settings.schedule},
          {"keep_zip_months", settings.keep_zip_months},
          {"folder", settings.folder},
          {"key_fingerprint", settings.key_fingerprint}};
}

RetentionSettings ReadRetentionSettings(store::Store& store) {
  RetentionSettings settings;
  // The least values here are looser than the limits applied on saving: a stored 5 is used as 5,
  // while 0 falls back to 365.
  settings.keep_days = ReadCount(store, "activity.keep_days", 1, 365);
  settings.ai_text_days = ReadCount(store, "activity.ai_text_days", 1, 90);
  settings.zip_before_remove = store.Setting("activity.zip_before_remove", "true") == "true";
  // Taken as stored, without a check; MonthlyBackup acts on "monthly" alone, so another word works
  // like "off".
  settings.schedule = store.Setting("activity.schedule", "monthly");
  settings.keep_zip_months = ReadCount(store, "activity.keep_zip_months", 0, 12);
  return settings;
}

// All checks come before the first write, so a refused value leaves the stored settings as they
// were.
void SaveRetentionSettings(store::Store& store, std::string_view by,
                           const RetentionSettings& settings) {
  if (settings.keep_days < 30 || settings.keep_days > 3650) {
    Refuse("keep questions between 30 days and 10 years");
  }
  // Texts may not outlast their entries: with keep_days at 30, an ai_text_days of 31 is refused.
  // The text cut is then never earlier than the entry cut.
  if (settings.ai_text_days < 7 || settings.ai_text_days > settings.keep_days) {
    Refuse("keep the text sent to the AI model at least 7 days and no longer than the questions");
  }
  if (settings.schedule != "monthly" && settings.schedule != "off") {
    Refuse("the backup schedule is monthly or off");
  }
  if (settings.keep_zip_months < 0 || settings.keep_zip_months > 120) {
    Refuse("keep the zips up to 10 years (0 keeps them)");
  }
  store.SetSetting("activity.keep_days", std::to_string(settings.keep_days), by);
  store.SetSetting("activity.ai_text_days", std::to_string(settings.ai_text_days), by);
  store.SetSetting("activity.zip_before_remove", settings.zip_before_remove ? "true" : "false", by);
  store.SetSetting("activity.schedule", settings.schedule, by);
  store.SetSetting("activity.keep_zip_months", std::to_string(settings.keep_zip_months), by);
}

// The recorder's store is dereferenced here, so the recorder must already have one.
Retention::Retention(Recorder& recorder, ZipWriter write_zip, absl::TimeZone zone)
    : recorder_(recorder),
      store_(*recorder.store()),
      write_zip_(std::move(write_zip)),
      zone_(zone) {}

void Retention::Run(std::stop_token stop) {
  std::mutex wait_mu;
  std::condition_variable_any wake;
  while (!stop.stop_requested()) {
    Daily(recorder_.store()->clock().Now());
    // The mutex guards no data; the condition variable needs a lock to wait on. The predicate
    // stays false, so a stray wake-up goes back to waiting, and only the ten minutes or a stop
    // request ends the wait.
    std::unique_lock lock(wait_mu);
    wake.wait_for(lock, stop, std::chrono::minutes(10), [] { return false; });
  }
}

bool Retention::Daily(absl::Time now) {
  {
    // The lock covers claiming the day, not the work. The day is marked before the work starts, so
    // a second caller returns false at once, and a failed step waits for the next day. At 01:50
    // nothing is claimed; the call at 02:00 or soon after does the work.
    std::lock_guard lock(mu_);
    const std::string today = LocalDate(now, zone_);
    if (today == last_day_ || zone_.At(now).cs.hour() < 2) return false;
    last_day_ = today;
  }
  const slog::Logger& log = recorder_.log();
  // Retain and MonthlyBackup are caught separately, so that a failed removal does not cost the
  // month its backup.
  try {
    Retain(now);
  } catch (const std::exception& e) {  // background step: logged, tried again the next day
    log.Warn("activity retention failed", {slog::String("error", e.what())});
  }
  try {
    MonthlyBackup(now);
  } catch (const std::exception& e) {  // background step: logged, tried again the next day
    log.Warn("the monthly activity backup failed", {slog::String("error", e.what())});
  }
  if (const int removed = PruneZips(now); removed > 0) {
    log.Info("activity zips removed after their retention period", {slog::Int("zips", removed)});
  }
  try {
    const store::ChainCheck check = store::CheckActivityChain(store_, true);
    if (!check.ok) {
      log.Error("the activity record was changed outside the program",
                {slog::Int("broken_at", check.broken_at), slog::Int("entries", check.entries)});
    }
  } catch (const std::exception& e) {  // background step: logged, tried again the next day
    log.Warn("the activity chain could not be checked", {slog::String("error", e.what())});
  }
  return true;
}

// Writes one zip that ends at the text cut and moves the stored mark up to it. Retain calls this
// before removing anything, so an exception from here leaves texts and entries in place.
void Retention::ZipBeforeRemoval(absl::Time now, absl::Time text_cut) {
  std::optional<absl::Time> from = store::OldestAiCallText(store_, text_cut);
  if (!from) from = store::OldestActivity(store_, text_cut);
  if (!from) return;
  // Only what no earlier zip before removal covered.
  if (const auto zipped = store::ParseStoredTime(store_.Setting(kZippedUntilKey, ""))) {
    from = std::max(*from, *zipped);
  }
  // The mark has already reached the cut, as on a second run at the same moment; there is no new
  // period to write.
  if (*from >= text_cut) return;
  // A second run on one day must not replace the first day's zip: it covers
  // another period.
  const std::string stem = "activity-before-removal-" + LocalDate(now, zone_);
  std::string name = stem + ".zip";
  // With the plain name taken, the next tried ends in "-2.zip", then "-3.zip", until one is free.
  for (int n = 2; fs::exists(recorder_.dir() / name); ++n) {
    name = stem + "-" + std::to_string(n) + ".zip";
  }
  try {
    write_zip_(name, *from, text_cut, "retention");
  } catch (const std::exception& e) {  // any failure to keep the copy stops the removal
    throw IoError("zip before removal (nothing removed): " + std::string(e.what()));
  }
  // Moved only after the zip is written. If the write fails, the mark stays and the next run
  // covers the same period again; if this line fails, the next zip overlaps the last one and
  // leaves no gap.
  store_.SetSetting(kZippedUntilKey, store::FormatStoredTime(text_cut), "retention");
}

void Retention::Retain(absl::Time now) {
  const RetentionSettings settings = ReadRetentionSettings(store_);
  // Both cuts come from the same `now`, so the two removals and the zip agree on one moment.
  const absl::Time entry_cut = DaysBefore(now, settings.keep_days, zone_);
  const absl::Time text_cut = DaysBefore(now, settings.ai_text_days, zone_);
  if (settings.zip_before_remove) ZipBeforeRemoval(now, text_cut);
  const slog::Logger& log = recorder_.log();
  if (const int64_t purged = store::PurgeAiCallText(store_, text_cut); purged > 0) {
    log.Info("text sent to the AI model removed after its retention period",
             {slog::Int("requests", purged), slog::Int("days", settings.ai_text_days)});
  }
  if (const int64_t removed = store::RemoveActivityBefore(store_, entry_cut); removed > 0) {
    log.Info("activity removed after its retention period",
             {slog::Int("entries", removed), slog::Int("days", settings.keep_days)});
  }
}

// The zip file itself records that the month is done: later days find it and stop, and a day that
// failed is made up for by the next one.
void Retention::MonthlyBackup(absl::Time now) {
  if (ReadRetentionSettings(store_).schedule != "monthly") return;
  const absl::CivilMonth this_month(zone_.At(now).cs);
  // Month arithmetic crosses the year: in January 2025 this is December 2024, the range runs from
  // local midnight on 1 December up to 1 January, and the file is activity-2024-12.zip.
  const absl::CivilMonth last_month = this_month - 1;
  const absl::Time from = zone_.At(absl::CivilSecond(last_month)).pre;
  const absl::Time to = zone_.At(absl::CivilSecond(this_month)).pre;
  const std::string name = absl::FormatCivilTime(last_month) + ".zip";
  std::error_code ec;
  if (fs::exists(recorder_.dir() / ("activity-" + name), ec)) return;
  if (store::CountActivity(store_, from, to) == 0) return;
  write_zip_("activity-" + name, from, to, "monthly backup");
}

int Retention::PruneZips(absl::Time now) {
  const int months = ReadRetentionSettings(store_).keep_zip_months;
  // Zero must leave before the cut is worked out: zero months back is `now`, and every zip written
  // earlier would go.
  if (months == 0) return 0;
  const absl::Time cut = MonthsBefore(now, months, zone_);
  int removed = 0;
  // The list is complete before the first removal, so deleting does not disturb a directory walk.
  // It holds both monthly zips and those made before removal.
  for (const ZipItem& item : Backups()) {
    if (item.at >= cut) continue;
    // The name comes from the folder listing and holds no separator, so the
    // removal stays inside the folder.
    std::error_code ec;
    // A file already gone or one that cannot be deleted is not counted; the latter is met again at
    // the next run.
    if (fs::remove(recorder_.dir() / item.name, ec) && !ec) ++removed;
  }
  return removed;
}

std::vector<ZipItem> Retention::Backups() const { return ZipsIn(recorder_.dir()); }

// An entry whose details cannot be read, for instance because it has just been deleted, is skipped
// and the rest are still listed. The ending is matched by case, so "A.ZIP" is left out.
std::vector<ZipItem> ZipsIn(const std::filesystem::path& dir) {
  std::vector<ZipItem> items;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return items;
  for (const fs::directory_entry& entry : it) {
    std::error_code info_ec;
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".zip") || !entry.is_regular_file(info_ec) || info_ec) continue;
    const auto size = entry.file_size(info_ec);
    if (info_ec) continue;
    const auto written = entry.last_write_time(info_ec);
    if (info_ec) continue;
    // File times run on a clock of their own, so they are converted to system time, then cast to
    // the system clock's precision, which absl::FromChrono takes.
    const auto system = std::chrono::file_clock::to_sys(written);
    items.push_back(
        {name, static_cast<int64_t>(size),
         absl::FromChrono(
             std::chrono::time_point_cast<std::chrono::system_clock::duration>(system))});
  }
  std::sort(items.begin(), items.end(),
            [](const ZipItem& a, const ZipItem& b) { return a.at > b.at; });
  return items;
}

}  // namespace ks::activity
