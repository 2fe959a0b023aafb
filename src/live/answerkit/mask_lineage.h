// File: live/answerkit/mask_lineage.h
//
// Which output aliases of a query are worked out from nothing personal, followed through the
// select lists of its WITH queries and subqueries: "SUM(salary) AS total" or "COUNT(email) AS n"
// is no person's value, "email AS e" and "MAX(email) AS m" are. Internal to the masking of
// personal columns.
#pragma once

#include <set>
#include <string>

#include "live/answerkit/mask_text.h"

namespace ks::live::answerkit {

// What the lineage of an alias may rest on.
struct LineageNames {
  const std::set<std::string>* harmless = nullptr;  // catalogue columns that are not personal
  const std::set<std::string>* personal = nullptr;  // personal column names
  const std::set<std::string>* renamed = nullptr;   // names given other than by "expr AS name"
};

// The aliases (lower case) every one of whose definitions in the query is an expression over
// harmless columns, other such aliases, literals, and personal columns only inside a count,
// sum, average or spread that is not windowed. An alias that is also a table's name, a type, a
// positional rename or a name given any other way is never among them.
std::set<std::string> SafeAliases(const mask_text::Reader& r, const LineageNames& names);

}  // namespace ks::live::answerkit
