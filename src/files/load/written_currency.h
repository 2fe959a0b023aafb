// File: files/load/written_currency.h
//
// Amounts typed with their currency ("£1,200", "€3.400,50") load as bare numbers, the sign
// stripped. WrittenCurrencies tells, before the cells are rewritten, which currency each number
// column's amounts were written in, so that the answers shown over them carry the file's own
// sign rather than the region's.
//
// Pure function over its argument; thread-safe.
//
// Example:
//   WrittenCurrencies(parsed);  // {"Fee": "GBP"} over cells "£1,000,000", "£4,000,000"
#pragma once

#include <map>
#include <string>

#include "files/core/parsed.h"

namespace ks::files::load {

// Original column name -> ISO currency code, for each column read as numbers whose filled cells
// name one currency (readers::WrittenCurrency) on at least half of them and no other on any.
std::map<std::string, std::string> WrittenCurrencies(const core::Parsed& parsed);

}  // namespace ks::files::load
