#include "files/load/exact_decimal.h"

#include <absl/strings/str_cat.h>

#include <cstdlib>
#include <string>

namespace ks::files::load {
namespace {

using BigInt = boost::multiprecision::cpp_int;

BigInt Pow10(int32_t n) {
  BigInt p = 1;
  for (int32_t i = 0; i < n; i++) p *= 10;
  return p;
}

}  // namespace

ExactDecimal FromDecimal(const readers::Decimal& d) {
  ExactDecimal e{BigInt(d.CoefficientText()), d.Exponent()};
  if (d.Negative()) e.coefficient = -e.coefficient;
  return e;
}

// Scales the operand with the larger exponent, which keeps its value exact: 2e0 beside 150e-2
// becomes 200e-2, and Add then gives 350e-2.
void Align(ExactDecimal& a, ExactDecimal& b) {
  if (a.exponent > b.exponent) {
    a.coefficient *= Pow10(a.exponent - b.exponent);
    a.exponent = b.exponent;
  } else if (b.exponent > a.exponent) {
    b.coefficient *= Pow10(b.exponent - a.exponent);
    b.exponent = a.exponent;
  }
}

ExactDecimal Add(ExactDecimal a, ExactDecimal b) {
  Align(a, b);
  return {a.coefficient + b.coefficient, a.exponent};
}

ExactDecimal Negate(ExactDecimal a) {
  a.coefficient = -a.coefficient;
  return a;
}

int Compare(ExactDecimal a, ExactDecimal b) {
  Align(a, b);
  return a.coefficient < b.coefficient ? -1 : (a.coefficient > b.coefficient ? 1 : 0);
}

// Going through text leaves the one rounding to strtod. The text holds no decimal point, so the
// locale's choice of one does not matter.
double ToDouble(const ExactDecimal& e) {
  std::string text = absl::StrCat(e.coefficient.str(), "e", e.exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace ks::files::load
