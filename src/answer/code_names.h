// File: answer/code_names.h
//
// The codes of three standard lists and the names people say them by: the seven continents by
// their two-letter codes (AF, AN, AS, EU, NA, OC, SA), the currencies by their ISO three-letter
// codes ("the euro" for EUR, "yen" for JPY) and the most coded languages by their ISO two-letter
// codes, written in lower case ("english" for en). Countries have their own tables
// (place_names.h). A name shared by several codes ("dollar", "franc") is none of them.
//
// The tables are built once, on first use; safe from any thread.
//
// Example:
//   CodeOfName(CodeList::kContinent, "north america");  // "NA"
//   CodeOfName(CodeList::kCurrency, "euros");           // "EUR"
//   InCodeList(CodeList::kCurrency, "XOF");             // true
//   NamesOfCode(CodeList::kCurrency, "CHF");            // {"swiss franc"}
#pragma once

#include <string_view>
#include <vector>

namespace ks::answer {

enum class CodeList { kContinent, kCurrency, kLanguage };

// The code a lower-case name stands for, plurals included ("euros"); empty for none.
std::string_view CodeOfName(CodeList list, std::string_view name);

// The lower-case names a code is said by ("japanese yen", "yen" for JPY), singular; empty for a
// code the list does not hold or names by none.
const std::vector<std::string_view>& NamesOfCode(CodeList list, std::string_view code);

// Whether the text is a code of the list, as the list writes it (capitals, or lower case for a
// language).
bool InCodeList(CodeList list, std::string_view code);

}  // namespace ks::answer
