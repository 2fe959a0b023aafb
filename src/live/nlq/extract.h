// File: live/nlq/extract.h
//
// Takes the SQL out of a language model's reply: the first fenced block, else the text from
// the first SELECT or WITH up to the next blank line.
//
// Example:
//   ExtractSql("Here you go:\n```sql\nSELECT 1;\n```")  // "SELECT 1"
//
// Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ks::live::nlq {

// The SQL of `reply`, trimmed of surrounding white space and trailing semicolons, or "" when
// the reply holds none (the caller treats that as no query).
std::string ExtractSql(std::string_view reply);

}  // namespace ks::live::nlq
