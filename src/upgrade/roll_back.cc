// Undoing an upgrade: giving up before the new program ran (put the program back, start the
// service again) and rolling back after it failed to start (program and data back, the
// previous version started and checked), with the account of what was done.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <absl/time/clock.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "backup/stopped.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Both ways out, GiveUp and RollBack, put the old program back through PutProgramBack, which
// empties the program's place with Discard and renames the kept copy into it. Both end in
// FailWith, so neither returns to its caller. GiveUp goes on silently when the program cannot be
// put back and reports the original error, while RollBack gathers failures through Collect, and
// that list decides its closing message. What is undone depends on the run's `svc`, `stopped`,
// `replaced` and `backup`. LastLine stands apart: it only reads a file of the log folder.
constexpr int kDeleteTries = 10;
constexpr auto kDeletePause = std::chrono::milliseconds(500);
constexpr size_t kLastLineBytes = 300;
// 64 << 20 is 67,108,864 bytes. It bounds the memory LastLine uses, whatever the size of the file.
constexpr size_t kOutputLimit = size_t{64} << 20;

// Runs `step`; a failure adds `prefix` and its text to `problems`. Returns whether it worked.
template <class Step>
bool Collect(std::vector<std::string>& problems, std::string_view prefix, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {  // the roll-back goes on after each failed part
    problems.push_back(StrCat(prefix, e.what()));
    return false;
  }
}

}  // namespace

// Must be called from a catch block: `cause` is the exception being handled, and FailWith rethrows
// it to nest it, which needs a non-null pointer.
void RunState::GiveUp(std::string_view words, const std::exception& error) {
  const std::exception_ptr cause = std::current_exception();
  Say("\nThe upgrade stopped: %s: %s", words, error.what());
  if (replaced) {
    try {
      PutProgramBack();
    } catch (const std::exception&) {  // not reported here: the error below names the cause
    }
  }
  // Only a service this run has itself stopped is started again; a server run by hand has no `svc`
  // and is left to its operator.
  if (svc && stopped) {
    Say("Starting the %s service again, with the version it had.", svc->name);
    try {
      opt.sys->StartService();
    } catch (const std::exception& e) {  // the operator is told to start it
      Say("   Could not start it: %s. Start it yourself.", e.what());
    }
  }
  FailWith(absl::StrFormat("not upgraded: %s: %s", words, error.what()), cause);
}

// If the rename fails after Discard has worked, nothing stands at `opt.program` and the old
// program is still at `previous`. `replaced` is cleared only after the rename, so a failure leaves
// it set.
void RunState::PutProgramBack() {
  try {
    Discard(opt.program);
  } catch (const KindError&) {
    Wrap("removing the new program");
  }
  if (std::rename(previous.c_str(), opt.program.c_str()) != 0) {
    Wrap(absl::StrFormat("putting %s back as %s", previous, opt.program),
         IoError(std::strerror(errno)));
  }
  replaced = false;
}

// Tries 10 times with a pause of 500 ms after each failure, so it can block for about 5 seconds
// before it falls back to a rename. Returning normally means that `path` is free, not that the
// file is gone, since it may live on under the other name.
void RunState::Discard(const std::string& path) {
  std::string last_error;
  for (int attempt = 0; attempt < kDeleteTries; ++attempt) {
    // A file that is already missing counts as deleted, so calling this again does no harm.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return;
    last_error = std::strerror(errno);
    std::this_thread::sleep_for(kDeletePause);
  }
  // The new name stays in the same folder, so the rename does not cross file systems, and the
  // nanosecond clock keeps the names of separate runs apart.
  const std::string aside =
      (std::filesystem::path(path).parent_path() /
       absl::StrFormat(".%s-upgrade-discard-%d", brand->executable, absl::ToUnixNanos(absl::Now())))
          .string();
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    Errorf<IoError>("%s; and moving it aside failed too: %s", last_error, std::strerror(errno));
  }
  Say("   The new program could not be deleted yet (%s); it was moved aside to %s.", last_error,
      aside);
}

// Unlike GiveUp, this does not look at `replaced`: PutProgramBack always runs and deletes what is
// at `opt.program`. Call it only once the old program has been moved to `previous`.
void RunState::RollBack(const std::exception& cause) {
  Say("\n   The new version did not start properly: %s", cause.what());
  Step(7, StrCat("Rolling back to ", Product(), " ", opt.version));
  Tell("rolling_back");
  std::vector<std::string> problems;
  if (svc) Collect(problems, "stopping the service: ", [&] { opt.sys->StopService(); });
  // The program and the data are touched after this wait, so that the failed version is no longer
  // working on them. A timeout is recorded and the remaining parts are still tried.
  Collect(problems, "", [&] { WaitFree(); });
  if (Collect(problems, "", [&] { PutProgramBack(); })) {
    Say("   The previous program is back: %s.", opt.program);
  }
  // `backup` stays empty when BackUp found no app.db; the data folder is then left as it is.
  if (!backup.empty()) {
    std::string aside;
    if (Collect(problems, "restoring the backup: ", [&] {
          aside = backup::RestoreStopped(cfg.data_dir, backup);
        })) {
      Say("   The data is back as it was before the upgrade (from %s).", backup);
      if (!aside.empty())
        Say("   What the new version left in the data folder is kept in %s.", aside);
    }
  }
  Log("upgrade rolled back",
      {{"from", opt.version}, {"to", new_ver}, {"reason", cause.what()}, {"backup", backup}});
  // The previous version is started only when every part above worked, never over a half-restored
  // program or data folder. If that start fails, its error becomes the only problem and leads to
  // the "did not finish" ending below.
  if (problems.empty()) {
    std::vector<std::string> started;
    if (!Collect(started, "the previous version did not start either: ", [&] {
          StartAndCheck(opt.program, opt.version, 8);
        })) {
      problems = std::move(started);
    }
  }
  Say("\nNot upgraded: %s %s did not start properly, so %s %s was put back.", Product(), new_ver,
      Product(), opt.version);
  Say("   why:      %s", cause.what());
  Say("   logs:     %s", AppLog());
  if (svc && !svc->logs.empty()) Say("             %s", svc->logs);
  if (!backup.empty()) Say("   backup:   %s (kept)", backup);
  if (problems.empty()) {
    // Both endings pass a RolledBack as the cause, so callers can recognise a roll-back by type
    // whether or not it was complete.
    FailWith(absl::StrFormat("%s: %s %s did not start properly; %s %s runs again",
                             RolledBack().what(), Product(), new_ver, Product(), opt.version),
             std::make_exception_ptr(RolledBack()));
  }
  const std::string joined = absl::StrJoin(problems, "; ");
  Say("\nThe rollback did not finish: %s", joined);
  if (!backup.empty()) {
    Say("Do it by hand: stop %s; put %s back as %s; run %s restore %s -config %s; start it.",
        Product(), previous, opt.program, opt.program, QuotePath(backup), QuotePath(cfg_file));
  } else {
    // No backup was taken, so there is no data to restore: only the program goes back.
    Say("Do it by hand: stop %s; put %s back as %s; start it.", Product(), previous, opt.program);
  }
  FailWith(StrCat(RolledBack().what(), ", but not completely: ", joined),
           std::make_exception_ptr(RolledBack()));
}

std::string LastLine(const std::string& path) {
  std::string content;
  try {
    const UniqueFd fd = OpenInLogDir(path, O_RDONLY);
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // A read error gives up what was already collected, so the caller gets an empty string and
      // not a line from the middle.
      if (got < 0) return "";
      if (got == 0 || content.size() >= kOutputLimit) break;
      content.append(buffer, static_cast<size_t>(got));
    }
  } catch (const KindError&) {
    return "";
  }
  const std::vector<std::string> lines = absl::StrSplit(ToAbsl(TrimSpace(content)), '\n');
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string_view line = TrimSpace(*it);
    if (line.empty()) continue;
    // A line of 300 bytes is returned whole; one of 301 is cut to at most 300, and the added "…"
    // takes 3 more bytes in UTF-8.
    if (line.size() <= kLastLineBytes) return std::string(line);
    return StrCat(CutUtf8(line, kLastLineBytes), "…");
  }
  return "";
}

}  // namespace ks::upgrade
