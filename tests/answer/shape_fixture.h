// File: answer/shape_fixture.h
//
// A small sales vocabulary, calendar and query reader shared by the shaping tests and the
// shaping benchmark.
#pragma once

#include <nlohmann/json.hpp>

#include "answer/calendar.h"
#include "answer/sql_writer.h"
#include "answer/vocab.h"

namespace ks::answer::testing {

// Today is 15 Jun 2025; financial years start in April; the India region.
Calendar ShapeCalendar();

// One table "sales" labelled Sales: region (the main grouping, four samples), product (five
// samples), customer_id, status, order_date (date), amount and quantity (numbers), discount_pct
// (number). Published measure 7 "Gross margin" carries an industry pack's definition; 8 "Net
// sales" a free description.
Vocab SalesVocab();

// A query description {"shape", "keys": [{"alias", "column", "grain"}], "measures", "columns",
// "rest": true} as the SQL writer would fill it (no SQL).
Query ReadQuery(const nlohmann::json& spec);

}  // namespace ks::answer::testing
