// File: brief/home.h
//
// The home page of a person as the browser receives it: the merged home cards of the sources
// shown, the suggested questions and the state of the model suggestions. The scheduler builds
// it from stored rows only (Scheduler::Home). Plain values.
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "brief/home_card.h"
#include "brief/suggested.h"

namespace ks::brief {

// The state of the model suggestions of the sources shown.
struct HomeAI {
  bool on = false;
  std::string state;  // "off", "working", "ready", "failed", or empty when never queued
  std::string model;
  std::optional<absl::Time> at;  // the latest successful run
  std::string note;              // only when one source is shown
};

struct HomePage {
  static constexpr size_t kMostCards = 8;

  std::vector<HomeCard> cards;
  std::vector<SuggestedQuestion> suggested;
  int hidden = 0;   // how many questions the person hid
  int sources = 0;  // how many different sources the cards come from
  bool desktop = false;
  HomeAI ai;
  std::string state = "ready";  // "not_ready" while no shown source has stored cards
};

// "cards", "suggested", "hidden", "sources", "desktop", "ai" ("on", "state", "model" and "note"
// when not empty, "at") and "state".
nlohmann::ordered_json ToJson(const HomePage& page);

}  // namespace ks::brief
