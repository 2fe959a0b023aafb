// File: answer/terse_forms.h
//
// The short forms people type into a question box in place of a sentence: "no. of cars" for
// "number of cars" ("# of" too), a bare year after the figure ("max temp 2015") or before the
// question ("2015 total precipitation") for "in 2015", a condition
// written as code ("sum amount where status = paid") for "for status paid", and days said first
// ("rainy days in 2012") for "number of rainy days". The
// reader reads a question as typed first; only where that reading stays incomplete does it
// read the question again with these forms spelled out, and it keeps that reading only where
// it is whole (reader.cc).
//
// Pure functions; any number of threads may call them.
//
// Example:
//   std::optional<SpelledOut> spelled = SpellOutTerseForms("max temp 2015");
//   // spelled->question == "max temp in 2015", spelled->bare_year == 2015
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::answer::internal {

// What SpellOutTerseForms wrote, for the reader to check the reading again against.
struct SpelledOut {
  std::string question;
  // The year said bare at the end or first and now put after "in" at the end; nullopt when none
  // was.
  std::optional<int> bare_year;
};

// The question with its short forms spelled out; nullopt when it holds none. A year is taken as
// bare only as the last word, after a word that is no preposition, comparison or count word
// ("max rate 2009", not "born after 2009" or "over 2000"), or as the first word before words of
// the question ("2015 total sales"). A condition is taken only as
// "where <column> = <value>" or "where <column> is <value>", never a negation ("is not"). Days
// are taken as counted only as the first word or after one word that neither places nor counts
// them ("snow days", not "last days").
std::optional<SpelledOut> SpellOutTerseForms(std::string_view question);

}  // namespace ks::answer::internal
