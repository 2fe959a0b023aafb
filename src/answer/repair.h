// File: answer/repair.h
//
// Repair notes: when a live database (or the read-only guard in front of it) rejects SQL the
// language model wrote, these turn the error into a short explanation for the model's second
// try: the message the model may see, cut to a fixed length, then one line of advice per kind
// of trouble recognised (a number that overflowed, values that would not convert, dates that
// did not match a format, names the database did not know).
//
// Nothing from the data reaches the model: quoted parts of the raw error (where databases put
// offending values) are blanked before it is read, and the notes quote only SQL type names,
// format strings the rejected query already holds, and names the model's prompt already showed.
//
// Pure functions over their arguments: safe from any thread.
//
// Example:
//   RepairNames names = PromptNames(&catalog, system_prompt);   // once per question
//   std::string text = RepairNotes(shown_message, raw_error, sql, names);
//   Send("That query was rejected: " + text);
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/records.h"

namespace ks::answer {

// Lower-case table and column names the model's prompt shows.
using RepairNames = std::set<std::string, std::less<>>;

// The names of `catalog` (may be null) that occur in `prompt`, lower case. A table's columns
// are looked at only when the table's name occurs.
RepairNames PromptNames(const plugin::Catalog* catalog, std::string_view prompt);

// `shown` cut to 400 bytes (at a character boundary), then a line per note, if any.
std::string RepairNotes(std::string_view shown, std::string_view raw_error, std::string_view sql,
                        const RepairNames& names);

// The SQL type names among the words of `blanked_line`, upper case, each once, in order.
std::vector<std::string> RepairTypeNames(std::string_view blanked_line);
// The quoted texts of `raw_error` that hold a date-format directive and occur in `sql` as
// written, each in single quotes; repeats kept.
std::vector<std::string> RepairFormats(std::string_view raw_error, std::string_view sql);
// The quoted names of `raw_error` that the prompt showed and `sql` lacks (ignoring case), in
// double quotes, each once; of "table.column" only the column when both are known names.
std::vector<std::string> RepairNamesOf(std::string_view raw_error, std::string_view sql,
                                       const RepairNames& names);

}  // namespace ks::answer
