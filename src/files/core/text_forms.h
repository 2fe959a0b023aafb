// File: files/core/text_forms.h
//
// The fixed textual forms of the file readers: lower-casing with the final
// sigma rule (LowerText), full case folding (Casefold), single-quoted text
// (QuoteText), Python-style quoted text and bytes (ReprText, ReprBytes) and
// the shortest round-trip text of a double (RoundTripFloat). Messages,
// warnings, cell values and word matching depend on these forms being exactly
// stable, so that the same file always reads to the same text.
//
// Pure functions over UTF-8 text; callable from any thread.
//
// Example:
//   LowerText("ΟΔΟΣ")          // "οδος" with a final sigma
//   RoundTripFloat(1e16)       // "1e+16"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::files::core {

// Full Unicode lower-case mapping without language rules: simple mappings,
// U+0130 to "i" + U+0307, and capital sigma to final sigma where the final
// sigma rule holds. A byte that does not begin a valid character becomes
// U+FFFD.
std::string LowerText(std::string_view text);

// ASCII text: A-Z lowered and nothing else. Other text: full Unicode case
// folding without the Turkic mappings (ß to ss, the fi ligature to fi).
std::string Casefold(std::string_view text);

// The text between single quotes with backslash, single quote, tab, line
// feed and carriage return escaped by a backslash; nothing else changes.
std::string QuoteText(std::string_view text);

// The shortest decimal that reads back as x: positional for exponents -4 to
// 15 (always with a fraction part: "1.0"), else "d.ddde+XX"; "inf", "-inf",
// "nan", "0.0", "-0.0".
std::string RoundTripFloat(double x);
// The same text, appended to out.
void AppendRoundTripFloat(double x, std::string& out);

// Full Unicode upper-case mapping without language rules: "ß" gives "SS".
// ASCII text maps a-z only.
std::string UpperText(std::string_view text);

// The quoted form of a text: apostrophes around it, or double quotes when it
// holds an apostrophe and no double quote; backslash and the chosen quote
// escaped, \t \n \r, other controls and non-printable characters as \xhh,
// \uhhhh or \Uhhhhhhhh. Invalid bytes count as U+FFFD. Every quoted value of
// a message, warning or value text is written by this one function, since
// those texts are compared and fingerprinted byte for byte.
std::string ReprText(std::string_view text);
// The exact byte length of ReprText(text), without building it.
int64_t ReprTextLen(std::string_view text);

// The quoted form of raw bytes: "b" and the quote ReprText would choose,
// backslash and that quote escaped, \t \n \r, every other byte outside
// 0x20-0x7E as \xhh ("b'\xd0\xcf'").
std::string ReprBytes(std::string_view bytes);

// The space and every character of general category L, M, N, P or S.
bool IsPrintableChar(char32_t c);

// The value 0-9 of a decimal digit (category Nd) of any script, or -1.
int DigitVal(char32_t c);

// Appends the text as a JSON string with every character outside U+0020 to
// U+007E escaped as \uhhhh (surrogate pairs above U+FFFF), short escapes
// for " \\ \n \r \t \b \f, and invalid bytes as \ufffd.
void WriteStringJson(std::string& out, std::string_view text);

// Parts of the final sigma rule, exposed for tests.
bool IsCased(char32_t c);
bool IsCaseIgnorable(char32_t c);

}  // namespace ks::files::core
