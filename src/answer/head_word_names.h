// File: answer/head_word_names.h
//
// Names a figure answers to that its column name holds but people do not say whole: the head
// words before a qualifier ("Dividend yield %, Trailing 12 months" is the dividend yield,
// "Volume 1 day" the volume), the short forms of business terms both ways ("market cap" for
// Market capitalization, "EPS" for earnings per share) and a figure of a period run into its
// name ("perf1w" is the 1 week performance, "change24h" the 24 hour change).
//
// Example:
//   for (const HeadWordName& name : *HeadWordNames("Volume 1 day")) ...  // {"volume", 1}, ...
//   HeadWordNameIsOwn(table, column, name);  // false when "Relative volume" were "Volume, USD"
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// One other name of a column: its words (lower case, as a question holds them) and how far it
// is from the column's own name (0: the whole name said another way, 1: its head words alone).
struct HeadWordName {
  std::string words;
  int distance = 0;
};

using HeadWordNameList = std::shared_ptr<const std::vector<HeadWordName>>;

// A cheap test, run before HeadWordNames for every column of every question: false when the
// name has no head words, business term or period of its own (it may still take an event).
bool MayHaveHeadWordNames(std::string_view name);

// The other names the column `name` (as written in the file) answers to; never null.
HeadWordNameList HeadWordNames(std::string_view name);

// Calls `visit` with each of `names` that `said` holds true of, asking `said` as few times as it
// can: a question that does not say a figure's words says no event before them. The events
// are left out `with_events` false (a list of every name, read for no one question).
void VisitHeadWordNamesSaid(const std::vector<HeadWordName>& names, bool with_events,
                            const std::function<bool(std::string_view)>& said,
                            const std::function<void(const HeadWordName&)>& visit);

// Whether `name`, one of HeadWordNames(column.name), names `column` alone in `table`: no other
// column is called so, and no other column answers to the same words as near to its own name.
bool HeadWordNameIsOwn(const VTable& table, const VColumn& column, const HeadWordName& name);

}  // namespace ks::answer
