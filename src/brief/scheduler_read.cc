// Reading the stored briefs for the browser, and the JSON of a refresh.
#include <map>

#include "access/visibility.h"
#include "app/app.h"
#include "base/errors.h"
#include "brief/schedule.h"
#include "brief/scheduler.h"
#include "errcodes/error.h"

namespace ks::brief {
namespace {

constexpr const char* kFileSchedule = "when the file is replaced";

[[noreturn]] void NoSuchSource() {
  throw Fail("KS3-3001", "no such data source, or you may not see it");
}

// The state of a source's brief from what is stored, with the note a reader needs.
void FillState(SourceBrief& brief, const store::RefreshState& state, bool desktop) {
  // Both must be missing. Cards whose refresh record could not be read are still shown, as
  // "ready".
  if (!state.last_run_at && brief.cards.empty()) {
    brief.state = "not_ready";
    brief.note = "The brief for " + brief.source_name +
                 " has not been worked out yet. It is worked out on the source's schedule; " +
                 (desktop ? "you" : "an administrator") + " can refresh it now.";
    return;
  }
  // Whether the last run came after the last success. A success on the 4th at 06:00 and a run on
  // the 5th at 06:00 give true; equal times mean that the last run itself succeeded.
  const bool failed_since =
      !state.last_ok_at || (state.last_run_at && *state.last_ok_at < *state.last_run_at);
  // An error text alone is not a failure, since a good refresh with failed board tiles leaves one
  // too.
  brief.state = !state.last_error.empty() && failed_since ? "failed" : "ready";
  // The run succeeded but gave no cards, so the reader is told what the source lacks. A failed
  // brief gets no note here; Read passes on its last_error.
  if (brief.cards.empty() && brief.state == "ready") {
    brief.note = "There is nothing to show for " + brief.source_name +
                 " yet: it needs a measure with a date (Data dictionary).";
  }
}

}  // namespace

// Keys come out in the order they are added. A refresh that found the source busy has "ok" false
// and no "error", so "already_running" is what tells it from a failed one.
nlohmann::ordered_json ToJson(const Result& result) {
  nlohmann::ordered_json out = {{"source_id", result.source_id},
                                {"ok", result.ok},
                                {"cards", result.cards},
                                {"tiles", result.tiles},
                                {"tiles_failed", result.tiles_failed}};
  if (!result.error.empty()) out["error"] = result.error;
  if (!result.note.empty()) out["note"] = result.note;
  out["ms"] = result.millis;
  out["refreshed_at"] = store::JsonTime(result.refreshed_at);
  if (result.already_busy) out["already_running"] = true;
  out["reason"] = result.reason;
  if (!result.brief_period.empty()) out["period"] = result.brief_period;
  if (!result.latest_in_data.empty()) out["latest"] = result.latest_in_data;
  out["home_cards"] = result.home_cards;
  return out;
}

// Optional keys follow the same rule as for a Result: "note" and "last_error" appear when they
// have text. "next_refresh_at" is written even when there is no next slot.
nlohmann::ordered_json ToJson(const SourceBrief& brief) {
  nlohmann::ordered_json cards = nlohmann::ordered_json::array();
  for (const store::BriefCard& card : brief.cards) cards.push_back(store::ToJson(card));
  nlohmann::ordered_json out = {{"source",
                                 {{"id", brief.source_id},
                                  {"name", brief.source_name},
                                  {"plugin", brief.plugin},
                                  {"kind", brief.file ? "file" : "live"}}},
                                {"cards", std::move(cards)},
                                {"period_text", brief.period_text},
                                {"refreshed_at", store::JsonTime(brief.refreshed_at)},
                                {"state", brief.state}};
  if (!brief.note.empty()) out["note"] = brief.note;
  out["schedule"] = brief.schedule;
  out["next_refresh_at"] = store::JsonTime(brief.next_at);
  if (!brief.last_error.empty()) out["last_error"] = brief.last_error;
  return out;
}

std::vector<store::Source> Scheduler::ShownSources(const store::User& user, int64_t source_id) {
  store::Store& store = deps_.app->store();
  std::vector<store::Source> sources;
  if (source_id != 0) {
    store::Source source;
    try {
      source = store::FindSource(store, source_id, /*open_secrets=*/false);
    } catch (const KindError&) {  // missing and unreadable alike: the person learns no more
      NoSuchSource();
    }
    // The same error as for a missing source, so the answer does not reveal that a hidden one
    // exists.
    if (!access::CanSee(&user, &source)) NoSuchSource();
    sources.push_back(std::move(source));
  } else {
    for (store::Source& source : access::VisibleSources(&user, store::Sources(store))) {
      // The switched-on test applies to the list. A source asked for by its id is judged by CanSee
      // alone.
      if (source.enabled) sources.push_back(std::move(source));
    }
  }
  return sources;
}

// Works from stored rows and starts no refresh. The sources are chosen first, so cards and states
// are fetched just for what this user may see.
std::vector<SourceBrief> Scheduler::Read(const Context&, const store::User& user,
                                         int64_t source_id) {
  store::Store& store = deps_.app->store();
  const std::vector<store::Source> sources = ShownSources(user, source_id);
  const absl::Time now = deps_.clock->Now();
  // Two reads for all the sources shown, not two per source.
  std::vector<int64_t> ids;
  for (const store::Source& source : sources) ids.push_back(source.id);
  std::map<int64_t, std::vector<store::BriefCard>> cards = store::Briefs(store, ids);
  std::map<int64_t, store::RefreshState> states;
  try {
    states = store::RefreshStatesOf(store, ids);
  } catch (const IoError&) {  // unreadable records count as never worked out
  }
  std::vector<SourceBrief> out;
  for (const store::Source& source : sources) {
    SourceBrief brief{.source_id = source.id,
                      .source_name = source.name,
                      .plugin = source.plugin,
                      .file = IsFileSource(source)};
    // A source without an entry keeps an empty card list, which FillState takes into account.
    if (auto it = cards.find(source.id); it != cards.end()) brief.cards = std::move(it->second);
    const auto state = states.find(source.id);
    // One arm is a map element and the other a new object, so the expression makes a temporary
    // copy; the const reference keeps it alive to the end of this pass. Without a record the
    // default state has no last run.
    const store::RefreshState& stored =
        state != states.end() ? state->second : store::RefreshState{.source_id = source.id};
    brief.last_error = stored.last_error;
    if (brief.file) {
      brief.schedule = kFileSchedule;
    } else {
      brief.schedule = source.schedule;
      // Counted from now and not from the last run, so an overdue source shows its coming slot and
      // not the missed one. A schedule such as "off" gives no time.
      brief.next_at = NextSlot(source.schedule, now, deps_.zone);
    }
    // Needs source_name and cards filled in before it, because it reads both.
    FillState(brief, stored, deps_.app->desktop());
    // Period and time come from the cards, not from the refresh state. After a failed refresh the
    // reader thus sees the age of the cards on show, not the time of the failed attempt.
    if (!brief.cards.empty()) {
      brief.period_text = brief.cards.front().period_text;
      brief.refreshed_at = brief.cards.front().refreshed_at;
    }
    out.push_back(std::move(brief));
  }
  return out;
}

}  // namespace ks::brief
