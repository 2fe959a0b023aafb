// The restore of a backup inside the running desktop program: a safety backup first, then the
// restoring answer in place of the API, the application object let go and closed, the backup
// put in place and the data opened again, or the safety backup put back when that fails.
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "api/reply.h"
#include "api/router.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "desktop/desktop_app.h"
#include "desktop/serving.h"
#include "store/audit.h"
#include "store/random.h"

namespace ks::desktop {
namespace {

constexpr absl::Duration kResumeWindow = absl::Minutes(10);
constexpr std::string_view kLocal = "127.0.0.1";

void Pause(absl::Duration d) { std::this_thread::sleep_for(absl::ToChronoNanoseconds(d)); }

void WriteJson(api::Call& call, api::http::status status, const nlohmann::ordered_json& body) {
  call.response.result(status);
  call.response.set(api::http::field::content_type, "application/json; charset=utf-8");
  call.response.body() = body.dump();
}

}  // namespace

// Starts the restore on its own thread and returns at once with the token that ServeResume later
// asks for. Only one restore runs at a time: a second call throws while the first is not done, and
// leaves its state as it was.
std::string DesktopApp::RestoreInApp(const backup::Info& backup, std::string_view by) {
  RestoreState state;
  state.token = store::NewToken();
  state.backup = backup.name;
  state.by = by.empty() ? "?" : std::string(by);
  state.until = options_.clock->Now() + kResumeWindow;
  std::jthread finished;
  {
    std::lock_guard lock(mu_);
    if (restore_ && !restore_->done) throw FailedPrecondition("a restore is already running");
    restore_ = state;
    // The former thread is moved out first, because assigning over a joinable jthread would join
    // it here, under mu_. That thread may still need mu_ to leave FinishRestore, so the join waits
    // until the lock is released.
    finished = std::move(restore_task_);
    restore_task_ = std::jthread([this, state, backup] { RunRestore(state, backup); });
  }
  if (finished.joinable()) finished.join();  // it has finished its state; only its end remains
  return state.token;
}

// Gives a copy made under the lock, so the caller can read it while the restore thread changes the
// original.
std::optional<RestoreState> DesktopApp::LastRestore() const {
  std::lock_guard lock(mu_);
  return restore_;
}

// Writes the entry into whichever data `app` has open: the data before the restore when the safety
// backup failed, otherwise the data that is open afterwards. A failed write does not change the
// restore's outcome.
void DesktopApp::Audit(app::App& app, const RestoreState& state, std::string_view action,
                       const nlohmann::ordered_json& detail) {
  try {
    store::Audit(app.store(), state.by, action, state.backup, detail, kLocal);
  } catch (const std::exception& e) {  // the outcome is logged and told to the page anyway
    log_.logger.Warn("restore: could not write the audit entry", {slog::Err("err", e)});
  }
}

// Runs on restore_task_ with its own copies of the state and backup; the shared restore_ is
// changed only through FinishRestore. The order matters: safety backup while the data is still
// open, then the restoring answer, then letting go of the data, and only then moving files.
void DesktopApp::RunRestore(RestoreState state, backup::Info backup) {
  Pause(options_.timing.pause);
  std::shared_ptr<Opened> current;
  {
    std::lock_guard lock(mu_);
    current = a_;
  }
  backup::Info safety;
  try {
    // Thrown into the handler just below, so that a missing application ends like a failed safety
    // backup, only without an audit entry, since there is no store to write to.
    if (!current) throw Unavailable("no data is open");
    safety = backups_->BackUpBeforeRestore(*current->app, state.backup);
  } catch (const std::exception& e) {  // nothing was touched: the program serves on
    log_.logger.Error("restore: the backup before it failed; nothing was changed",
                      {slog::String("backup", state.backup), slog::Err("err", e)});
    if (current) {
      Audit(*current->app, state, "backup.restore_failed",
            {{"reason", StrCat("the backup before restoring failed: ", e.what())}});
    }
    FinishRestore(state, "",
                  StrCat("the backup taken first, so that this can be undone, failed: ", e.what(),
                         ". Nothing was changed."));
    return;
  }
  log_.logger.Info("restore: pausing",
                   {slog::String("backup", state.backup), slog::String("before", safety.name),
                    slog::String("action", "restore_start")});
  // From here new requests get the restoring answer. The former handler is kept, because
  // PutInPlace watches its use count and can put it back unchanged.
  std::shared_ptr<const Serving> previous = handler_.exchange(Restoring());
  WaitForRequests();
  EndBackground();
  {
    std::lock_guard lock(mu_);
    a_.reset();
  }
  // This thread's own reference must go too; otherwise the count of holders in PutInPlace could
  // never fall to one and each restore would end as still held.
  current.reset();

  auto [next, failure, aside, put_back_error] = PutInPlace(std::move(previous), backup, safety);
  // Both conditions are needed: `next` is also null when the former handler was resumed, but then
  // put_back_error is empty and the program goes on serving.
  if (!next && !put_back_error.empty()) {
    const std::string& product = brand::Current().product;
    log_.logger.Error("restore: the app cannot open its data; stopping",
                      {slog::String("err", put_back_error), slog::String("aside", aside),
                       slog::String("before", safety.path)});
    FinishRestore(state, safety.name,
                  absl::StrFormat("%s cannot open its data after the restore: %s. Nothing is "
                                  "lost: what was there is in %s. Start %s again; if it still "
                                  "fails, restore %s with the restore command (Administration "
                                  "Guide, Backups).",
                                  product, put_back_error, aside, product, safety.name));
    // Comes after FinishRestore, so the failure is recorded before the program begins to stop.
    Stop("restore");
    return;
  }
  if (next) Install(next);
  if (std::shared_ptr<app::App> now_open = CurrentApp()) {
    nlohmann::ordered_json detail = {{"before", safety.name}, {"aside", aside}};
    if (!failure.empty()) detail["reason"] = failure;
    Audit(*now_open, state, failure.empty() ? "backup.restore" : "backup.restore_failed", detail);
  }
  log_.logger.Info("restore: done",
                   {slog::String("backup", state.backup), slog::Bool("failed", !failure.empty()),
                    slog::String("action", "restore_done")});
  // Marked done last, after the data was installed, so a page asking with its token is not told
  // "done" while the swap is still going on.
  FinishRestore(state, safety.name, failure);
}

// Swaps the data and reports in four values. `next` is newly opened data to install, `failure`
// says why the backup is not in place, `aside` is what Restore returned, and put_back_error means
// that no data could be opened. `next` and `failure` can both be set: the former data was opened
// again after a failed restore.
DesktopApp::Swapped DesktopApp::PutInPlace(std::shared_ptr<const Serving> previous,
                                           const backup::Info& backup, const backup::Info& safety) {
  Swapped out;
  auto& [next, failure, aside, put_back_error] = out;
  // One budget for both waits below, as WaitUntil counts it down by reference: if the first wait
  // uses 10 checks, the second has 10 fewer.
  int checks = options_.timing.held_checks;
  // Moving files that a holder still has open would corrupt them: then nothing is restored.
  constexpr std::string_view kStillHeld =
      "the data's files were still in use after 30 seconds, so nothing was restored; nothing "
      "changed";
  // One holder of the handler is `previous` itself, and one holder of the opened data is that
  // handler. A higher count means that something else still uses them.
  if (!WaitUntil([&] { return previous.use_count() == 1 && previous->opened.use_count() == 1; },
                 checks)) {
    failure = kStillHeld;  // a request still holds the object: it serves on unchanged
    Resume(previous);
  } else {
    previous.reset();  // the last holder: the application object closes here
    {
      std::lock_guard lock(mu_);
      lock_.reset();  // the restore takes the folder's lock itself
    }
    if (!WaitUntil([&] { return !backups_->InUse(options_.data_dir); }, checks)) {
      failure = kStillHeld;
      next = OpenAgain(put_back_error);
    } else {
      try {
        aside = backups_->Restore(options_.data_dir, backup.path);
        try {
          // Has its own try, because a failure here comes after the files were swapped, while a
          // failure of Restore itself is handled by the outer one. The two give different
          // messages, though both go on to PutBack.
          next = OpenData();
        } catch (const std::exception& e) {  // the former data goes back in place
          failure = StrCat("the restored data does not open (", e.what(),
                           "); what was there before is back");
          next = PutBack(safety, put_back_error);
        }
      } catch (const std::exception& e) {  // nothing was put in place: the former data stays
        failure = StrCat("the backup could not be put back (", e.what(), "); nothing changed");
        next = PutBack(safety, put_back_error);
      }
    }
  }
  return out;
}

// Waits for running requests, but only up to the limit. Going ahead then moves no files yet:
// PutInPlace still checks that nobody holds the data.
void DesktopApp::WaitForRequests() {
  const absl::Time until = absl::Now() + options_.timing.requests_limit;
  while (inflight_.load() > 0) {
    if (absl::Now() >= until) {
      log_.logger.Warn("restore: requests still running after 15 s; going ahead");
      return;
    }
    Pause(options_.timing.requests_poll);
  }
}

bool DesktopApp::WaitUntil(const std::function<bool()>& done, int& checks) {
  for (; checks > 0; --checks) {
    if (done()) return true;
    Pause(options_.timing.held_poll);
  }
  // One last look after the final pause; it also means that a spent budget still gets one check.
  return done();
}

std::shared_ptr<DesktopApp::Opened> DesktopApp::OpenAgain(std::string& error) {
  try {
    return OpenData();
  } catch (const std::exception& e) {  // told by the caller, which stops the program
    error = e.what();
    return nullptr;
  }
}

// Restores the safety backup over whatever is in the folder and opens it. Returns null with
// `error` set when either step fails, which makes RunRestore stop the program.
std::shared_ptr<DesktopApp::Opened> DesktopApp::PutBack(const backup::Info& safety,
                                                        std::string& error) {
  {
    // OpenData may have failed after the folder's lock was taken again, and Restore takes that
    // lock itself.
    std::lock_guard lock(mu_);
    lock_.reset();
  }
  int checks = options_.timing.held_checks;
  WaitUntil([&] { return !backups_->InUse(options_.data_dir); }, checks);
  try {
    backups_->Restore(options_.data_dir, safety.path);
  } catch (const std::exception& e) {  // told by the caller, which stops the program
    error = e.what();
    return nullptr;
  }
  return OpenAgain(error);
}

// Serves on with the object that was never closed, so no data is opened again.
void DesktopApp::Resume(const std::shared_ptr<const Serving>& serving) {
  Relock();
  StartRun(serving->opened, serving);
}

void DesktopApp::FinishRestore(const RestoreState& state, std::string before, std::string failure) {
  std::lock_guard lock(mu_);
  if (!restore_ || restore_->token != state.token) return;  // a newer restore replaced it
  restore_->done = true;
  restore_->before = std::move(before);
  restore_->failure = std::move(failure);
  // The window starts anew at the end: a restore begun at 12:00 and finished at 12:04 can be
  // resumed until 12:14 instead of 12:10.
  restore_->until = options_.clock->Now() + kResumeWindow;
}

// This handler has no opened data of its own, so it does not keep the former application object
// alive.
std::shared_ptr<const DesktopApp::Serving> DesktopApp::Restoring() {
  auto serving = std::make_shared<Serving>();
  serving->handler = [this](api::Call& call) { ServeRestoring(call); };
  return serving;
}

void DesktopApp::ServeRestoring(api::Call& call) {
  // The resume request is the only one answered during the restore; the rest get 503 and are told
  // to try again after 2 seconds.
  if (call.method() == "POST" && call.path() == "/api/desktop/resume") return ServeResume(call);
  call.response.set(api::http::field::retry_after, "2");
  WriteJson(call, api::http::status::service_unavailable,
            {{"error",
              {{"code", "restoring"},
               {"message", StrCat(brand::Current().product,
                                  " is restoring a backup; it is back in a moment")}}}});
}

void DesktopApp::ServeResume(api::Call& call) {
  // The answer can carry a one-time sign-in link, which must not stay in a cache.
  call.response.set(api::http::field::cache_control, "no-store");
  std::optional<RestoreState> state = LastRestore();
  const std::string token = call.Header("X-Resume");
  // A missing, wrong or expired token gets the same answer, so the caller does not learn which it
  // was. The comparison takes constant time, so its duration does not tell how much of a guess was
  // right.
  if (!state || token.empty() || !store::ConstantTimeEqual(token, state->token) ||
      options_.clock->Now() > state->until) {
    return WriteJson(call, api::http::status::forbidden,
                     {{"error", {{"code", "forbidden"}, {"message", "no restore to resume"}}}});
  }
  if (!state->done) {
    return WriteJson(call, api::http::status::ok,
                     {{"state", "restoring"}, {"backup", state->backup}});
  }
  nlohmann::ordered_json answer = {{"state", "done"},
                                   {"backup", state->backup},
                                   {"before", state->before},
                                   {"failure", state->failure}};
  try {
    answer["link"] = Link();
  } catch (const std::exception&) {  // no link to give: the page shows the failure instead
  }
  WriteJson(call, api::http::status::ok, answer);
}

}  // namespace ks::desktop
