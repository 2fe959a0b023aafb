// File: answer/trade_names.h
//
// The everyday names of a shop's two common figures, which files write in many ways: the price
// ("UnitPrice", "list_price") is asked as "the price", the stock on hand ("UnitsInStock",
// "qty_on_hand") as "units in stock" or "stock". Only the table's one figure of each kind takes
// them, and "price" only where no other column's name says it. A date kept as the moment of an
// event ("released_at", "ordered_on") is asked as the date of that event ("release date", "order
// date").
//
// Example:
//   for (std::string_view name : TradeNames(table, column)) ...  // "price" of UnitPrice
//   StockColumn(table);  // the UnitsInStock column, or null
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Every name TradeNames gives holds one of these words, and every name DateEventNames gives
// holds the other: a question without them is read without working those names out.
inline constexpr std::array<std::string_view, 2> kTradeNameWords = {"price", "stock"};
inline constexpr std::string_view kDateEventNameWord = "date";

// The other names `column` of `table` answers to; empty for most columns.
std::vector<std::string_view> TradeNames(const VTable& table, const VColumn& column);

// The names of the event a date column keeps the moment of ("release date" of released_at); empty
// for most columns, and for a name another column has.
std::vector<std::string> DateEventNames(const VTable& table, const VColumn& column);

// The table's one visible number column of the units in stock; null when none or several.
const VColumn* StockColumn(const VTable& table);

}  // namespace ks::answer
