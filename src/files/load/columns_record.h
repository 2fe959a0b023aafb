// File: files/load/columns_record.h
//
// Two small keys of loading. ColumnsJson writes the column record that a new
// dataset stores in columns_json of _meta_datasets: one object per column
// definition, in order, with "name", "type" (the definition's type as given),
// "original_name", then "pii" and "protected" when the column holds personal
// data, and "description" when it is not blank. Every character outside
// printable ASCII is written as a \u escape. Readers decode it as ordinary
// JSON and rely on the objects' order and their keys, never on spacing.
//
// HeaderSignature reduces a header row to 16 hexadecimal digits, under which
// remembered import choices are filed: names are trimmed and lower-cased, so
// letter case and surrounding blanks do not matter, but order does.
//
// Pure functions; callable from any thread.
//
// Example:
//   ColumnsJson(defs)                    // [{"name": "amount", "type": "DOUBLE", ...}]
//   HeaderSignature({" Date ", "Amount"})  // the same as for {"date", "amount"}
#pragma once

#include <string>
#include <vector>

#include "files/core/parsed.h"

namespace ks::files::load {

std::string ColumnsJson(const std::vector<core::ColumnDef>& columns);

std::string HeaderSignature(const std::vector<std::string>& names);

}  // namespace ks::files::load
