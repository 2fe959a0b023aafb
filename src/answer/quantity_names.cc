#include "answer/quantity_names.h"

#include <algorithm>
#include <array>

#include "answer/everyday_column_names.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using std::string_view_literals::operator""sv;

struct UnitOf {
  std::string_view unit;
  std::string_view quantity;
};

// Units a header may be alone. Short forms that name other things as well ("g" for goals, "m"
// for millions, "min" for a minimum, "ct" for a count, "pounds" for money) are left out.
constexpr std::array kUnits = {
    UnitOf{"carat", "weight"},        UnitOf{"carats", "weight"},
    UnitOf{"kg", "weight"},           UnitOf{"kgs", "weight"},
    UnitOf{"kilograms", "weight"},    UnitOf{"kilogrammes", "weight"},
    UnitOf{"kilos", "weight"},        UnitOf{"lb", "weight"},
    UnitOf{"lbs", "weight"},          UnitOf{"grams", "weight"},
    UnitOf{"grammes", "weight"},      UnitOf{"tonnes", "weight"},
    UnitOf{"tons", "weight"},         UnitOf{"ounces", "weight"},
    UnitOf{"oz", "weight"},           UnitOf{"km", "distance"},
    UnitOf{"kms", "distance"},        UnitOf{"kilometres", "distance"},
    UnitOf{"kilometers", "distance"}, UnitOf{"miles", "distance"},
    UnitOf{"mi", "distance"},         UnitOf{"metres", "distance"},
    UnitOf{"meters", "distance"},     UnitOf{"litres", "volume"},
    UnitOf{"liters", "volume"},       UnitOf{"gallons", "volume"},
    UnitOf{"ml", "volume"},           UnitOf{"millilitres", "volume"},
    UnitOf{"milliliters", "volume"},  UnitOf{"seconds", "duration"},
    UnitOf{"secs", "duration"},       UnitOf{"minutes", "duration"},
    UnitOf{"mins", "duration"},       UnitOf{"hours", "duration"},
    UnitOf{"hrs", "duration"},
};

struct QuantityWords {
  std::string_view quantity;
  // The words that ask for the quantity, each given only where no column holds it. The verbs
  // ("weigh") are read beside a condition, which names the unit after the number.
  std::array<std::string_view, 3> words;
};

constexpr std::array kQuantityWords = {
    QuantityWords{"weight", {"weight", "how heavy", ""}},
    QuantityWords{"distance", {"distance", "length", "how far"}},
    QuantityWords{"volume", {"volume", "", ""}},
    QuantityWords{"duration", {"duration", "", ""}},
};

// Headers of a count of the units sold or ordered; "orders" where each row sums a day's or a
// product's orders.
constexpr std::array kUnitCounts = {"orders"sv,     "units"sv,           "quantity"sv,
                                    "qty"sv,        "units sold"sv,      "quantity sold"sv,
                                    "items sold"sv, "quantity ordered"sv};

// Words before a price that only say which price it is where the table has one.
constexpr std::array kPriceModifiers = {"menu"sv, "list"sv, "sticker"sv, "asking"sv};

// True when one column of the table alone is called a price.
bool OnlyPrice(const VTable& table) {
  return std::count_if(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return (" " + Words(column.name)).find(" price") != std::string::npos;
         }) == 1;
}

}  // namespace

std::string_view QuantityOfUnit(std::string_view words) {
  const auto unit = std::find_if(kUnits.begin(), kUnits.end(),
                                 [&](const UnitOf& known) { return known.unit == words; });
  return unit == kUnits.end() ? std::string_view() : unit->quantity;
}

const VColumn* OnlyColumnOfQuantity(const VTable& table,
                                    std::span<const std::string_view> quantities) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id") continue;
    const std::string_view quantity = QuantityOfUnit(Words(column.name));
    if (quantity.empty() ||
        std::find(quantities.begin(), quantities.end(), quantity) == quantities.end()) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

bool CountsUnits(std::string_view words) {
  return std::find(kUnitCounts.begin(), kUnitCounts.end(), words) != kUnitCounts.end();
}

const VColumn* UnitCountColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        !CountsUnits(Words(column.name))) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

void AddQuantityNames(const VTable& table, const VColumn& column, std::string_view words,
                      std::vector<std::string>& names) {
  // Cheap tests first: this runs for every figure on every question.
  if (words == "price" && OnlyPrice(table)) {
    for (std::string_view modifier : kPriceModifiers) {
      if (!AnyColumnHoldsWord(table, modifier)) names.push_back(StrCat(modifier, " price"));
    }
  }
  // "which pizza sold the most units": the units counted are the table's one count of them. An
  // order may hold several units, so a count of orders is not one.
  if (CountsUnits(words) && words != "units" && words != "units sold" && words != "orders" &&
      UnitCountColumn(table) == &column && !AnyColumnHoldsWord(table, "unit") &&
      !AnyColumnHoldsWord(table, "units")) {
    names.emplace_back("units");
  }
  const std::string_view quantity = QuantityOfUnit(words);
  if (quantity.empty() || OnlyColumnOfQuantity(table, std::span(&quantity, 1)) != &column) return;
  for (const QuantityWords& said : kQuantityWords) {
    if (said.quantity != quantity) continue;
    for (std::string_view word : said.words) {
      if (word.empty() || AnyColumnHoldsWord(table, word.substr(word.rfind(' ') + 1))) continue;
      names.emplace_back(word);
    }
  }
  // "the median carat weight", "the weight in carats": the unit said with its quantity.
  if (!AnyColumnHoldsWord(table, quantity)) {
    names.push_back(StrCat(words, " ", quantity));
    names.push_back(StrCat(quantity, " in ", words));
  }
}

}  // namespace ks::answer
