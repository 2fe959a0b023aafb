// File: answer/question_compare.h
//
// Whether two questions on one source ask the same thing. The verified-answer matcher uses
// the normal form of a question for an exact match, its match tokens for the similarity by
// words, and its anchors (the specifics that must agree: periods, numbers, filter values,
// groupings, aggregation, names, ranking, measures and polarity words) to veto a candidate
// that scores high but asks for something else ("sales last month" against "sales this
// month"). Both questions are read against the same vocabulary and calendar.
//
// Pure functions over their arguments; the patterns and word tables are built once. Safe from
// any thread.
//
// Example:
//   Anchors asked = AnchorsOf(vocab, "sales last month", calendar);
//   Anchors kept = AnchorsOf(vocab, "sales this month", calendar);
//   asked.Conflicts(kept);  // "different periods (2026-02-01..2026-03-01 / ...)"
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// What must agree for two questions to mean the same. Lists are sorted sets.
struct Anchors {
  std::vector<std::string> periods;    // "marker:<m>", "asof:<day>", "all" or "<start>..<end>"
  std::vector<std::string> numbers;    // digits, commas removed; number words as digits
  std::vector<std::string> values;     // "<column><op><value|value>" in lower case
  std::vector<std::string> groupings;  // "<column>/<grain>"
  std::vector<std::string> measures;   // "m<id>" for a published measure, else the column
  std::string order;                   // "top", "bottom" or ""
  std::string agg;                     // "avg", "count" or "sum"
  std::vector<std::string> names;      // proper names that are no filter value
  std::vector<std::string> polarity;   // "paid:no", "time:late", "incl:<noun>:with", ...

  // The first difference as a short text ("different periods (a / b)"), this side first; ""
  // when the two agree.
  std::string Conflicts(const Anchors& other) const;
  // Whether the polarity words conflict (unpaid against paid).
  bool Opposite(const Anchors& other) const;
  // {"periods", "numbers", ...}, each key left out when empty.
  nlohmann::ordered_json Json() const;
};

// Lower-case words joined by one blank, with blanks and ?.!,;: trimmed from both ends.
std::string NormaliseQuestion(std::string_view question);

// The anchors of a question read against the vocabulary and calendar.
Anchors AnchorsOf(const Vocab& vocab, std::string_view question, const Calendar& calendar);

// "opposite meanings (<x> / <y>)" when a polarity dimension both lists name has no value in
// common, else "".
std::string PolarityConflict(const std::vector<std::string>& x, const std::vector<std::string>& y);

// The tokens the similarity by words compares: "p:<period>", "m:<measure id>",
// "v:<column>=<value>", "c:<column>" for vocabulary terms, then the stems of the other words.
// With no vocabulary only period tokens and stems are made.
std::vector<std::string> MatchTokens(const Vocab* vocab, std::string_view question,
                                     const Calendar& calendar);

// A light English stem: categories -> category, selling -> sell, ordered -> order,
// customers -> customer; agreed and status stay.
std::string Stem(std::string_view word);

// Distinct entries in ascending byte order.
std::vector<std::string> SortedSet(std::vector<std::string> list);

// Stored choices read leniently: none for "", "{}", "null", unreadable text or choices that
// name no table.
std::optional<Choices> ChoicesFromJSON(std::string_view json);

}  // namespace ks::answer
