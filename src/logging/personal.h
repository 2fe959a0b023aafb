// File: logging/personal.h
//
// Personal-value detection: finds e-mail addresses, GST identification
// numbers, permanent account numbers, payment card numbers, Aadhaar numbers
// and Indian mobile numbers inside a text, and masks the places found.
//
// Every function is pure and safe to call from any thread at once. The same
// text always yields the same findings in the same order; findings never
// overlap; a masked text keeps every byte outside the found places.
//
// Example:
//   auto found = ks::logging::Detect("mail a.b@example.com");
//   std::string masked = ks::logging::Mask(text, found);
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ks::logging {

// One personal value in a UTF-8 text: its kind ("email", "gstin", "pan",
// "card", "aadhaar" or "phone") and its byte offsets, `End` not included.
struct Found {
  std::string kind;
  int start = 0;
  int end = 0;

  bool operator==(const Found&) const = default;
};

// JSON form: {"kind": ..., "start": ..., "end": ...}.
void to_json(nlohmann::json& j, const Found& f);
void from_json(const nlohmann::json& j, Found& f);

// The personal values of `text`, ordered by `Start`; empty when none.
// Kinds are searched in the order listed above; a later kind never claims
// bytes an earlier one found. Cards pass the Luhn check, Aadhaar numbers the
// Verhoeff check.
std::vector<Found> Detect(std::string_view text);

// `text` with each place of `found` replaced by MaskValue of its bytes.
// Places are used in list order; a place that starts before the end of the
// previous used one, ends beyond the text, or is empty, is skipped.
std::string Mask(std::string_view text, const std::vector<Found>& found);

// Mask(text, Detect(text)).
std::string MaskPersonal(std::string_view text);

// The ASCII digits of `text`, in order.
std::string Digits(std::string_view text);

// The partial mask of one value: fewer than three code points become that
// many mask dots (U+2022); otherwise the first and last code point stay with
// mask dots between.
std::string MaskValue(std::string_view value);

// The Luhn check over the ASCII digits of `text` (13 to 19 of them).
bool Luhn(std::string_view text);

// The Verhoeff check over the ASCII digits of `text` (exactly 12 of them).
bool Verhoeff(std::string_view text);

// The Verhoeff check over any number of ASCII digits (the check digit last);
// true for no digits at all.
bool VerhoeffDigits(std::string_view digits);

}  // namespace ks::logging
