// File: boards/starters.h
//
// Ready-made starter boards for one source (a sales overview, products, customers, regions and
// this month): each draws on the source's checked home cards of its card kinds, up to four
// headline numbers across the top and up to four charts below, ordered for the person the
// board is for, aligned on one period, with the numbers compared with the period before. Only
// starters that four or more cards fill are offered.
//
// Pure over its inputs (the vocabulary and calendar are only read); calls may run at the same
// time.
//
// Example:
//   std::vector<Starter> offered = Starters(kept_cards, "sales", vocab, calendar);
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::boards {

// A checked home card, the best one of its kind for the source.
struct StarterCard {
  std::string kind;  // the home card kind
  std::string title;
  std::string subtitle;
  std::string question;
  answer::Choices choices;  // checked
};

struct StarterTile {
  std::string card_kind;
  std::string title;
  std::string subtitle;
  std::string question;
  std::string kind = "chart";  // "number" or "chart"
  int width = 2;               // grid columns, 1 to 4
  int height = 1;
  answer::Choices choices;
};

struct Starter {
  std::string kind;      // "overview", "products", "customers", "regions" or "month"
  std::string audience;  // lower case; empty when none
  std::vector<StarterTile> tiles;
};

struct StarterKind {
  std::string_view kind;
  std::vector<std::string_view> card_kinds;  // in the starter's order of preference
};

// The starters, in the order they are offered.
const std::vector<StarterKind>& StarterKinds();

// `kinds` ordered for `audience`: the kinds it wants first lead, in its order; the rest follow
// in their own order. An audience without preferences leaves the order as it is.
std::vector<std::string_view> OrderForAudience(std::vector<std::string_view> kinds,
                                               std::string_view audience);

// The starters the kept cards (by card kind) fill with at least four tiles, for `audience`.
std::vector<Starter> Starters(const std::map<std::string, StarterCard>& kept,
                              std::string_view audience, const answer::Vocab& vocab,
                              const answer::Calendar& calendar);

// Aligns the tiles on the first plain period among them and compares each number with the
// period before; a tile whose new choices do not pass the check keeps its own.
void Designed(std::vector<StarterTile>& tiles, const answer::Vocab& vocab,
              const answer::Calendar& calendar);

// {"kind", "audience", "tiles": [{"card_kind", "title", "subtitle", "question", "kind",
// "width", "height", "choices"}]}, the choices in their stored JSON form.
nlohmann::ordered_json ToJson(const Starter& starter);

}  // namespace ks::boards
