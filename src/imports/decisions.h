// File: imports/decisions.h
//
// How a person's choices on an item's issues are recorded: a plain decision on one issue, the
// undo of the standing decision (which leaves the no-change action with the old decision
// kept one level deep under `undone`), the redo that puts it back, and taking every recommended
// choice of the issues that still wait. `CheckParams` checks what an option asks to be typed
// (a rate, the names of new columns) before it is stored.
//
// Pure functions on an item's decisions; the Manager runs them under the session's mutex.
//
// Example:
//   ApplyDecision(*analysis, item, {.issue = "Amount.mixed_currency", .action = "convert",
//                                   .params = {{"rate", "83.20"}}});
#pragma once

#include <map>
#include <string>

#include "imports/analysis.h"
#include "imports/manager.h"
#include "imports/session.h"

namespace ks::imports {

// The parameters to store for `option`: each declared one, typed (trimmed) or its default;
// none when it declares none. Refuses with KS3-5002 and the field at fault an unusable rate or
// new column name.
std::map<std::string, std::string> CheckParams(const Option& option,
                                               const std::map<std::string, std::string>& typed);

// Changes the item's decisions as the request asks; `all_recommended` wins over `undo`, and
// `undo` over `redo`. Refusals (KS3-5002, nothing changed): an unknown issue, an issue without
// options, an action that is not one of its options, unusable parameters.
void ApplyDecision(const Analysis& analysis, Item& item, const DecideRequest& request);

}  // namespace ks::imports
