#include "answer/trade_names.h"

#include <re2/re2.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// True when the column's name holds one of `parts`, letters in any case.
// Compared in place: this runs for every column on every question.
bool NameHolds(const VColumn& column, std::initializer_list<std::string_view> parts) {
  const std::string_view name = column.name;
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
    if (part.size() > name.size()) return false;
    const auto lower = [](char c) { return absl::ascii_tolower(static_cast<unsigned char>(c)); };
    for (size_t at = 0; at + part.size() <= name.size(); ++at) {
      size_t same = 0;
      while (same < part.size() && lower(name[at + same]) == lower(part[same])) ++same;
      if (same == part.size()) return true;
    }
    return false;
  });
}

bool Figure(const VColumn& column) {
  return column.kind == "number" && !column.hidden && column.role != "id";
}

// A price said with one word before it: "unit price", "list price", "sale price"; not a figure
// of many prices ("average price"), which "the price" does not name.
bool PriceName(const std::string& words) {
  static const RE2 kPrice(R"(^[a-z]+ price$)");
  static const RE2 kOfMany(R"(^(?:average|avg|mean|median|total|sum|max|min|maximum|minimum) )");
  return RE2::FullMatch(words, kPrice) && !RE2::PartialMatch(words, kOfMany);
}

// The units on hand: "units in stock" (also run together as "units instock"), "stock",
// "quantity on hand", "qty in stock", "stock level".
bool StockName(const std::string& words) {
  static const RE2 kStock(
      R"(^(?:(?:units?|qty|quantity|items?)\s+(?:in\s*stock|on\s+hand)|(?:units?\s+)?instock|in\s+stock|stock(?:\s+(?:level|quantity|qty|on\s+hand))?|on\s+hand)$)");
  return RE2::FullMatch(words, kStock);
}

// The one figure of `table` whose name, as words, `named` holds true of.
template <class Test>
const VColumn* OnlyFigure(const VTable& table, Test named) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Figure(column) || !named(Words(column.name))) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when a column other than `column` is named with the word `word` ("cost", "price").
bool OtherColumnSays(const VTable& table, const VColumn& column, std::string_view word) {
  const std::string padded = StrCat(" ", word, " ");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && !other.hidden &&
           StrCat(" ", Words(other.name), " ").find(padded) != std::string::npos;
  });
}

// A cost said as the price people pay: "cost", "unit cost".
bool CostName(const std::string& words) { return words == "cost" || words == "unit cost"; }

// True when a figure of `table` other than `column` is shown as money.
bool OtherMoney(const VTable& table, const VColumn& column) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && Figure(other) && other.ColumnFormat().format == "money";
  });
}

// "released at" -> "release date", "ordered on" -> "order date", "shipped at" -> "ship date":
// the event's noun as people say it before "date"; empty for a name of no such form.
std::vector<std::string> EventDateNames(const std::string& words) {
  static const RE2 kEvent(R"(^([a-z]{3,})ed\s+(?:at|on)$)");
  std::string stem;
  if (!RE2::FullMatch(words, kEvent, &stem)) return {};
  std::vector<std::string> names = {StrCat(stem, "e date"), StrCat(stem, " date")};
  // A doubled last letter was doubled for the ending: "shipped" is of "ship".
  if (stem.size() > 3 && stem[stem.size() - 1] == stem[stem.size() - 2]) {
    names.push_back(StrCat(stem.substr(0, stem.size() - 1), " date"));
  }
  return names;
}

}  // namespace

std::vector<std::string> DateEventNames(const VTable& table, const VColumn& column) {
  if (column.kind != "date" || column.hidden ||
      !NameHolds(column, {"ed_", "ed ", "edAt", "edOn"})) {
    return {};
  }
  std::vector<std::string> names = EventDateNames(Words(column.name));
  std::erase_if(names, [&](const std::string& name) {
    return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
      return &other != &column && !other.hidden && Words(other.name) == name;
    });
  });
  return names;
}

std::vector<std::string_view> TradeNames(const VTable& table, const VColumn& column) {
  std::vector<std::string_view> names;
  // Cheap test first: this runs for every figure on every question.
  if (!Figure(column) || !NameHolds(column, {"price", "stock", "hand", "cost"})) return names;
  const std::string words = Words(column.name);
  // Where the cost is the table's only money, "the price of" an item asks for it.
  if (CostName(words) && OnlyFigure(table, CostName) == &column &&
      !OtherColumnSays(table, column, "price") && !OtherMoney(table, column)) {
    names.push_back("price");
  }
  if (PriceName(words) && OnlyFigure(table, PriceName) == &column &&
      !OtherColumnSays(table, column, "price")) {
    names.push_back("price");
  }
  if (StockName(words) && StockColumn(table) == &column) {
    names.insert(names.end(), {"units in stock", "in stock", "stock"});
  }
  return names;
}

const VColumn* StockColumn(const VTable& table) { return OnlyFigure(table, StockName); }

}  // namespace ks::answer
