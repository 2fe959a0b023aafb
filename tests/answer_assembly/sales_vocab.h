// Small hand-made vocabularies for the assembly tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer::testing {

// Leaves the distinct estimate at -1 unless one is given; no column in SalesInputs gives one.
inline plugin::Column Col(std::string name, std::string kind, int64_t distinct = -1) {
  return {.name = std::move(name), .kind = std::move(kind), .distinct_estimate = distinct};
}

// A dated sales table with a region grouping, and a second table of targets.
inline VocabInputs SalesInputs() {
  VocabInputs in;
  in.source_id = 7;
  in.source_name = "Shop";
  in.kind = "file";
  // Positions matter: tests remove the last table and the second sales column by place, so
  // reordering either list changes what those tests check.
  in.snapshot.catalog.tables = {
      {.name = "sales",
       .row_estimate = 1000,
       .columns = {Col("invoice_no", "text"), Col("order_date", "date"), Col("region", "text"),
                   Col("customer_email", "text"), Col("amount", "number"),
                   Col("unit_price", "number"), Col("qty", "number")}},
      {.name = "targets",
       .row_estimate = 12,
       .columns = {Col("month", "date"), Col("target_amount", "number")}},
  };
  in.dictionary = {{.table_ref = "sales", .column = "customer_email", .personal = true}};
  // Samples are keyed by table and column joined with a dot.
  in.samples = {{"sales.region", {"North", "South", "East"}}};
  in.dialect = {.engine = "duckdb"};
  return in;
}

// Builds a new vocabulary on each call. A test that needs different tables or rules changes
// SalesInputs first and calls BuildVocab itself.
inline Vocab SalesVocab() { return BuildVocab(SalesInputs()); }

}  // namespace ks::answer::testing
