// File: answer/sql_writer.h
//
// The SQL writer: turns checked Choices into exactly one read-only SELECT in the dialect of the
// source ("duckdb", "postgres", "mysql", "mssql" or "oracle"), with the description of the
// result columns that the shaping reads back (Query). It runs nothing and keeps no state;
// every call builds its own aliases, so any number of calls may run at once.
//
// Safe by construction: names are bare only when plainly safe, text values appear only as the
// dialect's string literal and dates only as date literals (see answer/sql_dialect.h). Those
// literals assume standard string handling on the server: live connectors must pin
// standard_conforming_strings = on (PostgreSQL) and keep NO_BACKSLASH_ESCAPES out of sql_mode
// (MySQL, MariaDB) for each session they run this SQL on.
//
// A filter with an unknown operator, a filter short of the values its operator needs, or a
// date that does not read as YYYY-MM-DD fails the call (InvalidArgument) rather than
// answering a different question.
//
// Example:
//   Query query = Generate(choices, vocab, calendar);
//   RunQuery(query.sql);               // columns: query.keys, then query.measures
//   if (query.rest) RunQuery(query.rest->sql);   // the total for an "Others" row
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

struct Key {
  std::string alias;
  std::string column;  // as the choices name it
  std::string grain;   // "" for a plain grouping
  // The key numbers the months of the year (Month of 1 to 12): its values are shown by name.
  bool month_numbers = false;
  // The key is a date column its file keeps as months only ("2019-03"): its values are shown as
  // months, not as their first days.
  bool months_kept = false;
};

struct Query {
  std::string sql;
  std::string shape;  // "plain", "compare", "share"; histograms: "distribution", ...
  std::vector<Key> keys;
  std::vector<std::string> measures;  // figure aliases, in the choices' order
  std::vector<std::string> columns;   // a plain list's column aliases
  std::shared_ptr<const Query> rest;  // the total over all groups for "Others"; may be null

  // JSON under "sql", "shape", "keys", "measures", "columns" (left out when empty) and "rest"
  // (left out when absent).
  nlohmann::ordered_json Json() const;
};

// A ranking cut to its top one keeps every group tied for the top figure, up to this many:
// one of them alone would be an arbitrary winner.
inline constexpr int kTopTies = 10;

// Fills `query` for a histogram from the key expressions, figure expressions and conditions;
// throws to refuse the choices.
using DistributionWriter = std::function<void(
    const Choices& choices, Query& query, const std::vector<std::string>& key_exprs,
    const std::vector<std::string>& figure_exprs, const std::vector<std::string>& conditions)>;

// The query of `choices`. Throws InvalidArgument for a table the vocabulary lacks ("no table
// x"), an unknown engine, an unknown published measure or aggregation, an unknown operator or
// an unreadable date; FailedPrecondition for a histogram without `distribution`.
Query Generate(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
               const DistributionWriter& distribution = nullptr);

// True when a top N's "Others" total can be computed as the sum over all groups.
bool OthersApply(const Choices& choices);

// The order items without repeated columns (direction ignored), first kept.
std::vector<std::string> Dedupe(const std::vector<std::string>& items);

}  // namespace ks::answer
