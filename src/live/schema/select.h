// File: live/schema/select.h
//
// The part of a live database's catalogue that the language model is shown when it writes
// SQL for a question: every table of a small catalogue, or the tables that best match the
// question and their foreign-key neighbours, each rendered with its columns, keys, meanings and
// sample values, within a budget of text length.
//
// Example:
//   Selection chosen = Select(catalog, "revenue by region", 0, samples, meanings);
//   prompt += chosen.text;   // and "N more tables" from chosen.left_out
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "live/connectors/types.h"

namespace ks::live::schema {

inline constexpr size_t kDefaultBudget = 24000;

struct Selection {
  std::vector<const connectors::Table*> tables;  // into the catalogue given, in the order shown
  std::string text;
  int left_out = 0;
};

// `budget` in bytes (0: kDefaultBudget). `samples` by "schema.table.column"; `meanings` by table
// key or column key. The first table is always shown, whatever its length.
Selection Select(const connectors::Catalog& catalog, std::string_view question, size_t budget,
                 const std::map<std::string, std::vector<std::string>>& samples,
                 const std::map<std::string, std::string>& meanings);
// The selection points into the catalogue: it must outlive the selection.
Selection Select(connectors::Catalog&& catalog, std::string_view question, size_t budget,
                 const std::map<std::string, std::vector<std::string>>& samples,
                 const std::map<std::string, std::string>& meanings) = delete;

// One table as the model reads it.
std::string Render(const connectors::Table& table,
                   const std::map<std::string, std::vector<std::string>>& samples,
                   const std::map<std::string, std::string>& meanings);

// 2345678 -> "2.3M", 15999 -> "15k", 9999 -> "9999".
std::string Approx(int64_t rows);

}  // namespace ks::live::schema
