/*
 * Runs the background refreshes of sources and records their outcome. Test hooks and start-up
 * catch-ups offer requests to the application's queue; Run takes them one by one and, once a tick
 * has passed, looks for live sources whose schedule is due. Both paths end in Refresh, which may
 * also be called directly from other threads, so it first claims the source in the set of running
 * ids guarded by the mutex. It then works out the brief, the home cards and the board tiles in
 * that order and saves a refresh state, which later decides whether the source is due again.
 */
#include "brief/scheduler.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/brief_scheduler.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "boards/service.h"
#include "brief/schedule.h"
#include "errcodes/failure_text.h"
#include "store/dictionary.h"
#include "store/home_state.h"

namespace ks::brief {
namespace {

bool Healthy(const store::Source& source) { return source.enabled && source.status == "healthy"; }

// Milliseconds of real time since `start`.
int64_t MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

Scheduler::Scheduler(SchedulerDeps deps) : deps_(std::move(deps)) {}

// Both callbacks hold a plain pointer to this scheduler and do not keep it alive, so it must exist
// for as long as the application can call them.
void Scheduler::Register(app::App& app) {
  app.AddJob([this](const Context& ctx) { Run(ctx); });
  app.OnTested([this](const Context& ctx, const store::Source& source, bool changed) {
    Tested(ctx, source, changed);
  });
}

void Scheduler::Run(const Context& parent) {
  // The thread gets its own copy of the context and takes no stop token, so the end of that
  // context is what stops it. The jthread joins when Run returns, so Run does not finish before
  // the suggestion runs have.
  std::jthread suggestions([this, parent] { RunSuggestions(parent); });
  const Context ctx = parent.WithJob("brief-refresh");
  Backfill(ctx);
  app::BriefScheduler& queue = deps_.app->briefs();
  absl::Time next_tick = deps_.clock->Now() + deps_.tick;
  while (!ctx.Canceled()) {
    // A refresh longer than the tick leaves this negative: with a 60 second tick and a 90 second
    // refresh it would be -30 seconds. It is raised to zero, and Wait is still asked for a queued
    // request.
    const absl::Duration until_tick =
        std::max(next_tick - deps_.clock->Now(), absl::ZeroDuration());
    if (std::optional<app::BriefScheduler::Request> job = queue.Wait(ctx, until_tick)) {
      Refresh(ctx, job->source_id, job->reason);
    }
    // Checked after every wait, whether or not a request came, so a busy queue cannot hold back
    // the schedules.
    if (!ctx.Canceled() && deps_.clock->Now() >= next_tick) {
      RefreshDue(ctx);
      // Counted from the end of RefreshDue, so ticks that passed during long refreshes are not
      // made up.
      next_tick = deps_.clock->Now() + deps_.tick;
    }
  }
}

// Offers a request and leaves the work to Run, so a test does not wait for a refresh. Replaced
// data comes first, even for a file never refreshed before. A live source that has already run
// gets nothing here, changed or not; its schedule covers it.
void Scheduler::Tested(const Context&, const store::Source& source, bool changed) {
  app::BriefScheduler& queue = deps_.app->briefs();
  if (IsFileSource(source) && changed) {
    queue.Offer(source.id, "file_replaced");
  } else if (!store::RefreshStateOf(deps_.app->store(), source.id).last_run_at) {
    queue.Offer(source.id, "first_test");
  }
}

bool Scheduler::Changed(const Context& ctx, int64_t source_id, std::string_view reason) {
  return deps_.app->briefs().Changed(ctx, source_id, reason);
}

void Scheduler::Backfill(const Context& ctx) {
  store::Store& store = deps_.app->store();
  std::vector<store::Source> sources;
  try {
    sources = store::Sources(store);
  } catch (const IoError&) {
    return;  // the catch-ups wait for the next start
  }
  const slog::Logger& log = deps_.app->log();
  for (const store::Source& source : sources) {
    if (ctx.Canceled()) return;
    if (!Healthy(source)) continue;
    // A file without roles gets a full refresh, in which WorkOutAndStore guesses them. Its text
    // dates are read before the request is offered, so that the guess can find them; the request
    // goes out even when that reading fails.
    if (IsFileSource(source) && !store::HasRoles(store, source.id)) {
      try {
        const std::vector<std::string> columns = deps_.app->sources().DatesFromText(ctx, source.id);
        if (!columns.empty()) {
          log.Info("dates read", {slog::Int("source_id", source.id),
                                  slog::String("columns", absl::StrJoin(columns, ","))});
        }
      } catch (
          const std::exception& e) {  // a best-effort upgrade of old files: logged, never fatal
        log.Warn("could not read a file's text dates as dates",
                 {slog::Int("source_id", source.id), slog::String("err", e.what())});
      }
      deps_.app->briefs().Offer(source.id, "roles_guessed");
    } else if (!store::HomeStateOf(store, source.id).cards_at &&
               store::RefreshStateOf(store, source.id).last_run_at) {
      deps_.app->briefs().Offer(source.id, "home_cards");
    }
  }
}

void Scheduler::RefreshDue(const Context& ctx) {
  std::vector<store::Source> sources;
  try {
    sources = store::Sources(deps_.app->store());
  } catch (const IoError&) {
    return;  // the next tick looks again
  }
  // One moment for the whole pass, although the refreshes below run in turn and may take minutes.
  const absl::Time now = deps_.clock->Now();
  for (const store::Source& source : sources) {
    if (ctx.Canceled()) return;
    // A file has no schedule to follow; it is refreshed when its data changes.
    if (!Healthy(source) || IsFileSource(source)) continue;
    const store::RefreshState state = store::RefreshStateOf(deps_.app->store(), source.id);
    // Refresh saves its start as last_run_at even when the brief fails, so a failing source is
    // tried again at its next slot and not at every tick. If that state cannot be saved, the
    // source is still due at the next tick.
    if (Due(source.schedule, state.last_run_at, now, deps_.zone)) {
      Refresh(ctx, source.id, "schedule");
    }
  }
}

bool Scheduler::Claim(int64_t source_id, std::string_view reason) {
  std::unique_lock lock(mu_);
  // The wait is for "manual" alone; other reasons go straight to the insert. With the default poll
  // of 100 ms, 1200 polls make 120 seconds.
  for (int poll = 0; reason == "manual" && running_.contains(source_id) && poll < kBusyPolls;
       ++poll) {
    // The lock must be open during the sleep, or Release could not remove the id being waited for.
    lock.unlock();
    std::this_thread::sleep_for(absl::ToChronoNanoseconds(deps_.busy_poll));
    lock.lock();
  }
  // Test and mark are one step under the lock. Of several waiting callers one gets the source; the
  // insert fails for the others, as it does when the polls run out.
  return running_.insert(source_id).second;
}

void Scheduler::Release(int64_t source_id) {
  std::lock_guard lock(mu_);
  running_.erase(source_id);
}

Result Scheduler::Refresh(const Context& parent, int64_t source_id, std::string_view reason) {
  Result result{.source_id = source_id, .reason = std::string(reason)};
  if (!Claim(source_id, reason)) {
    // Nothing was worked out, so no refresh state is saved; the running refresh records its own.
    result.already_busy = true;
    return result;
  }
  // Gives the claim back on every way out, exceptions included. An id left in the set would block
  // later refreshes of the source.
  struct Unmark {
    Scheduler* scheduler;
    int64_t id;
    ~Unmark() { scheduler->Release(id); }
  } unmark{this, source_id};

  const auto started = std::chrono::steady_clock::now();
  // A deadline is real time, whatever clock the schedule reads.
  const Context ctx = parent.WithTimeout(kRefreshLimit);
  // Taken before the work, so a slot that passes meanwhile still counts. A run from 05:59 to 06:03
  // is stored as 05:59, which lies before the 06:00 slot, and the source is due again.
  const absl::Time run_at = deps_.clock->Now();
  const slog::Logger& log = deps_.app->log();
  // Both stay empty unless WorkOutAndStore reaches its end, and are saved that way after a
  // failure.
  std::string latest;
  std::string earliest;
  try {
    const store::Source source = store::FindSource(deps_.app->store(), source_id, false);
    WorkOutAndStore(ctx, source, result, latest, earliest);
  } catch (const std::exception& e) {  // any failure of the brief is stored as its text
    result.error = FailureText(e);
  }
  // Home cards and tiles are refreshed even when the brief failed; they do not depend on its
  // result.
  result.home_cards = deps_.refresh_home ? deps_.refresh_home(ctx, source_id, reason)
                                         : RefreshHome(ctx, source_id, reason);
  if (deps_.boards != nullptr) {
    std::tie(result.tiles, result.tiles_failed) = deps_.boards->RefreshSource(ctx, source_id);
  }

  store::RefreshState state{.last_run_at = run_at, .reason = result.reason};
  if (!result.error.empty()) {
    state.last_error = result.error;
  } else {
    result.ok = true;
    state.last_ok_at = run_at;
    // Failed tiles do not fail the refresh. last_ok_at equals last_run_at here, so Read reports
    // the brief as "ready" and still passes on a text such as "2 of 7 board tiles could not be
    // worked out".
    if (result.tiles_failed > 0) {
      state.last_error = absl::StrFormat("%d of %d board tiles could not be worked out",
                                         result.tiles_failed, result.tiles);
    }
  }
  // Covers the brief, home cards and tiles, but not the time a manual refresh waited in Claim.
  result.millis = MillisSince(started);
  state.last_ms = result.millis;
  state.latest = latest;
  state.earliest = earliest;
  try {
    store::SaveRefreshState(deps_.app->store(), source_id, state);
  } catch (const IoError& e) {  // the next refresh records again; the brief itself is stored
    log.Warn("refresh state not kept",
             {slog::Int("source_id", source_id), slog::String("err", e.what())});
  }
  result.refreshed_at = run_at;
  log.Info("brief refreshed",
           {slog::Int("source_id", source_id), slog::String("reason", result.reason),
            slog::Bool("ok", result.ok), slog::Int("cards", result.cards),
            slog::Int("tiles", result.tiles), slog::Int("tiles_failed", result.tiles_failed),
            slog::Int("ms", result.millis), slog::String("err", result.error)});
  return result;
}

void Scheduler::WorkOutAndStore(const Context& ctx, const store::Source& source, Result& result,
                                std::string& latest, std::string& earliest) {
  const slog::Logger& log = deps_.app->log();
  if (IsFileSource(source)) {
    try {
      deps_.engine->vocab().GuessRoles(ctx, source.id, result.reason == "file_replaced");
    } catch (const std::exception& e) {  // the brief still runs on what the dictionary says
      log.Warn("could not guess the file's main measure, date and grouping",
               {slog::Int("source_id", source.id), slog::String("err", e.what())});
    }
  }
  // Worked out in full before anything is replaced: an exception here goes to Refresh and the
  // cards stored earlier stay.
  const Brief brief = WorkOutBrief(*deps_.engine, ctx, source.id);
  const std::vector<store::BriefCard> cards = Cards(brief);
  store::ReplaceBrief(deps_.app->store(), source.id, cards);
  result.cards = static_cast<int>(cards.size());
  result.note = brief.note;
  if (brief.period) result.brief_period = brief.period->label;
  result.latest_in_data = brief.latest;
  try {
    store::ReplaceInsights(deps_.app->store(), source.id, InsightRows(brief));
  } catch (const IoError& e) {  // the cards are kept; the insights wait for the next refresh
    log.Warn("insights not kept",
             {slog::Int("source_id", source.id), slog::String("err", e.what())});
  }
  latest = brief.latest;
  earliest = brief.earliest;
}

}  // namespace ks::brief
