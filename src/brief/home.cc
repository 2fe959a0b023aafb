// The home page of a person and the home step of a refresh.
#include "brief/home.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "answer/question_compare.h"
#include "app/app.h"
#include "base/errors.h"
#include "brief/home_cards.h"
#include "brief/scheduler.h"
#include "store/home_state.h"

namespace ks::brief {
namespace {

constexpr absl::Duration kUsesLookBack = absl::Hours(24 * 90);

// The name of the source whose list holds `card` (a card points into one of `lists`).
const std::string& SourceNameOf(const HomeCard* card,
                                const std::vector<const std::vector<HomeCard>*>& lists,
                                const std::vector<const std::string*>& names) {
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::vector<HomeCard>& list = *lists[i];
    // std::less orders pointers into different arrays too, which < does not promise.
    if (!std::less<>{}(card, list.data()) && std::less<>{}(card, list.data() + list.size())) {
      return *names[i];
    }
  }
  return card->source_name;
}

}  // namespace

nlohmann::ordered_json ToJson(const HomePage& page) {
  nlohmann::ordered_json ai = {{"on", page.ai.on}, {"state", page.ai.state}};
  if (!page.ai.model.empty()) ai["model"] = page.ai.model;
  ai["at"] = store::JsonTime(page.ai.at);
  if (!page.ai.note.empty()) ai["note"] = page.ai.note;
  return {{"cards", nlohmann::json(page.cards)},
          {"suggested", nlohmann::json(page.suggested)},
          {"hidden", page.hidden},
          {"sources", page.sources},
          {"desktop", page.desktop},
          {"ai", std::move(ai)},
          {"state", page.state}};
}

int Scheduler::RefreshHome(const Context& ctx, int64_t source_id, std::string_view reason) {
  const slog::Logger& log = deps_.app->log();
  try {
    deps_.engine->vocab().GuessSemantics(ctx, source_id);
  } catch (const std::exception& e) {  // the cards are chosen on what is known of the columns
    log.Warn("could not work out what the columns are",
             {slog::Int("source_id", source_id), slog::String("err", e.what())});
  }
  std::vector<HomeCard> cards;
  try {
    cards = BuildHomeCards(*deps_.engine, ctx, source_id);
  } catch (const std::exception& e) {  // the stored cards stay as they were
    log.Warn("could not choose the home cards",
             {slog::Int("source_id", source_id), slog::String("err", e.what())});
    return 0;
  }
  store::Store& store = deps_.app->store();
  try {
    store::SaveHomeCards(store, source_id, nlohmann::json(cards).dump());
  } catch (const IoError& e) {  // the stored cards stay as they were
    log.Warn("could not keep the home cards",
             {slog::Int("source_id", source_id), slog::String("err", e.what())});
    return 0;
  }
  // Decoded now, in the background, so the next home page does not pay for it.
  const store::HomeState stored = store::HomeStateOf(store, source_id);
  home_cache_.Decoded(stored);
  // A scheduled refresh leaves the suggestions of a source that already has some alone.
  if (reason != "schedule" || !stored.suggestions_at) {
    QueueSuggestions(source_id);
  }
  return static_cast<int>(cards.size());
}

HomePage Scheduler::Home(const Context& ctx, const store::User& user, int64_t source_id) {
  const std::vector<store::Source> sources = ShownSources(user, source_id);
  store::Store& store = deps_.app->store();
  HomePage page{.desktop = deps_.app->desktop(), .ai = {.on = SuggestionsOn()}};
  const answer::Calendar calendar = deps_.engine->TodayCalendar(ctx);
  std::vector<int64_t> ids;
  for (const store::Source& source : sources) ids.push_back(source.id);
  std::map<int64_t, store::HomeState> states;
  try {
    states = store::HomeStatesOf(store, ids);
  } catch (const IoError& e) {  // counts as never worked out; the page still opens
    deps_.app->log().Warn("could not read the home cards", {slog::String("err", e.what())});
  }
  std::vector<std::shared_ptr<const DecodedHome>> decoded;  // keeps the lists below alive
  std::vector<const std::vector<HomeCard>*> lists;
  std::vector<const std::string*> list_names;
  std::vector<SuggestedQuestion> model;
  bool any_cards_stored = false;
  for (const store::Source& source : sources) {
    const auto found = states.find(source.id);
    const store::HomeState state =
        found != states.end() ? std::move(found->second) : store::HomeState{.source_id = source.id};
    any_cards_stored = any_cards_stored || state.cards_at.has_value();
    const DecodedHome& home = *decoded.emplace_back(home_cache_.Decoded(state));
    if (!home.cards.empty()) {
      lists.push_back(&home.cards);
      list_names.push_back(&source.name);
    }
    for (SuggestedQuestion question : home.suggestions) {
      question.source_name = source.name;
      model.push_back(std::move(question));
    }
    if (page.ai.state.empty() || state.suggestions_state == "working") {
      page.ai.state = state.suggestions_state;
    }
    if (state.suggestions_at && (!page.ai.at || *state.suggestions_at > *page.ai.at)) {
      page.ai.at = state.suggestions_at;
      page.ai.model = state.suggestions_model;
    }
    if (sources.size() == 1) page.ai.note = state.suggestions_note;
  }
  if (!sources.empty() && !any_cards_stored) page.state = "not_ready";
  std::set<int64_t> card_sources;
  for (const HomeCard* chosen : MergeHomeCards(lists, HomePage::kMostCards)) {
    HomeCard& card = page.cards.emplace_back(*chosen);
    card.source_name = SourceNameOf(chosen, lists, list_names);
    answer::RefreshRelative(card.choices, calendar);
    card_sources.insert(card.source_id);
  }
  page.sources = static_cast<int>(card_sources.size());
  if (!page.ai.on) {
    page.ai.state = "off";
    model.clear();
  }
  std::vector<SuggestedQuestion> asked;
  try {
    asked = Usage(user, sources, calendar);
  } catch (const IoError& e) {  // the page goes on with the model's questions only
    deps_.app->log().Warn("could not read what people ask", {slog::String("err", e.what())});
  }
  std::set<std::string> hidden;
  try {
    hidden = store::HiddenSuggestions(store, user.id);
  } catch (const IoError& e) {  // nothing is known hidden; the page still opens
    deps_.app->log().Warn("could not read the hidden questions", {slog::String("err", e.what())});
  }
  page.hidden = static_cast<int>(hidden.size());
  page.suggested = MixSuggested(asked, model, page.cards, hidden);
  return page;
}

std::vector<SuggestedQuestion> Scheduler::Usage(const store::User& user,
                                                const std::vector<store::Source>& sources,
                                                const answer::Calendar& calendar) {
  AskedRules rules{.viewer = user.id, .desktop = deps_.app->desktop(), .calendar = calendar};
  std::vector<int64_t> ids;
  for (const store::Source& source : sources) {
    ids.push_back(source.id);
    rules.names[source.id] = source.name;
  }
  const std::vector<store::Use> uses =
      store::Uses(deps_.app->store(), ids, deps_.clock->Now() - kUsesLookBack);
  return AskedQuestions(uses, rules);
}

}  // namespace ks::brief
