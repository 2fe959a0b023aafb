// File: answer/figure_names.h
//
// Names and definitions of figures, and the small text forms answers share. A figure of the
// choices that is not a published measure gets a display name ("Average amount per customer")
// and a definition for the user ("Average amount = the average amount in sales") from its
// aggregation, its columns and its table.
//
// Plain functions over read-only inputs; safe from any thread.
//
// Example:
//   DefaultMeasureName(Measure{.column = "*", .agg = "count"}, orders);  // "Number of orders"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// The word of a known aggregation ("sum" -> "total"); nullopt for an unknown one.
std::optional<std::string_view> AggregationLabel(std::string_view agg);

// The display name of a figure over its table.
std::string DefaultMeasureName(const Measure& measure, const VTable& table);
// The things a count's name counts ("Number of days" -> "days"), to say after its figure ("641
// days"); `one` says them for a figure of 1 ("1 day"). nullopt for any other name.
std::optional<std::string> CountedThings(std::string_view name, bool one = false);
// "<name> = <how it is worked out> in <table label>".
std::string MeasureDefinition(const Measure& measure, const VTable& table);
// The text without one trailing " id", " code", " no", " number" or " key" (matched exactly).
std::string TrimIdWord(std::string_view text);

// The column's chat name when the table (may be null) has it, else the name as words.
std::string ChatOf(const VTable* table, std::string_view column);
// The English plural of a word or phrase ("city" -> "cities", "status" stays).
std::string Plural(std::string_view word);
// True for a word of four letters or more ending in the "s" of a regular plural ("orders"), not
// in that of "class", "status" or "basis".
bool EndsInRegularPlural(std::string_view word);
// The first letter in lower case, unless the second character is a capital ("GST" stays).
std::string LowerFirst(std::string_view text);
// The first letter (a whole UTF-8 character) in upper case.
std::string UpperFirst(std::string_view text);

}  // namespace ks::answer
