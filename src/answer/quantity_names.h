// File: answer/quantity_names.h
//
// Figures headed by the unit they are written in alone ("carat", "km", "minutes"): people ask
// for the quantity the unit measures ("the median carat weight", "diamonds that weigh at least
// 1 carat", "the total distance") and rank by it ("the heaviest diamond"). Each quantity names
// the table's one figure so headed, and only where no column is called by the quantity.
//
// Example:
//   QuantityOfUnit("carats");  // "weight"
//   AddQuantityNames(diamonds, carat, "carat", names);  // names += {"weight", "weigh", ...}
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// The quantity ("weight", "distance", "volume" or "duration") measured by the unit `words` (a
// column name as lower-case words) stands for alone; empty when `words` are no such unit.
std::string_view QuantityOfUnit(std::string_view words);

// The one visible number column of `table` headed by a unit of one of `quantities`; null when
// none or several.
const VColumn* OnlyColumnOfQuantity(const VTable& table,
                                    std::span<const std::string_view> quantities);

// True when a column called `words` counts the units sold or ordered ("quantity", "units",
// "orders").
bool CountsUnits(std::string_view words);

// The one visible number column of `table` that counts the units sold or ordered ("quantity",
// "units", "orders"); null when none or several.
const VColumn* UnitCountColumn(const VTable& table);

// Appends the names of the quantity `column` (its name as words is `words`) measures, when it is
// the table's one figure headed by a unit of that quantity; "units" for the one count of units,
// and "menu price" or "list price" for the one price.
void AddQuantityNames(const VTable& table, const VColumn& column, std::string_view words,
                      std::vector<std::string>& names);

}  // namespace ks::answer
