// File: files/core/number_forms.h
//
// The fixed forms of numbers and values that go into profiles, issue texts,
// examples and recorded changes: rounding half to even to a number of places,
// the six-significant-digit general format, comma grouping of
// fixed-place floats, the integer digits of an integral float, the text of
// any JSON value, and one strict reading of a float from text. The shortest
// round-trip float (RoundTripFloat) and the quoted text form (ReprText) live
// in text_forms.h. Every result is exact and platform independent: rounding
// works on the exact stored value of a double, never on a shortened text.
//
// Pure functions; callable from any thread.
//
// Example:
//   RoundHalfEven(2, 2.675)      // 2.67 (the stored value lies below the tie)
//   FormatG(999999.5)            // "1e+06"
//   CommaFloat(2, 999.999)       // "1,000.00"
//   TextFloat("1_000")           // 1000.0
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::core {

// x rounded to `places` decimals (ties to even on the exact stored value),
// read back as the nearest double. Infinities and NaN come back unchanged.
// REQUIRES: places >= 0.
double RoundHalfEven(int places, double x);

// Six significant digits, trailing zeros dropped; the exponent form below
// 1e-4 and from 1e6 on ("1.23457e+06"); "inf", "-inf", "nan"; "-0".
std::string FormatG(double x);

// A text of decimal digits with "," before every group of three from the
// right: "1234567" gives "1,234,567"; fewer than four digits stay as they are.
std::string Group(std::string_view digits);

// x with exactly `places` decimals (ties to even), the integer digits
// grouped: CommaFloat(2, -0.001) is "-0.00". Infinities and NaN as
// RoundTripFloat. REQUIRES: places >= 0.
std::string CommaFloat(int places, double x);

// The exact decimal digits of an integral double, however large: 1e20 gives
// "100000000000000000000". REQUIRES: x finite and integral.
std::string IntString(double x);

// An integral finite double as IntString ("2", and "0" for -0.0), any other
// as RoundTripFloat ("2.5", "1e-07", "inf").
std::string FloatValueText(double x);

// One text of any value: "None", "True"/"False", integers in digits, floats
// by FloatValueText, strings unquoted, lists as "[" + ItemText items joined
// by ", " + "]"; objects as their compact JSON text.
std::string ValueText(const nlohmann::json& value);
std::string ValueText(const nlohmann::ordered_json& value);

// A list element's text: a string by ReprText, anything else by ValueText.
std::string ItemText(const nlohmann::json& value);
std::string ItemText(const nlohmann::ordered_json& value);

// Whether the whole text is [digits][.digits][(e|E)[+|-]digits] with at
// least one digit before the exponent; ASCII only, no sign, no spaces.
bool FloatSyntax(std::string_view text);

// The strict reading of a float: white space trimmed, digits of any script,
// "_" only between two digits, one sign at most, "inf"/"infinity"/"nan" in any
// case; too large gives the infinity of its sign. nullopt when it does not
// read ("1,000", "0x10", "--5", U+2212 minus).
std::optional<double> TextFloat(std::string_view text);

// The loader's float reading: like TextFloat, but "x", "X", "p" and "P" never
// read and "nan" takes no sign ("-nan" does not read, "NaN" does).
std::optional<double> ReadFloat(std::string_view text);

// An optional sign and 1 to 18 ASCII digits, nothing else, no trimming.
std::optional<int64_t> PlainInt(std::string_view text);

// Digits with an optional leading "-", comma-grouped: "-1234" gives "-1,234".
std::string Commas(std::string_view digits);

// The loader's text of a value: as ValueText, except that an integral float
// is written as an integer only below 2^53 (from there by RoundTripFloat),
// and list elements that are not strings are written by this form too.
std::string LoadValueText(const nlohmann::json& value);

// Appends the value's JSON text: ", " between items, ": " after keys,
// strings by WriteStringJson (non-ASCII as \u escapes), floats by
// RoundTripFloat ("1.0", "1e+16") or NaN/Infinity/-Infinity; a plain object
// with sorted keys, an ordered one in its own order.
void WriteValueJson(std::string& out, const nlohmann::json& value);
void WriteValueJson(std::string& out, const nlohmann::ordered_json& value);

// The texts of a list: strings as they are, other items by LoadValueText,
// nulls left out; anything but a list gives an empty list.
std::vector<std::string> Strs(const nlohmann::json& value);

}  // namespace ks::files::core
