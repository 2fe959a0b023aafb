// File: learn/same_rows.h
//
// Whether two query results hold the same figures, and a short digest of a result. Each cell
// becomes a text key (CellKey) that forgets how the database typed it: numbers to two
// decimals, dates as their day, text without case. A row's key is its sorted cell keys, so
// neither column order nor row order matters. The learning engine compares an expert's query
// with an answer's own, and a verified answer's approved figures with a later run, this way.
//
// Thread-safe: plain functions; a RowDigest is used by one thread at a time.
//
// Example:
//   RowDigest digest;
//   for (const plugin::Row& row : result.rows) digest.Add(row);
//   if (digest.Fingerprint() == approved) ...
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugin/records.h"

namespace ks::learn {

// The comparison key of one cell: "∅" for null, "n:12.50" for a number, "d:2024-03-31" for a
// date, "t:abc" for other text.
std::string CellKey(const nlohmann::json& cell);

// The row keys of `rows` (each row's sorted cell keys joined by the unit separator), sorted.
std::vector<std::string> RowKeys(const std::vector<plugin::Row>& rows);

// The same number of rows, and equal sorted row keys one by one.
bool SameRows(const std::vector<plugin::Row>& a, const std::vector<plugin::Row>& b);

// The first 16 lower-case hexadecimal digits of SHA-256 over the sorted row keys, each
// followed by a zero byte.
std::string ResultFingerprint(const std::vector<plugin::Row>& rows);

// The fingerprint of a whole result, built row by row as the rows are read, so that a result
// cut for display can still be compared whole.
class RowDigest {
 public:
  void Add(const plugin::Row& row);
  int64_t rows() const { return static_cast<int64_t>(keys_.size()); }
  // ResultFingerprint of every row added so far.
  std::string Fingerprint() const;

 private:
  std::vector<std::string> keys_;
};

}  // namespace ks::learn
