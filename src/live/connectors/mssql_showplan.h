// File: live/connectors/mssql_showplan.h
//
// Reads one XML plan document that SQL Server gives for a statement in plan mode: the kinds of
// the batch's top-level statements, their summed estimated cost, the rows its table operators
// read and the tables read in full. Reading is streamed and bounded (document size and element
// depth); a document type with entity declarations is refused, so a document cannot expand.
//
// Example:
//   Showplan plan = ParseShowplan(xml);   // throws ks::Internal "unreadable plan: ..."
//   if (plan.statements == std::vector<std::string>{"SELECT"}) ...
//
// A pure function; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "live/connectors/types.h"

namespace ks::live::connectors {

// The largest plan document read, and the deepest nesting of elements.
inline constexpr size_t kMaxShowplanBytes = 64 << 20;
inline constexpr int kMaxShowplanDepth = 1000;

struct Showplan {
  PlanEstimate estimate;
  std::vector<std::string> statements;  // upper case, in document order
};

// The plan in `xml`; an empty text gives an empty plan. Throws ks::Internal
// "unreadable plan: <reason>" for a document that is not well-formed or passes a bound.
Showplan ParseShowplan(std::string_view xml);

}  // namespace ks::live::connectors
