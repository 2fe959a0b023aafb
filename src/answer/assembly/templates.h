// File: answer/assembly/templates.h
//
// The main measure of a source (the figure it is mainly about) and the six ready-made question
// cards of the question builder ("Who's winning", "What changed", ...), each with checked
// choices that already work on the source's data. Data that stops before the current quarter is
// described as of its own last quarter.
//
// Pure functions over a vocabulary the caller owns; safe on any thread.
//
// Example:
//   if (auto main = MainMeasure(vocab)) Use(main->table->ref, main->measure);
#pragma once

#include <absl/time/civil_time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

struct MainMeasureOf {
  const VTable* table = nullptr;
  Measure measure;
};

// The dictionary's main measure, else the first published measure on a known table, else the
// best-scoring money column of a dated table; nullopt when none.
std::optional<MainMeasureOf> MainMeasure(const Vocab& vocab);

struct DataCalendarPair {
  Calendar first;   // "last quarter" names the data's last quarter
  Calendar second;  // "so far" runs up to the data's last day
  bool moved = false;
};

// Calendars for data whose latest day (nullopt: unknown) lies before the current quarter.
DataCalendarPair DataCalendars(const Calendar& calendar, std::optional<absl::CivilDay> latest);

// Whether data beginning on `earliest` (nullopt: unknown) covers the period: it must begin no
// later than a tenth of the way into it.
bool Covered(const Period& period, std::optional<absl::CivilDay> earliest);

struct TemplateCard {
  std::string id;
  std::string title;
  std::string question;
  Choices choices;
};

// {"id", "title", "question", "choices"}.
nlohmann::ordered_json ToJson(const TemplateCard& card);

// The question cards that pass the check, in template order; empty without a main measure.
std::vector<TemplateCard> Templates(const Vocab& vocab, const Calendar& calendar,
                                    std::optional<absl::CivilDay> latest,
                                    std::optional<absl::CivilDay> earliest);

}  // namespace ks::answer
