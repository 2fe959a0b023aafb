// File: learn/check_experts.h
//
// The check of what experts left behind: every published saved view and every verified
// answer an expert wrote is run again on its source, the outcome is recorded on it, and a
// failure opens one "attention" review item (kept while it keeps failing, approved by the
// check once it passes again). The check runs each night (RunChecks, a background job), for
// one source's views after a passing connection test (SourceTested), and when asked.
//
// Thread-safe: an ExpertChecker holds no state of its own beyond what it was made with; every
// write goes through the store. The learner and what the services point to must outlive it.
//
// Example:
//   ExpertChecker checker(learner, {.run_query = Run, .assemble = Assemble});
//   app.AddJob([&](const Context& ctx) { checker.RunChecks(ctx); });
//   CheckReport report = checker.CheckExperts(ctx, /*source_id=*/0, /*views_only=*/false);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/assembly/source_road.h"
#include "answer/assembly/vocab_source.h"
#include "base/clock.h"
#include "base/context.h"
#include "learn/learner.h"
#include "store/saved_views.h"
#include "store/sources.h"
#include "store/verified.h"

namespace ks::learn {

// One checked saved view or expert verified answer.
struct CheckItem {
  std::string what;  // "view" or "verified"
  int64_t id = 0;
  int64_t source_id = 0;
  std::string name;  // the view's name, or the verified answer's question
  bool ok = true;
  std::string problem = {};
  bool result_changed = false;  // still works, but its figures differ from those approved
  int64_t review_id = 0;        // the attention item standing for the failure
};

struct CheckReport {
  absl::Time ran_at;
  int checked = 0;
  int attention = 0;
  std::vector<CheckItem> items;  // views first, then verified answers, each by id
  int64_t ms = 0;
  // Outcomes that could not be written (a result, an attention item, its decision); each was
  // logged as a warning. A report with any is never "all fine".
  int unrecorded = 0;
};

// {"what", "id", "source_id", "name", "ok", "problem", "result_changed", "review_id"}, the
// last three left out when empty, false or 0.
nlohmann::ordered_json ToJson(const CheckItem& item);
// {"ran_at", "checked", "attention", "items", "ms"}, with "unrecorded" when above 0.
nlohmann::ordered_json ToJson(const CheckReport& report);

// The code, a blank and the detail (else the meaning) of a coded error the exception is or
// wraps; otherwise its own text.
std::string ErrText(const std::exception& error);

// Why a view's columns no longer match those stored (names compared without regard to case,
// kinds exactly, database types not at all); empty when they match.
std::string ColumnsChanged(const std::vector<store::ViewColumn>& stored,
                           const std::vector<store::ViewColumn>& now);

// The local hour the nightly check runs in, read as a whole number from the start of the
// stored text; 2 when nothing can be read. Values outside 0..23 are kept (the check then
// never runs).
int CheckHour(std::string_view stored);

// What the check needs of the application.
struct CheckServices {
  // Runs `sql` on the opened source as `user` under `session_key`, at most `max_rows` rows
  // (0: the source's usual cap), and drops what the result area kept. Errors pass through.
  std::function<answer::Ran(const Context&, const store::User& user, const std::string& session_key,
                            const answer::OpenedSource& opened, const std::string& sql,
                            int max_rows)>
      run_query;
  // Opens the source as the system and builds its vocabulary; errors pass through.
  std::function<answer::VocabSource::Assembled(const Context&, int64_t source_id)> assemble;
  // Waits `how_long`; false when the context ended first. The nightly job's ticker.
  std::function<bool(const Context&, absl::Duration how_long)> wait;
  const Clock* clock = nullptr;                 // the system clock when null
  absl::TimeZone zone = absl::LocalTimeZone();  // the nightly job's local time
};

class ExpertChecker {
 public:
  ExpertChecker(const Learner& learner, CheckServices services);

  // Checks the published views of the source (0: every source) and, unless `views_only`, its
  // active expert verified answers. Throws only when a list cannot be read.
  CheckReport CheckExperts(const Context& ctx, int64_t source_id, bool views_only) const;

  // After a passing connection test: checks the source's published views, if it has any.
  // Failures are logged; the test's outcome stays.
  void SourceTested(const Context& ctx, const store::Source& source, bool changed) const;

  // The nightly job: every ten minutes, at the first tick inside the local hour
  // "expert.check_hour" of a local date other than "expert.last_check", stores the date and
  // checks everything. Returns when the context ends.
  void RunChecks(const Context& ctx) const;

  // One view or answer checked and its outcome recorded (see the file comment).
  CheckItem CheckSavedView(const Context& ctx, const store::SavedView& view, int& unrecorded) const;
  CheckItem CheckVerified(const Context& ctx, const store::VerifiedAnswer& answer,
                          int& unrecorded) const;
  // Opens, reuses or closes the attention item of a checked thing.
  void MarkAttention(CheckItem& item, int& unrecorded) const;

 private:
  // One tick of the nightly job at `now`.
  void Tick(const Context& ctx, absl::Time now) const;
  // A view's columns and samples as its query gives them now; throws when it does not run.
  std::pair<std::vector<store::ViewColumn>, std::map<std::string, std::vector<std::string>>>
  ViewShape(const Context& ctx, const answer::VocabSource::Assembled& assembled,
            const store::SavedView& view) const;
  // Why an answer no longer works, or none; sets `result_changed` when only its figures moved.
  std::optional<std::string> VerifiedProblem(const Context& ctx,
                                             const store::VerifiedAnswer& answer,
                                             bool& result_changed) const;

  const Learner& learner_;
  const CheckServices services_;
  const Clock& clock_;
};

}  // namespace ks::learn
