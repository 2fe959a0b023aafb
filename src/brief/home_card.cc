// File: brief/home_card.cc
#include "brief/home_card.h"

#include <algorithm>
#include <set>
#include <utility>

#include "answer/question_compare.h"

namespace ks::brief {
namespace {

// What a card of a kind already shown from another source loses, so that a user's home page
// is not eight cards of one kind.
constexpr int kRepeatedKindPenalty = 40;

// A card with its score after the repeat penalty. The pointer leads into the caller's lists, so
// the card's own score stays untouched.
struct Ranked {
  const HomeCard* card;
  int merged;
};

}  // namespace

void to_json(nlohmann::json& out, const HomeCard& card) {
  // The choices go in as a nested object, not as a string; the last argument keeps the parser from
  // throwing on bad text.
  out = {{"kind", card.kind},
         {"icon", card.icon},
         {"title", card.title},
         {"subtitle", card.subtitle},
         {"params", card.params},
         {"question", card.question},
         {"choices", nlohmann::json::parse(card.choices.Json(), nullptr, false)},
         {"source_id", card.source_id},
         {"source_name", card.source_name},
         {"table", card.table},
         {"score", card.score}};
  if (!card.group.empty()) out["group"] = card.group;
}

void from_json(const nlohmann::json& in, HomeCard& card) {
  card.kind = in.value("kind", "");
  card.icon = in.value("icon", "");
  card.title = in.value("title", "");
  card.subtitle = in.value("subtitle", "");
  card.params = in.value("params", std::map<std::string, std::string>{});
  card.question = in.value("question", "");
  // Unlike the other fields, choices of a wrong type are passed over without a throw, and text
  // that does not parse as choices gives empty ones.
  if (auto it = in.find("choices"); it != in.end() && it->is_object()) {
    card.choices = answer::ChoicesFromJSON(it->dump()).value_or(answer::Choices{});
  }
  card.source_id = in.value("source_id", int64_t{0});
  card.source_name = in.value("source_name", "");
  card.table = in.value("table", "");
  card.score = in.value("score", 0);
  card.group = in.value("group", "");
}

std::vector<HomeCard> MergeHomeCards(const std::vector<std::vector<HomeCard>>& lists, size_t n) {
  std::vector<const std::vector<HomeCard>*> held;
  // The pointers lead into `lists`, which outlives the call, so only the chosen cards are copied.
  for (const std::vector<HomeCard>& list : lists) held.push_back(&list);
  std::vector<HomeCard> out;
  for (const HomeCard* card : MergeHomeCards(held, n)) out.push_back(*card);
  return out;
}

std::vector<const HomeCard*> MergeHomeCards(const std::vector<const std::vector<HomeCard>*>& lists,
                                            size_t n) {
  std::vector<const HomeCard*> all;
  for (const std::vector<HomeCard>* list : lists) {
    for (const HomeCard& card : *list) all.push_back(&card);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const HomeCard* a, const HomeCard* b) { return a->score > b->score; });
  std::map<std::string, int> seen_kinds;
  std::vector<Ranked> ranked;
  for (const HomeCard* card : all) {
    // The count goes up with each card of the kind, whatever its source, so scores 100, 90 and 85
    // of one kind become 100, 50 and 5. This relies on the sort above: the best card must come
    // first to go without penalty.
    ranked.push_back({card, card->score - kRepeatedKindPenalty * seen_kinds[card->kind]++});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.merged > b.merged; });

  std::vector<bool> taken(ranked.size(), false);
  std::vector<const Ranked*> order;  // in the order taken
  std::set<int64_t> sources;
  // First pass: one card for each source, its best by merged score. When n is smaller than the
  // number of sources, those with the lowest best cards get none.
  for (size_t i = 0; i < ranked.size() && order.size() < n; ++i) {
    if (sources.insert(ranked[i].card->source_id).second) {
      taken[i] = true;
      order.push_back(&ranked[i]);
    }
  }
  for (size_t i = 0; i < ranked.size() && order.size() < n; ++i) {
    if (!taken[i]) order.push_back(&ranked[i]);
  }
  // The merged score of a source's kind is its first card's.
  std::map<std::pair<int64_t, std::string>, int> merged_of;
  for (const Ranked& r : ranked) merged_of.try_emplace({r.card->source_id, r.card->kind}, r.merged);
  auto merged = [&](const Ranked* r) { return merged_of.at({r->card->source_id, r->card->kind}); };
  // Cards of one source and kind stay together, at the place of the first. Say source 1 has 100
  // and 90 and source 2 has 95, all of one kind: they merge to 100, 10 and 55, yet the 90 sorts as
  // 100 and comes before the 95. The stable sort keeps the 100 ahead of the 90.
  std::stable_sort(order.begin(), order.end(),
                   [&](const Ranked* a, const Ranked* b) { return merged(a) > merged(b); });
  std::vector<const HomeCard*> out;
  for (const Ranked* r : order) out.push_back(r->card);
  return out;
}

}  // namespace ks::brief
