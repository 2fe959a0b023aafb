// File: answer/engine/one_row.h
//
// The check of a question that says one row alone meets its condition ("who was the only player
// to come from Dublin?"): the question reader lists the rows the condition picks, and the answer
// stands only when the list holds exactly one; and the check of one column asked of rows a value
// picks, whose list of different values must hold exactly one. Pure functions; safe on any
// thread.
//
// Example:
//   if (parsed.asserts_one_row) {
//     const std::string why = OneRowClaimFails(ran.rows);
//     if (!why.empty()) decline(why);   // "More than one row meets it: 3 do (A, B, C)..."
//   }
#pragma once

#include <string>
#include <vector>

#include "plugin/records.h"

namespace ks::answer {

// Why the rows of a list do not bear out the claim that one row alone meets the condition, in
// words for the person who asked; "" when there is exactly one row.
std::string OneRowClaimFails(const std::vector<plugin::Row>& rows);

// Why the rows of a list do not bear out the count of rows the question says meet the
// condition ("which two teams ..."), in words for the person who asked; "" when the list holds
// exactly `claimed` rows.
std::string RowCountClaimFails(const std::vector<plugin::Row>& rows, int claimed);

// Why the different values of one column, listed over the rows a question picks, do not give
// the one value it asks for ("the scientific name of the American Bullfrog"), in words for the
// person who asked; "" when the list holds exactly one value and it is not empty.
std::string OneValueFails(const std::vector<plugin::Row>& rows);

}  // namespace ks::answer
