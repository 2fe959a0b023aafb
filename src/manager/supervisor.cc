/*
 * Runs one child process and keeps it running: a single loop thread starts it, reacts to its exit,
 * restarts it after growing waits and gives up after too many quick failures. Helper threads copy
 * its output, wait for its exit and probe it, and they reach the loop through queued reports.
 * Callers hand over one request at a time and block until the loop has acted on it. One mutex
 * guards the published status and output tail, another the reports and the request; the two are
 * not held together. Cancelling the context ends the loop, which then stops the process and joins
 * the helpers.
 */
#include "manager/supervisor.h"

#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <variant>

#include "base/strings.h"
#include "base/text.h"
#include "llm/http_client.h"

namespace ks::manager {
namespace {

constexpr size_t kTailLines = 40;
constexpr size_t kOutputLineBytes = 1 << 20;

// Replaces each empty, zero or negative setting. The loop relies on this: Failed indexes the last
// entry of `backoff`, and a zero poll time would make the probes spin.
Tuning WithDefaults(Tuning t) {
  if (t.backoff.empty()) {
    t.backoff = {absl::Seconds(1), absl::Seconds(2), absl::Seconds(5), absl::Seconds(10),
                 absl::Seconds(30)};
  }
  if (t.fast_fail <= absl::ZeroDuration()) t.fast_fail = absl::Seconds(60);
  if (t.stop_timeout <= absl::ZeroDuration()) t.stop_timeout = absl::Seconds(150);
  if (t.ready_poll <= absl::ZeroDuration()) t.ready_poll = absl::Milliseconds(500);
  if (t.alive_poll <= absl::ZeroDuration()) t.alive_poll = absl::Seconds(10);
  if (t.max_fast_fails <= 0) t.max_fast_fails = 5;
  if (t.alive_misses <= 0) t.alive_misses = 3;
  return t;
}

}  // namespace

// What one started process leaves with the run loop. Only the loop reads or changes it.
struct Child {
  std::shared_ptr<ChildProcess> process;
  absl::Time started;
  // Ties a report to the process it came from. A late report of process 3 is dropped once process
  // 4 runs.
  int64_t gen = 0;
  std::stop_source probing;  // ends its readiness and liveness probes
  // Set once a stop was requested; the exit that follows is then expected and not counted as a
  // failure.
  bool asked = false;
  // Set when the loop kills the process for not answering, so that OnExit can give that as the
  // reason.
  bool hung = false;
};

// The reports of a process's helper tasks and the one request being handed over.
struct ExitReport {
  int64_t gen;
  ExitStatus status;
};
struct ReadyReport {
  int64_t gen;
};
struct HungReport {
  int64_t gen;
};

// State of one Run call. Apart from the guarded events, the mutable members belong to the thread
// in Run; helpers read `tuning` without a lock because it is const.
struct Supervisor::Loop {
  struct Request {
    Op op;
    bool answered = false;
    bool busy = false;
    bool gone = false;  // the loop ended before acting on it
  };
  // A helper thread, joined once it says it has finished (or at the end of the run).
  struct Helper {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };

  Loop(Supervisor& s, const Context& c) : sup(s), ctx(c), tuning(WithDefaults(s.options_.tuning)) {}

  // Events (guarded by sup.events_mu_).
  std::deque<std::variant<ExitReport, ReadyReport, HungReport>> reports;
  // Points to a Request on the stack of the thread blocked in Ask, and is null when none is
  // waiting.
  Request* request = nullptr;

  // The loop's own state.
  Supervisor& sup;
  const Context& ctx;
  const Tuning tuning;
  std::optional<Child> child;
  int64_t starts = 0;
  // For both timers the infinite future means not set. This one is the next automatic start,
  // `stop_at` the moment a stopping process is killed.
  absl::Time backoff_at = absl::InfiniteFuture();
  absl::Time stop_at = absl::InfiniteFuture();
  bool restart_after_stop = false;
  std::vector<Helper> helpers;

  // `change` runs with mu_ held, so it must not call Set or anything else that takes that mutex.
  template <class F>
  void Set(F&& change) {
    std::lock_guard lock(sup.mu_);
    change(sup.status_);
  }
  const slog::Logger& log() const { return sup.options_.log; }

  void Post(std::variant<ExitReport, ReadyReport, HungReport> report) {
    std::lock_guard lock(sup.events_mu_);
    reports.push_back(std::move(report));
    sup.events_cv_.notify_all();
  }

  template <class F>
  void Spawn(F&& body) {
    // Shared by the thread and its Helper entry. It is set last, so joining a helper marked as
    // done takes hardly any time.
    auto done = std::make_shared<std::atomic<bool>>(false);
    helpers.push_back(
        {done, std::jthread([done, body = std::forward<F>(body)](std::stop_token stop) mutable {
           body(stop);
           *done = true;
         })});
  }
  void JoinFinished() {
    std::erase_if(helpers, [](Helper& h) { return h.done->load(); });
  }

  void StartAttempt();
  void Probe(int64_t gen, std::stop_token stop);
  void CopyOutput(const std::shared_ptr<ChildProcess>& process);
  void AskToStop();
  Exit ExitedNow(const ExitStatus& status, bool expected);
  void Failed(const std::string& text, bool had_process, absl::Duration ran);
  void OnExit(const ExitReport& report);
  void OnReady(int64_t gen);
  void OnHung(int64_t gen);
  void OnRequest(Request& request);
  void OnStopTimer();
  void Shutdown();
  void Step();
};

// Starts the process, or counts a failure if the preflight, the command or the start throws.
// Called with no child present: at the start of the run, after a wait, on request, or as the
// second half of a restart.
void Supervisor::Loop::StartAttempt() {
  // Cleared first, or Step would find the same wait due again. Failed sets a new one if this
  // attempt fails too.
  backoff_at = absl::InfiniteFuture();
  Set([](manager::Status& st) {
    st.next_start = absl::InfinitePast();
    st.message.clear();
  });
  JoinFinished();
  std::shared_ptr<ChildProcess> process;
  try {
    if (sup.options_.preflight) sup.options_.preflight();
    Prepared prepared = sup.options_.command();
    process = ChildProcess::Start(prepared);
  } catch (const std::exception& e) {  // any failure to start is counted and retried
    log().Error("the app could not be started", {slog::String("err", e.what())});
    return Failed(e.what(), false, absl::ZeroDuration());
  }
  ++starts;
  // A new Child brings cleared flags and its own stop source, so stopping the probes of the last
  // process does not affect this one.
  child.emplace();
  child->process = process;
  child->started = absl::Now();
  child->gen = starts;
  const pid_t pid = process->pid();
  // Set before the helpers start, so that the reset of the miss count cannot overwrite a miss of
  // the new probe.
  Set([&](manager::Status& st) {
    st.state = std::string(kStarting);
    st.pid = pid;
    st.started_at = child->started;
    st.ready_at = absl::InfinitePast();
    st.missed_probes = 0;
  });
  log().Info("app started", {slog::Int("pid", pid)});
  const int64_t gen = child->gen;
  // The helpers hold their own reference to the process, which therefore outlives child.reset()
  // for as long as they use it.
  Spawn([this, process](std::stop_token) { CopyOutput(process); });
  Spawn([this, process, gen](std::stop_token) { Post(ExitReport{gen, process->WaitExit()}); });
  // The probe follows the child's stop source, not the thread's own token, so that it ends as soon
  // as this process is asked to stop or has exited.
  Spawn(
      [this, gen, probing = child->probing.get_token()](std::stop_token) { Probe(gen, probing); });
}

// Probes until the process answers, reports that, then watches that it keeps answering.
void Supervisor::Loop::Probe(int64_t gen, std::stop_token stop) {
  const Context probe_ctx(stop);
  const auto& ready = sup.options_.ready;
  // Without a ready check the loop is skipped and the process is reported as ready at once.
  while (ready) {
    try {
      ready(probe_ctx);
      break;
    } catch (const std::exception&) {  // not yet answering: probe again after the wait
    }
    if (!llm::SleepFor(probe_ctx, tuning.ready_poll)) return;
  }
  if (stop.stop_requested()) return;
  Post(ReadyReport{gen});
  const auto& alive = sup.options_.alive;
  if (!alive) return;
  int misses = 0;
  // Under the status lock, so that a probe of a process that has gone never marks the next.
  auto missed = [&](int count) {
    std::lock_guard lock(sup.mu_);
    if (!stop.stop_requested()) sup.status_.missed_probes = count;
  };
  // With the defaults, three misses in a row at 10 s intervals report a hang after about 30 s plus
  // the time the probes take. One good answer sets the count back to zero.
  while (llm::SleepFor(probe_ctx, tuning.alive_poll)) {
    try {
      alive(probe_ctx);
      if (misses != 0) missed(0);
      misses = 0;
    } catch (const std::exception&) {  // counted; enough in a row mean it hangs
      // A probe cut short by the stop can throw as well; that is not a miss.
      if (stop.stop_requested()) return;
      missed(++misses);
      if (misses >= tuning.alive_misses) return Post(HungReport{gen});
    }
  }
}

void Supervisor::Loop::CopyOutput(const std::shared_ptr<ChildProcess>& process) {
  ReadLines(process->output(), kOutputLineBytes, [this](std::string_view line) {
    // Called before mu_ is taken, so a slow receiver does not block Status or Tail. It gets each
    // line, also those TailLine leaves out of the tail.
    if (sup.options_.output) sup.options_.output(line);
    std::optional<std::string> kept = TailLine(line);
    if (!kept) return;
    std::lock_guard lock(sup.mu_);
    sup.tail_.push_back(std::move(*kept));
    while (sup.tail_.size() > kTailLines) sup.tail_.pop_front();
  });
}

void Supervisor::Loop::AskToStop() {
  // A second call changes nothing, so it does not push back the kill time already set.
  if (!child || child->asked) return;
  child->asked = true;
  // Probing ends before the process is told to stop, so that its silence while closing down is not
  // taken for a hang.
  child->probing.request_stop();
  Set([](manager::Status& st) { st.state = std::string(kStopping); });
  log().Info("asking the app to stop", {slog::Int("pid", child->process->pid())});
  // Either failing means the process has gone; its exit report follows anyway.
  child->process->WriteInput("stop\n");
  child->process->CloseInput();
  stop_at = absl::Now() + tuning.stop_timeout;
}

// Records the exit in the status. Needs `child` still set, for its start time, so callers reset it
// afterwards.
Exit Supervisor::Loop::ExitedNow(const ExitStatus& status, bool expected) {
  Exit exit;
  exit.at = absl::Now();
  exit.code = status.code;
  exit.expected = expected;
  exit.ran_seconds = absl::ToDoubleSeconds(exit.at - child->started);
  exit.message = status.message;
  std::lock_guard lock(sup.mu_);
  // For an unexpected exit the last output line is added as a likely cause: "killed" and "out of
  // memory" give "killed: out of memory".
  if (!expected && !sup.tail_.empty()) {
    exit.message = StrCat(exit.message, ": ", TrimSpace(sup.tail_.back()));
  }
  sup.status_.last_exit = exit;
  sup.status_.pid = 0;
  return exit;
}

// Counts a failure, then either sets the next start or leaves the app stopped. With the defaults,
// quick failures 1 to 4 wait 1, 2, 5 and 10 s and the fifth is a crash loop.
void Supervisor::Loop::Failed(const std::string& text, bool had_process, absl::Duration ran) {
  const bool fast = !had_process || ran < tuning.fast_fail;
  int64_t fast_failures = 0;
  {
    std::lock_guard lock(sup.mu_);
    manager::Status& st = sup.status_;
    ++st.failures;
    // A failure after a long run begins a new series as its first member, so the wait drops back
    // to the first entry.
    st.fast_failures = fast ? st.fast_failures + 1 : 1;
    st.message = text;
    st.pid = 0;
    fast_failures = st.fast_failures;
    if (fast_failures < tuning.max_fast_fails) {
      // The count is at least 1 here, so the subtraction cannot wrap. Counts beyond the list reuse
      // its last wait.
      size_t place =
          std::min<size_t>(static_cast<size_t>(fast_failures - 1), tuning.backoff.size() - 1);
      backoff_at = absl::Now() + tuning.backoff[place];
      st.state = std::string(kRestarting);
      st.next_start = backoff_at;
      return;
    }
    // `backoff_at` stays unset on this path, so nothing starts the app again until a request does.
    st.state = std::string(kCrashLoop);
    st.next_start = absl::InfinitePast();
    st.message = absl::StrFormat(
        "stopped by itself %d times in a row within %s of starting; left stopped. Last: %s",
        fast_failures, DurationText(tuning.fast_fail), text);
  }
  log().Error("crash loop: the app is left stopped", {slog::Int("failures", fast_failures)});
}

void Supervisor::Loop::OnExit(const ExitReport& report) {
  if (!child || report.gen != child->gen) return;
  // Disarms the kill timer, which would otherwise hit a process started next.
  stop_at = absl::InfiniteFuture();
  child->probing.request_stop();
  if (child->asked) {
    ExitedNow(report.status, true);
    Set([](manager::Status& st) { st.state = std::string(kStopped); });
    log().Info("app stopped", {slog::Int("code", report.status.code)});
    child.reset();
    if (restart_after_stop) {
      // A requested restart begins with a clean count; earlier quick failures do not bring it
      // nearer to a crash loop.
      Set([](manager::Status& st) { st.fast_failures = 0; });
      StartAttempt();
    }
    restart_after_stop = false;
    return;
  }
  ExitStatus status = report.status;
  // The exit status would merely show the kill, so the reason for it takes its place.
  if (child->hung) status.message = "the app is not answering";
  const absl::Duration ran = absl::Now() - child->started;
  Exit exit = ExitedNow(status, false);
  child.reset();
  log().Error("the app stopped by itself",
              {slog::Int("code", exit.code), slog::Int("ran_s", absl::ToInt64Seconds(ran)),
               slog::String("err", exit.message)});
  Failed(exit.message, true, ran);
}

void Supervisor::Loop::OnReady(int64_t gen) {
  // A ready report can still be queued when a stop is asked; acting on it would turn the stopping
  // state back to running.
  if (!child || gen != child->gen || child->asked) return;
  const absl::Time now = absl::Now();
  Set([now](manager::Status& st) {
    st.state = std::string(kRunning);
    st.ready_at = now;
  });
  log().Info("app answering",
             {slog::Int("pid", child->process->pid()),
              slog::Int("after_ms", absl::ToInt64Milliseconds(now - child->started))});
}

// A process that stopped answering is killed; its exit then counts as a crash.
void Supervisor::Loop::OnHung(int64_t gen) {
  if (!child || gen != child->gen || child->asked) return;
  child->hung = true;
  log().Error("the app is not answering; killing it to start it again",
              {slog::Int("pid", child->process->pid())});
  // Nothing is counted here. The exit report that follows goes through OnExit to Failed, which
  // sets the restart.
  child->process->Kill();
}

// Acts on a request without waiting for its outcome: a stop returns once the process has been
// asked, and a restart leaves the start to OnExit.
void Supervisor::Loop::OnRequest(Request& req) {
  bool stopping;
  {
    std::lock_guard lock(sup.mu_);
    stopping = sup.status_.state == kStopping;
  }
  if (stopping) {
    // While stopping, every request is refused, so a pending restart cannot be altered halfway;
    // Ask turns this into AppBusy.
    req.busy = true;
    return;
  }
  switch (req.op) {
    case Op::kStop:
      if (child) {
        AskToStop();
        restart_after_stop = false;
      } else {
        // With no process, a stop cancels the waiting restart or clears a crash loop.
        backoff_at = absl::InfiniteFuture();
        Set([](manager::Status& st) {
          st.state = std::string(kStopped);
          st.next_start = absl::InfinitePast();
          st.message.clear();
        });
      }
      return;
    case Op::kStart:
    case Op::kRestart:
      if (child) {
        // Start with a process already present does nothing and succeeds.
        if (req.op == Op::kRestart) {
          AskToStop();
          restart_after_stop = true;
        }
        return;
      }
      // Lets an app left in a crash loop have its full number of attempts again.
      Set([](manager::Status& st) { st.fast_failures = 0; });
      StartAttempt();
      return;
  }
}

void Supervisor::Loop::OnStopTimer() {
  // Cleared so that Step does not fire again at once. The exit arrives as a report and still
  // counts as expected.
  stop_at = absl::InfiniteFuture();
  if (!child) return;
  log().Warn("the app did not stop in time; killing it", {slog::Int("pid", child->process->pid())});
  child->process->Kill();
}

// The end of the run: the process is asked to stop, killed after the stop time-out, and its
// exit recorded as expected.
void Supervisor::Loop::Shutdown() {
  if (!child) {
    Set([](manager::Status& st) {
      st.state = std::string(kStopped);
      st.next_start = absl::InfinitePast();
    });
    return;
  }
  AskToStop();
  const int64_t gen = child->gen;
  // Call with events_mu_ held, as the unused parameter signals. Removes this process's exit report
  // from the queue and skips ready and hung reports, which no longer matter.
  auto take_exit = [&](std::unique_lock<std::mutex>&) -> std::optional<ExitStatus> {
    for (auto it = reports.begin(); it != reports.end(); ++it) {
      if (const auto* exit = std::get_if<ExitReport>(&*it); exit && exit->gen == gen) {
        ExitStatus status = exit->status;
        reports.erase(it);
        return status;
      }
    }
    return std::nullopt;
  };
  std::optional<ExitStatus> status;
  {
    std::unique_lock lock(sup.events_mu_);
    // Fixed once, so wake-ups for other events do not lengthen the wait. An exit arriving right at
    // the deadline is picked up by the second wait below.
    const auto deadline = absl::ToChronoTime(absl::Now() + tuning.stop_timeout);
    while (!(status = take_exit(lock)) &&
           sup.events_cv_.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
  }
  if (!status) {
    log().Warn("the app did not stop in time; killing it",
               {slog::Int("pid", child->process->pid())});
    child->process->Kill();
    std::unique_lock lock(sup.events_mu_);
    while (!(status = take_exit(lock))) sup.events_cv_.wait(lock);
  }
  ExitedNow(*status, true);
  Set([](manager::Status& st) { st.state = std::string(kStopped); });
  log().Info("app stopped", {slog::Int("code", status->code)});
  child.reset();
}

// Waits for the first event and acts on it.
void Supervisor::Loop::Step() {
  std::optional<std::variant<ExitReport, ReadyReport, HungReport>> report;
  Request* req = nullptr;
  {
    std::unique_lock lock(sup.events_mu_);
    const absl::Time due = std::min(backoff_at, stop_at);
    auto ready = [&] { return ctx.Canceled() || !reports.empty() || request != nullptr; };
    // An infinite time is not passed to wait_until; the plain wait has no limit.
    if (due == absl::InfiniteFuture()) {
      sup.events_cv_.wait(lock, ready);
    } else {
      sup.events_cv_.wait_until(lock, absl::ToChronoTime(due), ready);
    }
    // Leaves the queue and the request untouched: Shutdown looks for the exit report there, and
    // Run answers the request.
    if (ctx.Canceled()) return;
    // Reports go before the request. If the process has just exited and a start is waiting, OnExit
    // clears the child first, so the start is not ignored.
    if (!reports.empty()) {
      report = std::move(reports.front());
      reports.pop_front();
    } else if (request != nullptr) {
      req = std::exchange(request, nullptr);
    }
  }
  if (report) {
    std::visit(
        [this](auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, ExitReport>) OnExit(r);
          if constexpr (std::is_same_v<R, ReadyReport>) OnReady(r.gen);
          if constexpr (std::is_same_v<R, HungReport>) OnHung(r.gen);
        },
        *report);
  } else if (req != nullptr) {
    OnRequest(*req);
    // Answering under the lock keeps the request alive through this block, since Ask cannot return
    // and destroy it before the mutex is free.
    std::lock_guard lock(sup.events_mu_);
    req->answered = true;
    sup.events_cv_.notify_all();
  } else if (absl::Now() >= stop_at) {
    OnStopTimer();
  } else if (absl::Now() >= backoff_at) {
    StartAttempt();
  }
}

Supervisor::Supervisor(Options options) : options_(std::move(options)) {}

Supervisor::~Supervisor() = default;

void Supervisor::Run(const Context& ctx, bool start_now) {
  Loop loop(*this, ctx);
  {
    std::lock_guard lock(events_mu_);
    loop_ = &loop;
    events_cv_.notify_all();
  }
  // Registered with events_mu_ free, because a context already cancelled runs the callback at once
  // on this thread. Taking the mutex there keeps the wake-up from falling between the loop's check
  // and its wait.
  std::stop_callback wake(ctx.stop_token(), [this] {
    std::lock_guard lock(events_mu_);
    events_cv_.notify_all();
  });
  if (start_now) loop.StartAttempt();
  while (!ctx.Canceled()) loop.Step();
  loop.Shutdown();
  {
    std::lock_guard lock(events_mu_);
    loop_ = nullptr;
    ended_ = true;
    // A request that came in after the last Step would otherwise block its caller for good.
    if (Loop::Request* left = std::exchange(loop.request, nullptr)) {
      left->answered = true;
      left->gone = true;
    }
    events_cv_.notify_all();
  }
  // Done without events_mu_, which a helper may still need to post its last report.
  loop.helpers.clear();  // joins the helpers of the last process
}

void Supervisor::Ask(Op op) {
  // Held until the answer is in, because the loop has room for one request; other callers queue
  // here.
  std::lock_guard send(send_mu_);
  // Lives on this stack, so the function must not return before the loop has answered.
  Loop::Request req{op};
  std::unique_lock lock(events_mu_);
  // A request made before the loop runs waits for it; one made after it ended fails.
  events_cv_.wait(lock, [this] { return loop_ != nullptr || ended_; });
  if (loop_ == nullptr) throw Unavailable("the app's supervisor is not running");
  loop_->request = &req;
  events_cv_.notify_all();
  events_cv_.wait(lock, [&] { return req.answered; });
  if (req.gone) throw Unavailable("the app's supervisor is not running");
  if (req.busy) throw AppBusy();
}

void Supervisor::Start() { Ask(Op::kStart); }
void Supervisor::Stop() { Ask(Op::kStop); }
void Supervisor::Restart() { Ask(Op::kRestart); }

manager::Status Supervisor::Status() const {
  std::lock_guard lock(mu_);
  return status_;
}

std::vector<std::string> Supervisor::Tail() const {
  std::lock_guard lock(mu_);
  // A copy, oldest line first, so the caller can read it while output goes on.
  return {tail_.begin(), tail_.end()};
}

}  // namespace ks::manager
