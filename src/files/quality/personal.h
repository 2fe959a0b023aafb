// File: files/quality/personal.h
//
// Whether a column holds personal data or a business identifier, judged by
// its values first (Aadhaar numbers with their Verhoeff check digit, PAN,
// GSTIN, IFSC, Indian mobile numbers, e-mail addresses, phone numbers) and
// then by its heading (person names, but for a "name" over business or place
// names). Mask hides a value but for its last few characters, so examples of
// personal values can be shown.
//
// Pure functions over constant tables; callable from any thread. The check
// digits come from the one Verhoeff implementation of logging/personal.h.
//
// Example:
//   auto finding = DetectPersonal("Mobile", cells, filled);   // kind "mobile"
//   MaskValue("98765 43210", 4)                                // "XXXXXX3210"
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/quality/distinct.h"
#include "files/quality/internals.h"

namespace ks::files::quality {

// The finding for a column: {"kind", "label", "personal", "matches", "share",
// "by", "examples"}, or nullopt. `cells` are trimmed, one per row; `filled`
// marks the rows that hold a value.
std::optional<nlohmann::json> DetectPersonal(std::string_view column_name,
                                             std::span<const std::string_view> cells,
                                             const Mask& filled);
// The same with the cells' distinct texts already found.
// REQUIRES: distinct == DistinctOf(cells).
std::optional<nlohmann::json> DetectPersonal(std::string_view column_name,
                                             std::span<const std::string_view> cells,
                                             const Mask& filled, const DistinctCells& distinct);

// An e-mail address keeps the first character of its local part and its
// domain; any other value keeps only its letters and numbers, all but the
// last `keep` shown as "X".
std::string MaskValue(std::string_view value, size_t keep);

// The Verhoeff check over the decimal digits (any script) of the text;
// other characters are ignored; true without digits.
bool VerhoeffValid(std::string_view text);

struct NameHeader {
  bool sure = false;
  bool weak = false;
};
// Whether a heading names people (firstName, Patient) for sure, or weakly
// (Customer Name, Name).
NameHeader PersonNameHeader(std::string_view name);

// Whether at least 30% of the values look like business names ("&", "m/s",
// a digit, or a word such as "traders" or "hospital").
bool BusinessNames(std::span<const std::string_view> values);

// Whether at least half of the values are names of countries or of states of the United
// States ("China", "Texas"), without regard to case.
bool PlaceNames(std::span<const std::string_view> values);

// The words of a heading: runs of letters and digits, split also where an
// upper-case letter follows a lower-case one; lower-cased.
std::vector<std::string> HeadingWords(std::string_view text);

struct PhoneForm {
  bool sure = false;
  bool possible = false;
};
// Whether a text is written as a phone number: "+" and 8-15 digits, "00"
// and 12-17 digits (sure), or 10-11 digits starting "0" (possible).
PhoneForm ReadPhoneForm(std::string_view text);

}  // namespace ks::files::quality
