// File: files/core/rows.h
//
// Rows is the table of text cells of one read file: column names, and rows
// of cells under them. Cells are std::string_view; the bytes they point at
// are kept alive by the table's arena (shared with the tables it was copied
// from), so reading a file never allocates per cell. Writing a cell through
// Set or AddColumn copies the new text into the table's own arena.
//
// Every row is exactly as long as Cols (the cells are stored row after row in
// one array). With repeated names the first occurrence wins everywhere (Col,
// Get, Set, Column, AddColumn, Map).
//
// Thread safety: a Rows may be read from several threads once its name index
// exists (BuildIndex, or any lookup, builds it); a Rows that one thread changes
// must not be read by another at the same time. Copies (Clone, Select, the copy
// constructor) have arenas of their own and may be changed independently.
//
// Example:
//   Rows rows({"a", "b"});
//   rows.AddRow({"1", "x"});                  // copied into the arena
//   rows.Set(0, "b", "y");
//   std::string_view a = rows.Get(0, "a");    // "1"
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/cell_table.h"
#include "files/core/text_arena.h"

namespace ks::files::core {

class Rows {
 public:
  using Row = CellTable::Row;

  // Column names in column order; a name may repeat. The rows are exactly as
  // wide as Cols when the table is made; add columns with AddColumn. After
  // renaming in Cols directly, call BuildIndex.
  std::vector<std::string> cols;
  // The cells, row after row, each row Cols.size() cells wide. Views must
  // point at bytes this table's arena keeps alive (use Keep for new texts).
  CellTable data;
  // When present, entry i is the 1-based number of row i in the data as first
  // read; absent means row i is number i + 1.
  std::optional<std::vector<int64_t>> num;

  Rows();
  explicit Rows(std::vector<std::string> cols);
  // Copies share the cell bytes with the source but have their own arena and
  // rows: changing one never changes the other.
  Rows(const Rows& other);
  Rows& operator=(const Rows& other);
  Rows(Rows&&) noexcept = default;
  Rows& operator=(Rows&&) noexcept = default;

  size_t Len() const { return data.size(); }
  // Position of the first column of that name, or -1.
  int Col(std::string_view name) const;
  bool Has(std::string_view name) const { return Col(name) >= 0; }
  // The cell in the first column of that name; empty when the column is
  // unknown or the row is short. REQUIRES: row < Len().
  std::string_view Get(size_t row, std::string_view name) const;
  // Writes the cell (copying value); does nothing for an unknown column.
  // REQUIRES: row < Len().
  void Set(size_t row, std::string_view name, std::string_view value);
  // One entry per row: the cell of the first column of that name, or empty.
  std::vector<std::string_view> Column(std::string_view name) const;
  // Entry i of Num when present and long enough, else i + 1.
  int64_t RowNum(size_t i) const;
  // An independent copy.
  Rows Clone() const { return Rows(*this); }
  // The rows at the given indexes, in that order (an index may repeat), with
  // Num carried along. The selection is independent of its source.
  // REQUIRES: every index < Len().
  Rows Select(std::span<const size_t> indexes) const;
  // Adds a column filled with value, or overwrites the first column of that
  // name in every row.
  void AddColumn(std::string_view name, std::string_view value);
  // The row as column name to cell text; a repeated name keeps its first
  // column's cell. REQUIRES: row < Len().
  nlohmann::json Map(size_t row) const;

  // Appends a row, copying its cells into the arena; padded with empty
  // cells or cut to the width of the table.
  void AddRow(std::initializer_list<std::string_view> cells);
  // Copies text into the arena and returns the view to store in Data.
  std::string_view Keep(std::string_view text) { return arena().Copy(text); }
  TextArena& arena() {
    if (!arena_) arena_ = std::make_shared<TextArena>();  // a moved-from table
    return *arena_;
  }
  const std::shared_ptr<TextArena>& shared_arena() const { return arena_; }
  // Rebuilds the name index from Cols.
  void BuildIndex() const;

 private:
  std::shared_ptr<TextArena> arena_;
  // Name to position of its first occurrence; built on demand.
  mutable std::optional<absl::flat_hash_map<std::string, int>> idx_;
};

}  // namespace ks::files::core
