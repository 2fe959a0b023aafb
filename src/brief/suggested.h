// File: brief/suggested.h
//
// The questions offered on a home page besides its cards: questions the model suggested for a
// source ("ai") and questions people of the organisation really ask ("usage"). Questions people
// ask are worked out from recent uses; the two kinds are then mixed, leaving out what a person
// hid and what the home cards already show. Plain values and pure functions.
//
// Example:
//   std::vector<SuggestedQuestion> asked = AskedQuestions(uses, {.viewer = user.id, ...});
//   std::vector<SuggestedQuestion> shown = MixSuggested(asked, model, cards, hidden);
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "brief/home_card.h"
#include "store/home_state.h"

namespace ks::brief {

struct SuggestedQuestion {
  std::string question;
  std::optional<answer::Choices> choices;  // a question people ask may have none
  int64_t source_id = 0;
  std::string source_name;
  std::string kind;     // "ai" or "usage"
  std::string read_by;  // for "ai": "parser" or "model"
  int uses = 0;         // for "usage": how often it was asked
};

// JSON keys "question", "choices" (left out when none), "source_id", "source_name", "kind",
// "read_by" (left out when empty) and "uses" (left out when zero).
void to_json(nlohmann::json& out, const SuggestedQuestion& question);
void from_json(const nlohmann::json& in, SuggestedQuestion& question);

// A stored JSON list; a value that does not decode gives none.
std::vector<SuggestedQuestion> DecodeSuggestions(const std::string& json);
std::vector<HomeCard> DecodeCards(const std::string& json);

struct AskedRules {
  int64_t viewer = 0;  // the person viewing the page
  bool desktop = false;
  std::map<int64_t, std::string> names;  // source id to name
  answer::Calendar calendar;             // for the relative periods of today
};

// At most 4 questions people ask, from recent uses (newest first): uses grouped by their
// reading, else by their normalised wording; a group needs more than 2 uses and, on the
// server, 3 different people unless the viewer is one of them; most used first, the more
// recent on equal counts; each shown in its most used wording (the shorter on equal counts).
std::vector<SuggestedQuestion> AskedQuestions(const std::vector<store::Use>& uses,
                                              const AskedRules& rules);

// At most 6 questions: the questions people ask and the model suggestions, each without what
// the person hid, what a card shows or what came before, interleaved one of each in turn.
std::vector<SuggestedQuestion> MixSuggested(const std::vector<SuggestedQuestion>& asked,
                                            const std::vector<SuggestedQuestion>& suggested,
                                            const std::vector<HomeCard>& cards,
                                            const std::set<std::string>& hidden);

}  // namespace ks::brief
