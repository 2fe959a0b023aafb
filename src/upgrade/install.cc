// Carrying a checked upgrade out: stop, back up, swap the program, start the new version and
// wait until it answers as that version; the report after a successful upgrade.
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Swaps the installed program for the new one and proves that it works. Install runs the steps in
// a fixed order, and the way a failure is handled depends on how far it got: GiveUp before the new
// program is in place, RollBack once it is. StartAndCheck starts a program, as the service or as a
// child for a single trial, and WaitAnswer polls until the expected version answers. The flags
// `stopped` and `replaced` in the run's state are changed right after the action they describe has
// succeeded.
constexpr absl::Duration kCheckLimit = absl::Seconds(5);

std::string FileName(std::string_view path) {
  return std::filesystem::path(path).filename().string();
}

void RenameOrThrow(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    Errorf<IoError>("rename %s %s: %s", from, to, std::strerror(errno));
  }
}

}  // namespace

void RunState::Install() {
  Stop();
  // Each failure below must undo what was done before it (start the service again, put the
  // program back, restore the data), whatever kind of failure it is.
  try {
    BackUp();
  } catch (const std::exception& e) {  // passed on as the failure of this step
    GiveUp("the backup failed", e);
  }
  try {
    Replace();
  } catch (const std::exception& e) {  // passed on as the failure of this step
    GiveUp("the new program could not be put in place", e);
  }
  try {
    StartAndCheck(opt.program, new_ver, 6);
  } catch (const std::exception& e) {  // passed on as the failure of this step
    RollBack(e);
  }
  Done();
}

void RunState::Replace() {
  Step(5, "Putting the new program in place");
  Tell("swapping");
  // A missing older copy is normal, for instance on a first upgrade, so ENOENT is no failure.
  if (std::remove(previous.c_str()) != 0 && errno != ENOENT) {
    Wrap(absl::StrFormat("removing the older %s", previous), IoError(std::strerror(errno)));
  }
  // Between the two renames no program exists under opt.program, which is why a failure of the
  // second one puts the old program back at once. A rename does not copy, so new_prog has to be on
  // the same file system.
  RenameOrThrow(opt.program, previous);
  try {
    RenameOrThrow(new_prog, opt.program);
  } catch (const IoError& first) {
    try {
      RenameOrThrow(previous, opt.program);
    } catch (const IoError& second) {
      FailWith(absl::StrFormat("%s; and putting the old program back failed too: %s (it is %s)",
                               first.what(), second.what(), previous),
               std::make_exception_ptr(first));
    }
    throw;
  }
  // Set after both renames, so a failure within this method leaves the flag as it was.
  replaced = true;
  Say("   %s is now %s %s; the previous one is %s.", opt.program, Product(), new_ver, previous);
}

void RunState::StartAndCheck(const std::string& program, const std::string& version, int step) {
  // The second of slack lets a log entry stamped slightly early count as this start: at 12:00:05.4
  // an entry with the whole second 12:00:05 still passes, while older starts are ignored.
  const absl::Time since = absl::Now() - absl::Seconds(1);
  if (svc) {
    Step(step, absl::StrFormat("Starting the %s service and waiting for %s %s to answer at %s",
                               svc->name, Product(), version, cfg.listen));
    Tell("starting");
    try {
      opt.sys->StartService();
    } catch (const std::exception&) {  // the service manager's refusal, whatever its kind
      Wrap(absl::StrFormat("could not start the %s service", svc->name));
    }
    stopped = false;
    Tell("checking");
    WaitAnswer(since, version, nullptr);
    Say("   %s %s answers at %s.", Product(), version, cfg.listen);
    return;
  }
  Step(step, absl::StrFormat("Starting %s %s once, to check it starts and answers at %s", Product(),
                             version, cfg.listen));
  const std::string output =
      (std::filesystem::path(cfg.log_dir) / StrCat("upgrade-start-", version, ".log")).string();
  std::unique_ptr<Running> started;
  try {
    started = opt.sys->StartProgram(program, cfg_file, output, cfg.data_dir);
  } catch (const std::exception&) {  // a program that cannot start is this step's failure
    Wrap(absl::StrFormat("could not start %s", program));
  }
  std::exception_ptr failure;
  try {
    // A failure is kept rather than passed on here, because the trial program must first be
    // stopped. The first failure is the one reported; trouble in the later steps counts if nothing
    // failed before.
    WaitAnswer(since, version, started.get());
  } catch (const KindError&) {
    failure = std::current_exception();
  }
  try {
    started->Stop();
  } catch (const KindError& e) {
    if (!failure)
      failure = NestedError(StrCat("it answered, but did not stop when asked: ", e.what()));
  }
  try {
    // Runs after a failed check as well, before this method returns or throws.
    WaitFree();
  } catch (const Timeout&) {
    if (!failure) failure = std::current_exception();
  }
  if (!failure) {
    Say("   It answered, and has been stopped again. (What it printed: %s)", output);
    return;
  }
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {  // only reads the text of the failure kept above
    text = e.what();
  }
  const std::string last = LastLine(output);
  if (!last.empty()) {
    FailWith(absl::StrFormat("%s; it printed %s (all of it: %s)", text, Quote(last), output),
             failure);
  }
  FailWith(absl::StrFormat("%s (what it printed: %s)", text, output), failure);
}

// Returns once `version` itself has answered; every other way out is an exception. `started` is
// null when the service runs the program, as there is no child to watch then.
void RunState::WaitAnswer(absl::Time since, const std::string& version, const Running* started) {
  const absl::Time deadline = absl::Now() + opt.wait;
  for (;;) {
    std::string reason;
    try {
      // Healthy sets no short limit of its own, so the context ends a request that hangs.
      const std::string answered = opt.sys->Check(ctx.WithTimeout(kCheckLimit), cfg, since);
      if (answered == version) return;
      reason = absl::StrFormat("it answers, but as version %s, not %s", answered, version);
    } catch (const KindError& e) {
      reason = e.what();
    }
    // Tested after the check, so the message can carry the last reason. A program that has ended
    // is reported at once instead of after the full wait.
    if (started != nullptr && started->Exited()) {
      Errorf<Unavailable>("it stopped while starting (%s)", reason);
    }
    if (const std::optional<std::string> failed = opt.sys->StartFailed()) {
      Errorf<Unavailable>("it stopped while starting (%s)", *failed);
    }
    // The deadline is looked at between checks, so at least one check is made. With a wait of 60 s
    // and a poll of 1 s, the error may come some 6 s late: one pause and one check of up to 5 s.
    if (absl::Now() >= deadline) {
      Errorf<Timeout>("it did not answer as %s %s within %s: %s", Product(), version,
                      SpanText(opt.wait), reason);
    }
    std::this_thread::sleep_for(absl::ToChronoMilliseconds(opt.poll));
  }
}

void RunState::Done() {
  RecordHighest();
  Say("\nUpgraded %s %s → %s.", Product(), opt.version, new_ver);
  if (!backup.empty()) Say("   backup taken before:  %s", backup);
  Say("   previous program:     %s (delete it once you are happy with the new version)", previous);
  if (!svc) {
    Say("Start it again the way you usually do, e.g. %s serve -config %s", opt.program,
        QuotePath(cfg_file));
  }
  const std::string stop_words =
      svc ? StrCat("stop the ", svc->name, " service") : StrCat("stop ", Product());
  if (!backup.empty()) {
    // The order matters to the reader: the old program goes back first, so the restore command,
    // given under the installed name, runs the old version.
    Say("To go back: %s; put %s back as %s; run %s restore %s -config %s; start it again.",
        stop_words, FileName(previous), FileName(opt.program), FileName(opt.program),
        QuotePath(backup), QuotePath(cfg_file));
  } else {
    Say("To go back: %s; put %s back as %s; start it again.", stop_words, FileName(previous),
        FileName(opt.program));
  }
}

}  // namespace ks::upgrade
