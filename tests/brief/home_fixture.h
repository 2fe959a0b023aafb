// Small vocabularies for the home-card tests.
#pragma once

#include <absl/time/civil_time.h>

#include <string>
#include <utility>
#include <vector>

#include "answer/calendar.h"
#include "answer/vocab.h"

namespace ks::brief {

// The distinct count is taken from the samples, so the list passed in also sets how many values
// the column seems to have, and an empty list means 0.
inline answer::VColumn TextColumn(std::string name, std::string semantic,
                                  std::vector<std::string> samples, std::string role = "") {
  // Members are initialised in the order written, so the name is copied before it is moved into
  // `chat`.
  answer::VColumn column{.name = name, .kind = "text", .chat = std::move(name)};
  column.role = std::move(role);
  column.samples = std::move(samples);
  column.distinct = static_cast<int64_t>(column.samples.size());
  column.semantic = std::move(semantic);
  return column;
}

// The meaning comes before the role, and both are plain strings: swapping them compiles but
// changes which tests see a measure.
inline answer::VColumn NumberColumn(std::string name, std::string semantic, std::string role = "") {
  answer::VColumn column{.name = name, .kind = "number", .chat = std::move(name)};
  column.role = std::move(role);
  column.semantic = std::move(semantic);
  return column;
}

inline answer::VColumn DateColumn(std::string name, std::string semantic = "",
                                  std::string role = "") {
  answer::VColumn column{.name = name, .kind = "date", .chat = std::move(name)};
  column.role = std::move(role);
  column.semantic = std::move(semantic);
  return column;
}

// One name serves as ref, name and label, so tests can look a table up by the text they gave it.
// The row count matters where tables are ranked by size.
inline answer::VTable HomeTable(std::string name, std::vector<answer::VColumn> columns,
                                int64_t rows = 100) {
  answer::VTable table;
  table.ref = name;
  table.name = name;
  table.label = std::move(name);
  table.rows = rows;
  table.kind = "table";
  for (answer::VColumn& column : columns) table.AddColumn(std::move(column));
  return table;
}

// Tables keep the order in which they are passed. Source id and engine are fixed, since these
// tests work on one source.
inline answer::Vocab HomeVocab(std::vector<answer::VTable> tables, std::string source = "Shop") {
  answer::Vocab vocab;
  vocab.source_id = 3;
  vocab.source_name = std::move(source);
  vocab.kind = "files";
  vocab.dialect.engine = "duckdb";
  for (answer::VTable& table : tables) vocab.AddTable(std::move(table));
  return vocab;
}

// Today 10 November 2025, the financial year from April.
inline answer::Calendar NovemberCalendar() {
  // With quarters counted from April, this day falls in October to December, which makes July to
  // September 2025 the last full quarter.
  return answer::Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 11, 10)};
}

// Counts from 1, so 3 and "P" give P1, P2, P3. Zero or less gives an empty list.
inline std::vector<std::string> Numbered(int n, std::string prefix) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// A shop's sales: money, a quantity, order numbers, a status, a channel of two values, regions,
// products, a sales person and customers identified by their e-mail address only.
inline answer::VTable SalesTable() {
  // The main marks on amount and region set them apart from qty and from the other text columns
  // that could serve as groupings.
  answer::VColumn amount = NumberColumn("amount", "money", "measure");
  amount.is_main = true;
  answer::VColumn region =
      TextColumn("region", "geography", {"North", "South", "East", "West"}, "grouping");
  region.is_main = true;
  return HomeTable("sales",
                   {TextColumn("order_id", "order", {}, "id"), DateColumn("sold_on", "", "date"),
                    region, TextColumn("channel", "channel", {"Online", "Store"}),
                    TextColumn("product", "product", Numbered(8, "P")),
                    TextColumn("status", "status", {"Delivered", "Cancelled", "Pending"}),
                    TextColumn("salesperson", "person", Numbered(5, "S")),
                    TextColumn("customer_email", "customer", Numbered(20, "c@example.com")), amount,
                    NumberColumn("qty", "quantity")},
                   200);
}

}  // namespace ks::brief
