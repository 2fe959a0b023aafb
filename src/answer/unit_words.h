// File: answer/unit_words.h
//
// The units of measure a figure is said in, under one spelling each: "kilometres", "kms" and
// "km" are all "km". A column's name may carry its unit ("flipper_length_mm", "durationMs",
// "Weight_in_lbs"); a question may say one ("in millimetres", "in ms"). Telling the two apart
// keeps a figure kept in grams from being given as if it were in kilograms.
//
// Plain functions over constant tables; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The one spelling of the unit `word` (lower case) names; empty when it names none. Short
// forms that also name other things ("m" for millions, "g" for goals, "min" for a minimum) are
// not units here: only a name's ending says them (see NameUnits).
std::string_view UnitSaid(std::string_view word);

// The units a column named `words` (lower-case words, see Words) carries, each under its one
// spelling: "km" of "km buddy distance", "g" of "body mass g", "kg" and "kwh" of "kg co2eq per
// kwh". Empty when the name says none.
std::vector<std::string_view> NameUnits(std::string_view words);

// The seconds a length of time named by `word` (lower case) lasts: 3600 of "hours" and "hrs",
// 60 of "mins", 86400 of "days"; nullopt when it names none.
std::optional<double> SecondsOfTimeWord(std::string_view word);

// The words of `text` between spaces and tabs, as views into it.
std::vector<std::string_view> SplitOnBlanks(std::string_view text);

}  // namespace ks::answer
