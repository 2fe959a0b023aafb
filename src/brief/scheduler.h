// File: brief/scheduler.h
//
// Keeps every source's prepared material up to date in the background, so that briefs and the
// home page open from stored rows and never wait for a query. One refresh of a source guesses a
// file's table roles, works out the source brief and stores its cards and insights, works out
// the home cards, refreshes the source's board tiles and records how it went. Refreshes come
// from a live source's schedule, from the application's refresh queue (a replaced file, a
// first test, a published dictionary or rule, an applied industry pack, start-up catch-ups) and
// from a person ("manual").
//
// One Scheduler per application object. Thread-safe: refreshes of different sources run side
// by side; a second refresh of a source waits ("manual") or gives up (any other reason).
//
// Example:
//   auto scheduler = std::make_shared<Scheduler>(deps);
//   scheduler->Register(app);  // before app.Run
//   Result result = scheduler->Refresh(ctx, source_id, "manual");
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "brief/brief.h"
#include "brief/home.h"
#include "brief/home_cache.h"
#include "brief/suggest_queue.h"
#include "brief/suggest_run.h"
#include "store/briefs.h"
#include "store/insights.h"
#include "store/sources.h"
#include "store/users.h"

namespace ks::app {
class App;
}
namespace ks::answer {
class Engine;
}
namespace ks::boards {
class Service;
}

namespace ks::brief {

// How one refresh went.
struct Result {
  int64_t source_id = 0;
  bool ok = false;
  int cards = 0;
  int tiles = 0;
  int tiles_failed = 0;
  std::string error;  // FailureText of the failure
  std::string note;   // the brief's own note
  int64_t millis = 0;
  absl::Time refreshed_at = absl::UnixEpoch();
  bool already_busy = false;
  std::string reason;
  std::string brief_period;    // the brief period's label
  std::string latest_in_data;  // "YYYY-MM-DD"
  int home_cards = 0;
};

// "error", "note", "already_running", "period" and "latest" are left out when empty or false.
nlohmann::ordered_json ToJson(const Result& result);

// One source's stored brief as the browser reads it.
struct SourceBrief {
  int64_t source_id = 0;
  std::string source_name;
  std::string plugin;
  bool file = false;
  std::vector<store::BriefCard> cards;
  std::string period_text;
  std::optional<absl::Time> refreshed_at;
  std::string state;  // "ready", "not_ready" or "failed"
  std::string note;
  std::string schedule;
  std::optional<absl::Time> next_at;  // none for a file source or a schedule without slots
  std::string last_error;
};

nlohmann::ordered_json ToJson(const SourceBrief& brief);

// The store rows of a brief's cards and of the insights of its figures.
std::vector<store::BriefCard> Cards(const Brief& brief);
std::vector<store::InsightRow> InsightRows(const Brief& brief);

// Whether the source is a file source: its kind says "file", or, for a kind not registered,
// its plug-in is "files".
bool IsFileSource(const store::Source& source);

struct SchedulerDeps {
  app::App* app = nullptr;            // store, log, edition, refresh queue, hooks
  answer::Engine* engine = nullptr;   // roles and the source brief
  boards::Service* boards = nullptr;  // refreshes tiles; none skips them
  const Clock* clock = &SystemClock();
  absl::TimeZone zone = absl::LocalTimeZone();  // daily slots follow local time
  // Works out and stores the source's home cards; returns how many were stored. Empty:
  // Scheduler::RefreshHome.
  std::function<int(const Context&, int64_t source_id, std::string_view reason)> refresh_home;
  // Between looks at a running refresh that a manual one waits for.
  absl::Duration busy_poll = absl::Milliseconds(100);
  absl::Duration tick = absl::Seconds(60);
};

class Scheduler {
 public:
  static constexpr int kBusyPolls = 1200;  // two minutes of waiting for a manual refresh
  static constexpr absl::Duration kRefreshLimit = absl::Seconds(600);
  static constexpr absl::Duration kSuggestLimit = absl::Seconds(360);

  // REQUIRES: deps.app and deps.engine outlive the scheduler.
  explicit Scheduler(SchedulerDeps deps);

  // Adds Run as a background job and Tested as a test hook of the application object.
  // REQUIRES: called before the application's Run starts.
  void Register(app::App& app);

  // The background job: the start-up catch-ups, then the queue and the one-minute tick, one
  // refresh at a time, until `ctx` ends; beside it, on a task of its own, the suggestion runs.
  void Run(const Context& ctx);

  // The test hook: a file source whose data changed is refreshed as "file_replaced"; a source
  // never worked out as "first_test".
  void Tested(const Context& ctx, const store::Source& source, bool changed);

  // Queues a refresh of a switched-on, healthy source; false otherwise.
  bool Changed(const Context& ctx, int64_t source_id, std::string_view reason);

  Result Refresh(const Context& ctx, int64_t source_id, std::string_view reason);

  // The stored briefs the user may read: one source (KS3-3001 when it is missing, hidden or
  // switched off for a non-administrator) or, for 0, every visible switched-on source by name.
  std::vector<SourceBrief> Read(const Context& ctx, const store::User& user, int64_t source_id);

  // Works out the source's column semantics and home cards, stores the cards and queues a
  // suggestion run (a scheduled refresh only for a source that never had one). Gives the number
  // of cards stored, 0 when they could not be chosen or kept (then the old ones stay). Logs its
  // failures; never throws.
  int RefreshHome(const Context& ctx, int64_t source_id, std::string_view reason);

  // The home page of the user over one source (KS3-3001 as for Read) or, for 0, every visible
  // switched-on source. Reads stored rows only.
  HomePage Home(const Context& ctx, const store::User& user, int64_t source_id);

  // Whether model suggestions are switched on: the setting "home.suggestions" is not "off" and
  // a model provider is chosen.
  bool SuggestionsOn() const;

  // Queues a suggestion run of the source without waiting; false when suggestions are off,
  // the source is already queued or running, or the queue is full.
  bool QueueSuggestions(int64_t source_id);

  // One suggestion run of the source now, its outcome stored ("ready" with the kept questions,
  // or "failed" with the reason, the earlier questions kept). Nothing when suggestions are off;
  // throws the failure of a failed run (an unreachable model as KS3-4001).
  std::optional<SuggestRun> SuggestNow(const Context& ctx, int64_t source_id);

 private:
  // The sources a page of the user shows, as Read and Home choose them.
  std::vector<store::Source> ShownSources(const store::User& user, int64_t source_id);
  // At most 4 questions people asked of `sources` in the last 90 days. Throws the store's error.
  std::vector<SuggestedQuestion> Usage(const store::User& user,
                                       const std::vector<store::Source>& sources,
                                       const answer::Calendar& calendar);
  // Runs the queued suggestion runs one at a time until `ctx` ends.
  void RunSuggestions(const Context& ctx);
  void Backfill(const Context& ctx);
  void RefreshDue(const Context& ctx);
  // Marks the source running; false when it already is (after waiting, for "manual").
  bool Claim(int64_t source_id, std::string_view reason);
  void Release(int64_t source_id);
  void WorkOutAndStore(const Context& ctx, const store::Source& source, Result& result,
                       std::string& latest, std::string& earliest);

  const SchedulerDeps deps_;
  std::mutex mu_;
  std::set<int64_t> running_;     // guarded by mu_
  std::set<int64_t> suggesting_;  // queued or running suggestion runs; guarded by mu_
  SuggestQueue suggest_;
  HomeCache home_cache_;
};

}  // namespace ks::brief
