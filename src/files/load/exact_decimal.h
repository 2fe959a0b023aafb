// File: files/load/exact_decimal.h
//
// Exact decimal sums for the loader's checks of totals: a coefficient of any
// size times a power of ten, so adding thousands of amounts never rounds.
// Values are plain structs; every function is pure.
//
// Example:
//   ExactDecimal sum = Add(FromDecimal(*ReadDecimal("1.50")), ExactDecimal{2, 0});
//   ToDouble(sum)   // 3.5
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>

#include "files/readers/number.h"

namespace ks::files::load {

struct ExactDecimal {
  boost::multiprecision::cpp_int coefficient = 0;
  int32_t exponent = 0;
};

ExactDecimal FromDecimal(const readers::Decimal& d);
ExactDecimal Add(ExactDecimal a, ExactDecimal b);
ExactDecimal Negate(ExactDecimal a);
// -1, 0 or 1 as a is below, equal to or above b.
int Compare(ExactDecimal a, ExactDecimal b);
// Both coefficients brought to the smaller exponent.
void Align(ExactDecimal& a, ExactDecimal& b);
// The nearest double.
double ToDouble(const ExactDecimal& e);

}  // namespace ks::files::load
