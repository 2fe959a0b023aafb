// The home page of a person and the home step of a refresh.
#include "brief/home.h"

#include <map>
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

// A source's stored cards with their choices still as JSON: reading choices is most of the
// page's work, and only the few cards the page shows need them.
struct StoredCards {
  std::vector<HomeCard> heads;
  std::vector<nlohmann::json> choices;
  std::vector<bool> taken;
};

StoredCards ReadStoredCards(const std::string& json) {
  StoredCards out;
  nlohmann::json list = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!list.is_array()) return out;
  try {
    for (nlohmann::json& card : list) {
      nlohmann::json choices;
      if (card.is_object() && card.contains("choices")) {
        choices = std::move(card["choices"]);
        card.erase("choices");
      }
      out.heads.push_back(card.get<HomeCard>());
      out.choices.push_back(std::move(choices));
    }
  } catch (const nlohmann::json::exception&) {  // a stored value of another shape shows nothing
    return {};
  }
  out.taken.assign(out.heads.size(), false);
  return out;
}

// Gives the merged card the choices of the stored card it was made from.
void ReadChoicesOf(HomeCard& card, StoredCards& stored, const answer::Calendar& calendar) {
  for (size_t i = 0; i < stored.heads.size(); ++i) {
    const HomeCard& head = stored.heads[i];
    if (stored.taken[i] || head.kind != card.kind || head.question != card.question ||
        head.title != card.title || head.score != card.score) {
      continue;
    }
    stored.taken[i] = true;
    if (stored.choices[i].is_object()) {
      card.choices = answer::ChoicesFromJSON(stored.choices[i].dump()).value_or(answer::Choices{});
      answer::RefreshRelative(card.choices, calendar);
    }
    return;
  }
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
  // A scheduled refresh leaves the suggestions of a source that already has some alone.
  if (reason != "schedule" || !store::HomeStateOf(store, source_id).suggestions_at) {
    QueueSuggestions(source_id);
  }
  return static_cast<int>(cards.size());
}

HomePage Scheduler::Home(const Context& ctx, const store::User& user, int64_t source_id) {
  const std::vector<store::Source> sources = ShownSources(user, source_id);
  store::Store& store = deps_.app->store();
  HomePage page{.desktop = deps_.app->desktop(), .ai = {.on = SuggestionsOn()}};
  const answer::Calendar calendar = deps_.engine->TodayCalendar(ctx);
  std::vector<std::vector<HomeCard>> lists;
  std::map<int64_t, StoredCards> stored_cards;
  std::vector<SuggestedQuestion> model;
  bool any_cards_stored = false;
  for (const store::Source& source : sources) {
    const store::HomeState state = store::HomeStateOf(store, source.id);
    any_cards_stored = any_cards_stored || state.cards_at.has_value();
    StoredCards& stored = stored_cards[source.id] = ReadStoredCards(state.cards);
    if (!stored.heads.empty()) {
      std::vector<HomeCard> cards = stored.heads;
      for (HomeCard& card : cards) card.source_name = source.name;
      lists.push_back(std::move(cards));
    }
    for (SuggestedQuestion& question : DecodeSuggestions(state.suggestions)) {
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
  page.cards = MergeHomeCards(lists, HomePage::kMostCards);
  std::set<int64_t> card_sources;
  for (HomeCard& card : page.cards) {
    card_sources.insert(card.source_id);
    if (auto it = stored_cards.find(card.source_id); it != stored_cards.end()) {
      ReadChoicesOf(card, it->second, calendar);
    }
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
