// File: brief/insights.h
//
// Insights: findings worth a person's attention, worked out from a brief's figures by fixed
// checks with no further query: the total moved, one group fell most or grew fastest, three
// groups make up most of the total, the figure rose or fell several months in a row, or one
// month was unusually high or low. Each carries ready choices and the question they answer,
// and a key that stays the same when the same finding is found again on a later refresh.
// Pure functions; safe on any thread.
//
// Example:
//   for (const Insight& insight : Insights(brief.figures)) Store(source_id, insight);
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/choices.h"
#include "brief/figures.h"

namespace ks::brief {

struct Insight {
  std::string kind;  // "change", "mover", "concentration", "trend" or "unusual"
  std::string key;   // identifies the finding within its source across refreshes
  std::string title;
  std::string body;
  std::string question;
  answer::Choices choices;
  std::string chart;       // "waterfall", "bars", "donut" or "line"
  nlohmann::json figures;  // the numbers behind the words
  double score = 0;        // higher matters more
  std::string period;      // the label of the period the finding speaks of
};

// JSON form: "kind", "key", "title", "body", "question", "choices", "chart", "figures",
// "score", "period".
void to_json(nlohmann::json& out, const Insight& insight);

// The findings of the figures, highest score first (on equal scores, in the order change,
// fell most, grew fastest, concentration, trend, unusual months). Empty when the figures have
// no base choices, period or total.
std::vector<Insight> Insights(const BriefFigures& figures);

// The group with both figures whose move (current minus previous) is largest in the direction
// asked (falling or rising); the first wins a tie. Nullopt when no group moved that way.
std::optional<GroupFigure> BiggestMove(bool fell, const BriefFigures& figures);

// "", "a", "a and b", "a, b and c".
std::string JoinAnd(const std::vector<std::string>& texts);

}  // namespace ks::brief
