// File: base/number_text.h
//
// Whole numbers written for people: decimal digits with a comma before every group of three
// ("-1,234,567"). Messages, warnings and file summaries of every area use this one form, so a
// count reads the same wherever it is shown. Pure; callable from any thread.
//
// Example:
//   std::string text = ks::Thousands(rows) + " rows";  // "1,234,567 rows"
#pragma once

#include <cstdint>
#include <string>

namespace ks {

// n in decimal with a comma before every group of three digits; "-" before a negative value
// (never before a comma), and INT64_MIN keeps all its digits.
std::string Thousands(int64_t n);

}  // namespace ks
