// File: answer/assembly/scrub.h
//
// Rewriting of database error texts for people who may not see the data. A database's
// message often quotes the value it tripped over; the rewrite keeps what helps to fix the
// query (the error kind or number, the message's words, SQL keywords, and names that occur
// both in the query and in the source's catalogue), puts "…" where a value could be,
// replaces whole messages about bad data by a fixed sentence, and adds a hint naming the
// query's names that the database lacks. Five message forms are recognised: the embedded
// analytical database of loaded files, PostgreSQL, MySQL/MariaDB, Oracle and SQL Server; a
// message in none of them is replaced whole.
//
// Pure functions over tables built once; thread-safe.
//
// Example:
//   std::string shown = ScrubDbErrorNames(e.what(), sql, CatalogNames(catalog));
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ks::answer {

// A set of lower-case names from a source's catalogue.
using NameSet = std::set<std::string, std::less<>>;

inline constexpr std::string_view kValueSentence =
    "a value in the data could not be used by this query (the value is not shown)";
inline constexpr std::string_view kUnknownFormSentence =
    "the database could not run this query (its message is shown only to an administrator)";

// The rewritten message. With no name set every quoted identifier that is not an SQL keyword
// is masked and no hint is added.
std::string ScrubDbErrorNames(std::string_view message, std::string_view sql,
                              const std::optional<NameSet>& names);
std::string ScrubDbError(std::string_view message, std::string_view sql);

// Masks every quoted run of `message` whose trimmed content is not empty and does not occur,
// ignoring case, in `text`: the run becomes its opening quote, "…" and its closing quote.
std::string ScrubQuotedValues(std::string_view message, std::string_view text);

}  // namespace ks::answer
