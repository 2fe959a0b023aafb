// File: answer/shape.h
//
// Answer shaping: ShapeWithRest turns the rows of one generated query into what a person
// reads: a status, a headline, a supporting sentence, chips, a chart, a table, how the answer
// was worked out, follow-up questions, one unit per figure and the headline figure. It picks
// the shaper that fits the query (single figures, rankings, trends, comparisons of two
// periods, shares, lists, histograms) and then adds what every answer gets.
//
// Shaping is pure: it keeps no state, reads no storage and calls no database or model; any
// number of calls may run at once. It never fails: rows too short for the query are left out,
// cells that are not numbers become absent figures, and a missing rest query only means that
// no Others row is shown.
//
// Example:
//   Query query = Generate(choices, vocab, calendar);
//   Shaped shaped = ShapeWithRest(choices, query, ran.rows, rest.rows, vocab, calendar);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/shaped.h"
#include "answer/sql_writer.h"
#include "answer/units.h"
#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// Shapes the raw rows of `query` (in its column order). `rest_rows` is the result of the
// query's Rest (each measure's total over every group), empty when it was not run. A measure
// that repeats an earlier one under another name (a synonym) is shown once.
Shaped ShapeWithRest(const Choices& choices, const Query& query,
                     const std::vector<plugin::Row>& rows,
                     const std::vector<plugin::Row>& rest_rows, const Vocab& vocab,
                     const Calendar& calendar);

// The raw rows gathered into keyed rows of figures, groups in the order first seen. Tagged
// shapes ("compare", "share") pair the periods or the part and the whole by their keys.
std::vector<PivotRow> Pivot(const Query& query, const std::vector<plugin::Row>& rows,
                            const Calendar& calendar);

// The phrase that follows a figure's name: "", " in FY 2024-25", " from 5 Mar 2025", and " in July"
// for a month of every year.
std::string InPeriod(const Choices& choices);

// A figure in its unit's short form with an explicit sign: "+₹1.2 L", "−340" (U+2212).
std::string Signed(const Unit& unit, double value, const RegionFacts& region);

// A number rounded half away from zero to `decimals` places (2.5 -> 3, -2.5 -> -3).
double Round(int decimals, double value);

// A result cell made fit for a card: a time at midnight becomes its "YYYY-MM-DD" date, any
// other time its RFC 3339 text with whole seconds; everything else is returned unchanged. In
// a JSON row a time arrives as RFC 3339 text and is read back as a time.
nlohmann::json CellValue(const nlohmann::json& cell);
Cell CellValue(const Cell& cell);

// A result cell written for a sentence: "(blank)" when missing, a whole float within int64 as
// an integer, other floats in their shortest form (exponent from 1e21 and below 1e-4).
std::string CellText(const nlohmann::json& cell);
std::string CellText(const Cell& cell);

}  // namespace ks::answer
