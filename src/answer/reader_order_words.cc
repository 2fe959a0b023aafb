// Words of orders that their other words already read. Verbs of how an order came about: "orders
// paid with Visa" where Visa is read as the value of a column of how orders were paid, and
// "customers who placed orders" where the orders are the rows of the table; and "how much was
// paid" as the one money measure added up. An aggregation said before the noun of the rows
// ("the average order price") is the figure's.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a filter on a column of how things were paid keeps the value the text at `rest`
// begins with.
bool PaymentValueAt(const Road& road, const VTable& table, std::string_view rest) {
  static const RE2 kPaymentColumn(R"(\b(?:pay|paid|payment|payments|method|tender|card)\b)");
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.op != "=" || column == nullptr || column->kind != "text" ||
        !RE2::PartialMatch(Words(column->name), kPaymentColumn)) {
      continue;
    }
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string said = Lower(value.get<std::string>());
      if (!said.empty() && rest.starts_with(said) &&
          (rest.size() == said.size() ||
           !absl::ascii_isalnum(static_cast<unsigned char>(rest[said.size()])))) {
        return true;
      }
    }
  }
  return false;
}

// "paid with|by|using|via" before a value of how it was paid.
void TakePaidWithValue(Road& road, const VTable& table) {
  static const RE2 kPaid(R"(\b((?:paid|payed)(?:\s+for)?\s+(?:with|by|using|via|through))\s+)");
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kPaid, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const std::string_view after(rest.data(), rest.size());
    if (road.Free(start, start + verb.size()) && PaymentValueAt(road, table, after)) {
      road.Take(start, start + verb.size());
    }
  }
}

// "placed" right before a noun of the table's rows ("customers who placed orders"). Not where
// the question asks when: "on what date did she place her order" asks for the order's date,
// which the verb leads to.
void TakePlacedBeforeRowNoun(Road& road) {
  static const RE2 kWhen(R"(\b(?:when|date|dates|day|days|time|times)\b)");
  if (RE2::PartialMatch(road.lowered, kWhen)) return;
  static const RE2 kPlaced(
      R"(\b((?:placed|place|places|placing)(?:\s+(?:an?|the|her|his|their|its|my|any))?)\s+)");
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kPlaced, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t noun_at = road.OffsetOf(rest);
    bool before_noun = false;
    for (const auto& [noun_start, noun_end] : road.row_nouns) before_noun |= noun_start == noun_at;
    if (before_noun && road.Free(start, start + verb.size())) {
      road.Take(start, start + verb.size());
    }
  }
}

// The one figure of the table kept as money, where no other figure counts how many were bought
// (a price beside a quantity is no amount paid); null otherwise. A price is no measure of its own
// (prices do not add up), but where each row is one payment the price is what was paid.
const VColumn* OnlyMoneyPaid(const VTable& table) {
  static const RE2 kQuantity(
      R"(\b(?:qty|quantity|quantities|units?|items?|pieces?|count|volume)\b)");
  const VColumn* money = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.role == "id" || column.hidden) continue;
    if (RE2::PartialMatch(Words(column.name), kQuantity)) return nullptr;
    if (column.ColumnFormat().format != "money") continue;
    if (money != nullptr) return nullptr;
    money = &column;
  }
  return money;
}

// "how much was paid", "how much did Visa customers pay": the money paid, added up.
void ReadHowMuchPaid(Road& road, const VTable& table) {
  static const RE2 kHowMuch(R"(^\s*(how\s+much)\b)");
  static const RE2 kPaid(R"(\b(paid|pay|spent|spend)\b)");
  Choices& choices = road.out.choices;
  re2::StringPiece how, verb;
  if (!choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      road.out.wants_rank || road.out.wants_share || road.out.wants_change ||
      !RE2::PartialMatch(road.lowered, kHowMuch, &how) ||
      !RE2::PartialMatch(road.lowered, kPaid, &verb)) {
    return;
  }
  const size_t how_at = road.OffsetOf(how);
  const size_t verb_at = road.OffsetOf(verb);
  const VColumn* money = OnlyMoneyPaid(table);
  if (money == nullptr || !road.Free(how_at, how_at + how.size())) return;
  // The verb may be taken already with the value it was paid by ("paid with Visa").
  road.Take(how_at, how_at + how.size());
  road.Take(verb_at, verb_at + verb.size());
  // "in total" says the sum the reading makes anyway.
  static const RE2 kInTotal(R"(\b((?:in\s+)?total)\b)");
  re2::StringPiece total;
  if (RE2::PartialMatch(road.lowered, kInTotal, &total)) {
    road.TakeIfFree(total);
  }
  choices.measures.push_back(Measure{.column = money->name, .agg = "sum", .from = "default"});
  road.out.hints.push_back(StrCat("“", road.question.substr(verb_at, verb.size()),
                                  "” is the money paid, ", money->name));
}

// "the total value of all orders", "the average order value": the value of the rows, where each
// row is one order, is the one money column; added up unless an aggregation is said before.
void ReadValueOfRows(Road& road, const VTable& table) {
  static const RE2 kValueOf(R"(\b(value|worth)\s+of\s+(?:all\s+)?(?:the\s+|our\s+)?)");
  static const RE2 kRowsValue(R"(\s+(value|worth)\b)");
  Choices& choices = road.out.choices;
  if (!choices.measures.empty() || road.row_nouns.empty() || road.out.wants_list) return;
  // Each "value of" said, by where the words after it begin.
  std::vector<std::pair<size_t, re2::StringPiece>> value_of;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kValueOf, &word))
    value_of.emplace_back(road.OffsetOf(rest), word);
  size_t start = 0, end = 0;
  for (const auto& [noun_start, noun_end] : road.row_nouns) {
    const auto said = std::find_if(value_of.begin(), value_of.end(),
                                   [&](const auto& entry) { return entry.first == noun_start; });
    if (end == 0 && said != value_of.end()) {
      start = road.OffsetOf(said->second);
      end = start + said->second.size();
    }
    const std::string_view after = std::string_view(road.lowered).substr(noun_end);
    re2::StringPiece after_noun(after.data(), after.size());
    if (end == 0 && RE2::Consume(&after_noun, kRowsValue, &word)) {
      start = noun_start;
      end = road.OffsetOf(word) + word.size();
    }
  }
  const VColumn* money = OnlyMoneyPaid(table);
  if (end == 0 || money == nullptr || AsksForCount(road) || !road.Free(start, end)) return;
  std::string agg = TakeAggregationBefore(road, start);
  if (agg.empty()) {
    TakeTotalBefore(road, start);
    agg = "sum";
  }
  road.Take(start, end);
  choices.measures.push_back(Measure{.column = money->name, .agg = agg, .from = "default"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is ",
                                  money->name, ", the one money column"));
}

// "average order price", "median order value": an aggregation said before the noun of the
// table's rows that stands right before the one figure read applies to that figure.
void ReadAggregationOverRowNoun(Road& road) {
  std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || road.measure_at.size() != 1 ||
      road.measure_at.front().first != measures.front().column) {
    return;
  }
  const size_t figure_at = road.measure_at.front().second;
  for (const auto& [noun_start, noun_end] : road.row_nouns) {
    if (noun_end >= figure_at || road.lowered.find_first_not_of(' ', noun_end) != figure_at) {
      continue;
    }
    const std::string agg = TakeAggregationBefore(road, noun_start);
    if (agg.empty()) return;
    measures.front().agg = agg;
    return;
  }
}

}  // namespace

void ReadOrderVerbs(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakePaidWithValue(road, *table);
  TakePlacedBeforeRowNoun(road);
  ReadHowMuchPaid(road, *table);
  ReadValueOfRows(road, *table);
  ReadAggregationOverRowNoun(road);
}

}  // namespace ks::answer::internal
