// File: answer/workplace_figure_names.h
//
// Everyday names of figures that business files head by what they hold rather than by what
// people call them: a time taken headed by its unit after what it times ("Resolution Hours",
// "delivery_days") is "the resolution time", "the delivery time"; a salary is also "the salary
// cost". Each name is given only where no other column is called by it.
//
// Example:
//   AddTimeTakenNames(tickets, resolution_hours, "resolution hours", names);
//   // names += {"resolution time", "resolution times"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Appends "<what> time" and "<what> times" for a number column named "<what> <unit of time>"
// ("resolution hours", "response mins", "lead days"), where no other column holds those words.
void AddTimeTakenNames(const VTable& table, const VColumn& column, std::string_view words,
                       std::vector<std::string>& names);

// Appends "<pay> cost" and "<pay> costs" ("salary cost", "wage costs") for the table's one
// column of pay (PayColumn), where no column holds the word "cost" or "costs": what the pay
// costs the business is the pay itself.
void AddPayCostNames(const VTable& table, const VColumn& column, std::string_view words,
                     std::vector<std::string>& names);

}  // namespace ks::answer
