// File: brief/cards.h
//
// The cards of a source brief: the total with its change, the group that fell most ("Needs
// attention"), the group that grew fastest and the largest group, each with a ready question
// to dig in and, where something moved, one asking why. Worked out from the brief's figures
// alone; pure and safe on any thread.
//
// Example:
//   std::vector<BriefCard> cards = BriefCards(figures);   // total first, at most four
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/choices.h"
#include "brief/figures.h"

namespace ks::brief {

struct BriefCard {
  std::string kind;  // "total", "attention", "growing" or "top"
  std::string title;
  std::string value_text;
  std::string delta_text;  // the change, or the share of the total on the top card
  int delta_sign = 0;      // -1, 0 or 1
  std::string period_text;
  answer::Choices dig_in;
  std::string dig_in_question;
  std::optional<answer::Choices> why;  // only where something moved
  std::string why_question;
  nlohmann::json detail = nlohmann::json::object();  // figures for the card's display
};

// JSON form: "kind", "title", "value_text", "delta_text", "delta_sign", "period_text",
// "dig_in", "dig_in_question", "why" and "why_question" (each left out when absent), "detail".
void to_json(nlohmann::json& out, const BriefCard& card);

// The cards in the order total, attention, growing, top; none when the figures have no base
// choices, period or total.
std::vector<BriefCard> BriefCards(const BriefFigures& figures);

// Whether the measure may be added up across groups (and so has a top group): a plain sum or
// count, not a published measure and not a ratio.
bool IsAdditive(const answer::Measure& measure);

}  // namespace ks::brief
