/*
 * Builds the fixed inputs that the shaping tests share, so that expected sentences and figures can
 * be written out in full. The calendar pins today, the vocabulary is put together in memory with
 * no database behind it, and the query is filled from JSON with its rows left to the caller. Each
 * function returns a fresh value, so a test may change what it gets without touching another test.
 */
#include "answer/shape_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ks::answer::testing {

// A pinned today keeps relative periods the same on every run. With years starting in April, 15
// Jun 2025 falls in the financial year that runs from 1 Apr 2025.
Calendar ShapeCalendar() { return Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)}; }

Vocab SalesVocab() {
  VTable sales;
  sales.ref = sales.name = "sales";
  sales.label = "Sales";
  auto text = [](std::string name, std::string chat, std::vector<std::string> samples) {
    return VColumn{.name = std::move(name),
                   .kind = "text",
                   .chat = std::move(chat),
                   .samples = std::move(samples)};
  };
  // Built as a variable of its own because the role and the main flag are set after the helper
  // returns; the other text columns go in as they come.
  VColumn region = text("region", "region", {"North", "East", "West", "South"});
  region.role = "grouping";
  region.is_main = true;
  sales.AddColumn(region);
  sales.AddColumn(text("product", "product", {"Laptops", "Phones", "Tablets", "Desks", "Chairs"}));
  sales.AddColumn(text("customer_id", "customer id", {"C1", "C2"}));
  sales.AddColumn(text("status", "status", {"Open", "Held", "Closed"}));
  sales.AddColumn(VColumn{.name = "order_date", .kind = "date", .chat = "order date"});
  sales.AddColumn(VColumn{.name = "amount", .kind = "number", .chat = "amount"});
  sales.AddColumn(VColumn{.name = "quantity", .kind = "number", .chat = "quantity"});
  sales.AddColumn(VColumn{.name = "discount_pct", .kind = "number", .chat = "discount pct"});
  sales.AddColumn(VColumn{.name = "store_no", .kind = "number", .chat = "store"});

  Vocab vocab;
  vocab.source_name = "Shop";
  vocab.AddTable(std::move(sales));
  // The wording matters: the tests expect measure 7, whose description says which pack defines it,
  // to count as a pack measure, and measure 8, with its plain description, not to.
  vocab.measures.push_back(StoreMeasure{
      .id = 7,
      .name = "Gross margin",
      .description = "Gross margin as the Retail pack defines it: sales less cost of goods.",
      .status = "published"});
  vocab.measures.push_back(StoreMeasure{
      .id = 8, .name = "Net sales", .description = "Sales after returns.", .status = "published"});
  return vocab;
}

// A field left out falls back to its default, so a case spells out just what it needs. A field of
// the wrong JSON type makes the library throw, which fails the test that reads it.
Query ReadQuery(const nlohmann::json& spec) {
  Query query;
  query.shape = spec.value("shape", "plain");
  for (const nlohmann::json& key : spec.value("keys", nlohmann::json::array())) {
    query.keys.push_back(Key{.alias = key.value("alias", ""),
                             .column = key.value("column", ""),
                             .grain = key.value("grain", "")});
  }
  query.measures = spec.value("measures", std::vector<std::string>{});
  query.columns = spec.value("columns", std::vector<std::string>{});
  // An empty query is enough here: its presence marks that there is a rest query, and the rest
  // rows are handed to the shaping call separately.
  if (spec.value("rest", false)) query.rest = std::make_shared<Query>();
  return query;
}

}  // namespace ks::answer::testing
