/*
 * Runs the expert checks and turns their outcomes into a report and review items. A run has two
 * passes: first the views and answers are checked and their items added to the report, then
 * MarkAttention goes over the collected items and writes the review number back into them. The
 * nightly loop and the connection test both end in CheckExperts, so they share its counting and
 * its review items. The job remembers nothing in memory between ticks: the hour and the last date
 * live in the store's settings, which Tick reads afresh.
 */
#include "learn/check_experts.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/time/civil_time.h>

#include <cctype>

#include "base/strings.h"
#include "errcodes/error.h"
#include "store/audit.h"
#include "store/review.h"
#include "store/saved_views.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

// Well under an hour, so that ticks land inside the chosen hour; the stored date stops the later
// ones from checking again.
constexpr absl::Duration kTick = absl::Minutes(10);
constexpr int kDefaultCheckHour = 2;
constexpr std::string_view kHourKey = "expert.check_hour";
constexpr std::string_view kLastCheckKey = "expert.last_check";
constexpr std::string_view kFixedAgain = "fixed: the check found it fine again";

using Json = nlohmann::ordered_json;

// The attention item's two JSON texts, keys in the order the queue reads them.
store::ReviewItem AttentionItem(const CheckItem& item) {
  const Json assumed = {
      {"id", item.id}, {"problem", item.problem}, {"question", item.name}, {"what", item.what}};
  // Here the problem's text goes under "comment" and "problem" is a fixed word, while in `assumed`
  // above "problem" holds the text itself.
  const Json tapped = {{"comment", item.problem}, {"problem", "attention"}};
  return {.source_id = item.source_id,
          .status = "waiting",
          .tapped = tapped.dump(),
          .assumed = assumed.dump(),
          .kind = "attention"};
}

}  // namespace

nlohmann::ordered_json ToJson(const CheckItem& item) {
  Json json = {{"what", item.what},
               {"id", item.id},
               {"source_id", item.source_id},
               {"name", item.name},
               {"ok", item.ok}};
  if (!item.problem.empty()) json["problem"] = item.problem;
  if (item.result_changed) json["result_changed"] = true;
  if (item.review_id != 0) json["review_id"] = item.review_id;
  return json;
}

nlohmann::ordered_json ToJson(const CheckReport& report) {
  Json items = Json::array();
  for (const CheckItem& item : report.items) items.push_back(ToJson(item));
  Json json = {{"ran_at", store::FormatStoredTime(report.ran_at)},
               {"checked", report.checked},
               {"attention", report.attention},
               {"items", std::move(items)},
               {"ms", report.ms}};
  if (report.unrecorded > 0) json["unrecorded"] = report.unrecorded;
  return json;
}

std::string ErrText(const std::exception& error) {
  // A coded error without an id is treated as uncoded, so the text never starts with a bare blank.
  if (const Error* coded = FindError(error); coded != nullptr && !coded->id().empty()) {
    return StrCat(coded->id(), " ", coded->detail().empty() ? coded->meaning() : coded->detail());
  }
  return error.what();
}

std::string ColumnsChanged(const std::vector<store::ViewColumn>& stored,
                           const std::vector<store::ViewColumn>& now) {
  // Has to come before the loop, which indexes both lists by the length of `stored`.
  if (stored.size() != now.size()) {
    return absl::StrFormat("its columns changed: %d before, %d now", stored.size(), now.size());
  }
  // Columns are paired by position, so two differently named ones that swap places count as a
  // change although both still exist. Only the first difference is told.
  for (size_t index = 0; index < stored.size(); ++index) {
    const store::ViewColumn& was = stored[index];
    const store::ViewColumn& is = now[index];
    if (!absl::EqualsIgnoreCase(was.name, is.name) || was.kind != is.kind) {
      return absl::StrFormat("its columns changed: %s (%s) is now %s (%s)", was.name, was.kind,
                             is.name, is.kind);
    }
  }
  return "";
}

// A sign and up to nine digits are taken and the rest is ignored: "7:30" gives 7 and "-1" gives
// -1, while " 5" starts with a blank and gives 2. Nine digits always fit an int, so a longer
// number is cut rather than refused.
int CheckHour(std::string_view stored) {
  size_t end = 0;
  if (end < stored.size() && (stored[end] == '-' || stored[end] == '+')) ++end;
  const size_t digits = end;
  while (end < stored.size() && std::isdigit(static_cast<unsigned char>(stored[end])) != 0 &&
         end - digits < 9) {
    ++end;
  }
  int hour = 0;
  if (end == digits || !absl::SimpleAtoi(ToAbsl(stored.substr(0, end)), &hour))
    return kDefaultCheckHour;
  return hour;
}

// `clock_` is set from the member `services_`, not from the parameter, which has been moved from
// by then; this needs `services_` to be declared before `clock_`.
ExpertChecker::ExpertChecker(const Learner& learner, CheckServices services)
    : learner_(learner),
      services_(std::move(services)),
      clock_(services_.clock != nullptr ? *services_.clock : SystemClock()) {}

CheckReport ExpertChecker::CheckExperts(const Context& ctx, int64_t source_id,
                                        bool views_only) const {
  store::Store& store = *learner_.services().store;
  const absl::Time start = clock_.Now();
  CheckReport report{.ran_at = start};
  // `attention` counts failures alone: an item whose figures changed but which still works keeps
  // `ok` true and is not counted.
  auto add = [&report](CheckItem item) {
    ++report.checked;
    if (!item.ok) ++report.attention;
    report.items.push_back(std::move(item));
  };
  for (const store::SavedView& view : store::SavedViews(store, source_id, true)) {
    add(CheckSavedView(ctx, view, report.unrecorded));
  }
  if (!views_only) {
    for (const store::VerifiedAnswer& answer : store::VerifiedFor(store, source_id, true)) {
      if (answer.expert) add(CheckVerified(ctx, answer, report.unrecorded));
    }
  }
  // Waits until all checks are done, so a check that throws, as on a cancel, ends the run before
  // any attention item is opened or closed; results already recorded on views and answers stay.
  // Taken by reference because `review_id` is set on the report's own items.
  for (CheckItem& item : report.items) MarkAttention(item, report.unrecorded);
  report.ms = absl::ToInt64Milliseconds(clock_.Now() - start);
  return report;
}

void ExpertChecker::MarkAttention(CheckItem& item, int& unrecorded) const {
  store::Store& store = *learner_.services().store;
  const slog::Logger& log = learner_.services().log;
  try {
    // Kind and id together name the thing, as a view and an answer may share an id. Zero means
    // that no item is open; a passing thing without one needs no write, hence no last branch
    // below.
    const int64_t open = store::OpenAttention(store, item.what, item.id);
    if (!item.ok && open != 0) {
      item.review_id = open;  // one item while it keeps failing
    } else if (!item.ok) {
      // Kept in a variable because its id is read back after the insert, for the report and the
      // audit entry.
      store::ReviewItem made = AttentionItem(item);
      store::AddReviewItem(store, made);
      item.review_id = made.id;
      store::Audit(store, "system", "expert.attention", item.name,
                   {{"what", item.what},
                    {"id", item.id},
                    {"problem", item.problem},
                    {"review_id", item.review_id}},
                   "");
    } else if (open != 0) {
      // The passing item keeps `review_id` 0, so the report does not point at the review item just
      // closed.
      store::DecideReview(store, open, "approved", 0, kFixedAgain, "",
                          Json{{"kind", "check_passed"}}.dump());
    }
  } catch (const std::exception& e) {
    // The check goes on with the other items; the report counts what was not written.
    ++unrecorded;
    log.Warn("the attention item of a checked expert answer was not written",
             {slog::String("what", item.what), slog::Int("id", item.id), slog::Err("err", e)});
  }
}

void ExpertChecker::SourceTested(const Context& ctx, const store::Source& source, bool) const {
  store::Store& store = *learner_.services().store;
  try {
    if (store::SavedViews(store, source.id, true).empty()) return;
  } catch (const IoError&) {
    return;  // the test passed; a list that cannot be read now is read again next night
  }
  try {
    // The report is dropped: the outcomes are by now on the views and in the review queue.
    CheckExperts(ctx, source.id, /*views_only=*/true);
  } catch (const std::exception& e) {
    // Reported after the test: its own outcome stands.
    learner_.services().log.Warn("saved views not checked after the connection test",
                                 {slog::String("source", source.name), slog::Err("err", e)});
  }
}

// The wait comes first, so nothing is checked at start-up until one tick has passed. Tick catches
// the exceptions of a failed check, so one bad night does not end the loop.
void ExpertChecker::RunChecks(const Context& ctx) const {
  const Context job = ctx.WithJob("expert-check");
  while (services_.wait(job, kTick)) Tick(job, clock_.Now());
}

void ExpertChecker::Tick(const Context& ctx, absl::Time now) const {
  store::Store& store = *learner_.services().store;
  const slog::Logger& log = learner_.services().log;
  const absl::CivilSecond local = services_.zone.At(now).cs;
  try {
    if (local.hour() != CheckHour(store.Setting(kHourKey, ""))) return;
    const std::string today = absl::FormatCivilTime(absl::CivilDay(local));
    // With hour 2, a tick at 02:04 runs the check and the one at 02:14 stops here. The same holds
    // when the clocks go back and the hour comes twice.
    if (store.Setting(kLastCheckKey, "") == today) return;
    try {
      // Stored before the check, not after it, so that a check that fails or is cut short by a
      // restart is not repeated at each later tick of the hour.
      store.SetSetting(kLastCheckKey, today, "system");
    } catch (const std::exception& e) {
      // The check still runs tonight; only a later tick of this hour may run it again.
      log.Warn("the date of the nightly expert check was not stored", {slog::Err("err", e)});
    }
  } catch (const std::exception& e) {
    // Without its settings the job cannot tell whether tonight's check ran: it waits.
    log.Warn("the nightly check of expert answers could not read its settings",
             {slog::Err("err", e)});
    return;
  }
  try {
    const CheckReport report = CheckExperts(ctx, 0, /*views_only=*/false);
    const std::vector<slog::Attr> figures = {
        slog::Int("checked", report.checked), slog::Int("attention", report.attention),
        slog::Int("unrecorded", report.unrecorded), slog::Int("ms", report.ms)};
    if (report.unrecorded > 0) {
      log.Warn("expert answers checked, but not every outcome was recorded", figures);
    } else {
      log.Info("expert answers checked", figures);
    }
  } catch (const std::exception& e) {
    // Tried again tomorrow: the date is already stored.
    log.Warn("the nightly check of expert answers failed", {slog::Err("err", e)});
  }
}

}  // namespace ks::learn
