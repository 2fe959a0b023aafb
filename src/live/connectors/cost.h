// File: live/connectors/cost.h
//
// The plan cost check: before a statement runs, its plan estimate is held against the source's
// limits, and a plan that would read a whole large table, or more rows than allowed, is refused
// with a sentence telling the user how to narrow the question.
//
// Example:
//   CheckPlan(cfg.limits, connector.Explain(ctx, sql));   // throws CostRefusal
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "live/connectors/types.h"

namespace ks::live::connectors {

// Throws CostRefusal when `estimate` reads in full a table larger than the full-scan limit
// (the first such scan is named) or reads more rows than max_estimated_rows; the full-scan rule
// is tested first. Zero limits take their defaults. No estimate passes.
void CheckPlan(const Limits& limits, const std::optional<PlanEstimate>& estimate);

// A row count in words: "9999", "12 thousand", "1.5 million", "2.0 billion".
std::string HumanCount(int64_t n);

}  // namespace ks::live::connectors
