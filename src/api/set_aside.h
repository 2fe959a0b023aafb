// File: api/set_aside.h
//
// The parts of the set-aside rows download that stand on their own: the download's file
// name and the CSV record writer. A set-aside table holds the rows a load left out of a
// files source, with their reasons; the download writes each table under its own header.
//
// Pure functions and a writer owned by one request; safe on any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ks::api {

// A download file name made from a source name: ASCII letters, digits, "-" and "_" stay, a
// blank becomes "-", everything else (full stops and non-ASCII letters included) is dropped;
// "source" when nothing is left.
//
// Example:
//   SafeFileName("Sales 2024 (Q1).xlsx")  // "Sales-2024-Q1xlsx"
std::string SafeFileName(std::string_view name);

// Appends one CSV record to `out`: cells separated by ",", ended by a line feed alone. A cell
// holding a comma, a double quote, a carriage return or a line feed, or beginning with white
// space, is enclosed in double quotes with inner double quotes doubled; an empty cell never
// is. The cells are written as given: guarding them against spreadsheet formulas is the
// caller's choice per cell.
void AppendCsvRecord(std::string& out, std::span<const std::string> cells);

}  // namespace ks::api
