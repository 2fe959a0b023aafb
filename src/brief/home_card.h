// File: brief/home_card.h
//
// A home card: a ready-made question card of a source's home page, worked out ahead of time,
// stored as a JSON list in the source's home state, shown on the home page and reused by the
// board starters. MergeHomeCards merges the cards of several sources into the few a user sees.
// Plain values and pure functions.
//
// Example:
//   std::vector<HomeCard> shown = MergeHomeCards({sales_cards, stock_cards}, 8);
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answer/choices.h"

namespace ks::brief {

struct HomeCard {
  std::string kind;  // one of the card kinds
  std::string icon;  // a name the web client maps to a picture
  std::string title;
  std::string subtitle;
  std::map<std::string, std::string> params;  // the values that filled the texts
  std::string question;                       // set when the card is chosen
  answer::Choices choices;
  int64_t source_id = 0;
  std::string source_name;
  std::string table;  // the reference of the profiled table
  int score = 0;      // higher is better
  std::string group;  // the column the card groups by; empty when none
};

// JSON form: "kind", "icon", "title", "subtitle", "params", "question", "choices",
// "source_id", "source_name", "table", "score", and "group" when it is not empty.
void to_json(nlohmann::json& out, const HomeCard& card);
// Reads what to_json wrote; missing keys keep their defaults. Throws on a value of a wrong type.
void from_json(const nlohmann::json& in, HomeCard& card);

// At most n cards from the lists of several sources: a kind repeated across sources loses 40
// for each earlier card of that kind, every source gets its best card first as far as n allows,
// then the rest fill up; best merged score first. The cards keep their own scores.
std::vector<HomeCard> MergeHomeCards(const std::vector<std::vector<HomeCard>>& lists, size_t n);

// The same over lists held elsewhere, without copying them: the result points into `lists`.
std::vector<const HomeCard*> MergeHomeCards(const std::vector<const std::vector<HomeCard>*>& lists,
                                            size_t n);

}  // namespace ks::brief
