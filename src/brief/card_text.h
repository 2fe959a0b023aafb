// File: brief/card_text.h
//
// The words of home cards: filling a card's title, subtitle or question from its placeholder
// values, the short form of a period for a title, and the names of figures and groupings as
// they read inside a sentence ("order ID", "customers", "SKUs"). Pure functions over constant
// tables; safe on any thread.
//
// Example:
//   FillCard("Top {groups} by {measure}, {period}", {{"groups", "regions"},
//            {"measure", "Amount"}});   // "Top regions by Amount"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::brief {

using CardParams = std::map<std::string, std::string>;

// The template with every "{name}" (lower-case ASCII letters) replaced by its value (empty when
// absent), the commas left dangling by empty values tidied away and the first character (a
// whole character) in upper case.
std::string FillCard(std::string_view card_template, const CardParams& params);

// The part of a period's label (else its phrase) a title shows: the words up to "so far" of a
// year-to-date label, the dates inside the last parentheses, else the whole text; "" for none.
std::string ShortPeriod(const std::optional<answer::Period>& period);

// "Number of <table>" for a table named like a plural noun of one or two words (its label, or
// the source's name when the label looks like a file or database name), else "Number of rows".
std::string CountName(const answer::VTable& table, std::string_view source_name);

// Each word written in its usual form where it is a known acronym ("gst" -> "GST").
std::string WithAcronyms(std::string_view text);
// A name as it reads inside a sentence: "Order Id" -> "order ID", "CUSTOMER NAME" -> "customer
// name"; acronyms and mixed-case words stay.
std::string LowerName(std::string_view text);
// The plural of a name: "SKU" -> "SKUs", "city" -> "cities".
std::string PluralWords(std::string_view text);

// A grouping column in a sentence, without its id word or a trailing "name": "Customer Name"
// -> "customer"; GroupsWord makes it plural ("customers", "types of sale").
std::string GroupWord(const answer::VColumn& column);
std::string GroupsWord(const answer::VColumn& column);

}  // namespace ks::brief
