// File: answer/assembly/semantics.h
//
// Column semantics: what a column means for home cards, briefs and the question builder (an
// amount of money, a price, a percentage, a quantity, an order number, a due or payment date,
// a status, a person, a customer, a channel, a place, a product or a category). Guessed from
// the column's name, chat name, kind, format, role and sampled values, sharpened by its
// statistics where they exist, and overridden by what is stored for the source.
//
// Pure functions; safe on any thread.
//
// Example:
//   std::string semantic = ClassifyColumn(column);   // "money", "geography", ... or ""
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "answer/assembly/roles.h"
#include "answer/vocab.h"
#include "store/column_semantics.h"

namespace ks::answer {

// The guessed semantic of a vocabulary column, or "".
std::string ClassifyColumn(const VColumn& column);

// A number column guessed as money, price or nothing that is named like a tax or discount rate
// and holds 1 to 8 distinct values within 0 to 100 is a percentage.
std::string RefineByValues(const VColumn& column, std::string_view guess, const ColumnStats& stats);

// Gives every column of the catalogue tables its stored semantic ("none" reads as ""), or a
// fresh guess marked guessed when none is stored. Saved views are not touched.
void ApplySemantics(Vocab& vocab,
                    const std::unordered_map<std::string, store::ColumnSemantic>& stored);

// A sample value of the column that names a bad outcome ("Cancelled", "Returned"), or "".
std::string BadStatusValue(const VColumn& column);

// The fraction of the values (trimmed, lower-cased) for which `test` holds; 0 for none.
double Share(const std::vector<std::string>& values,
             const std::function<bool(const std::string&)>& test);

}  // namespace ks::answer
