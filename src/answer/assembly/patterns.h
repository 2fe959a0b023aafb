// File: answer/assembly/patterns.h
//
// The name patterns shared by table roles, column semantics and the question builder: what a
// money, identifier, quantity, price, percentage or date column is usually called. Each is a
// case-insensitive RE2 matched anywhere in the text given.
//
// Compiled once; safe on any thread.
#pragma once

#include <re2/re2.h>

#include <string_view>

namespace ks::answer::names {

const RE2& Money();
const RE2& IdentifierLike();
const RE2& RateLike();
// A name that ends in a period's word ("budget_year", "fiscal_qtr"): it says when, never how much.
const RE2& PeriodNamed();
const RE2& QuantityRole();  // the quantity names of table roles
const RE2& TransactionDate();
const RE2& OtherDate();
const RE2& Quantities();  // the quantity names of semantics and the builder
const RE2& Prices();
const RE2& Percentages();
const RE2& NotFigures();

// Whether `pattern` matches anywhere in `text`.
bool Matches(const RE2& pattern, std::string_view text);

}  // namespace ks::answer::names
