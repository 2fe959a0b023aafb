// File: files/core/cell_table.h
//
// CellTable holds the cells of a table row after row in one array, every row
// exactly `width` cells wide, so that a table of millions of rows is one
// allocation rather than one per row. A row is handed out as a span over its
// cells; it stays valid until the table grows or changes width.
//
// Not thread-safe for changes; distinct rows (or distinct cells of a row) may
// be written from different threads once the table has its size.
//
// Example:
//   CellTable t(3);
//   t.push_back(cells);            // padded with empty cells or cut to 3
//   t[0][2] = "x";
//   for (auto row : t) Use(row[0]);
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/core/large_buffer.h"

namespace ks::files::core {

class CellTable {
 public:
  using Row = std::span<std::string_view>;
  using ConstRow = std::span<const std::string_view>;

  CellTable() = default;
  explicit CellTable(size_t width) : width_(width) {}
  CellTable(const CellTable&) = default;
  CellTable& operator=(const CellTable&) = default;
  // A moved-from table is empty and zero wide.
  CellTable(CellTable&& other) noexcept
      : width_(std::exchange(other.width_, 0)),
        rows_(std::exchange(other.rows_, 0)),
        cells_(std::move(other.cells_)) {
    other.cells_.clear();
  }
  CellTable& operator=(CellTable&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    rows_ = std::exchange(other.rows_, 0);
    cells_ = std::move(other.cells_);
    other.cells_.clear();
    return *this;
  }

  size_t width() const { return width_; }
  size_t size() const { return rows_; }
  bool empty() const { return rows_ == 0; }

  // REQUIRES: i < size().
  Row operator[](size_t i) { return {cells_.data() + i * width_, width_}; }
  ConstRow operator[](size_t i) const { return {cells_.data() + i * width_, width_}; }

  // Appends a row, padded with empty cells or cut to the width.
  void push_back(ConstRow row);
  // Grows or shrinks to `rows` rows; new rows hold empty cells.
  void resize(size_t rows);
  // Grows to `rows` rows whose new cells are left unset, so that a large
  // table is not written twice: the caller then writes every new cell (from
  // several threads if it likes) before anything reads them.
  // REQUIRES: rows >= size().
  void GrowUnset(size_t rows);
  void reserve(size_t rows) { cells_.reserve(rows * width_); }
  void clear() { resize(0); }
  // Adds a last column whose every cell is fill.
  void AddColumn(std::string_view fill);

  template <class Table, class RowType>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RowType;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = RowType;

    Iterator() = default;
    Iterator(Table* table, size_t i) : table_(table), i_(i) {}
    RowType operator*() const { return (*table_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    Table* table_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = Iterator<CellTable, Row>;
  using const_iterator = Iterator<const CellTable, ConstRow>;

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, rows_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, rows_}; }

 private:
  // Constructs nothing for a cell made without a value; every path but
  // GrowUnset gives such cells their value at once.
  // A large table's cells are mapped from the system (see large_buffer.h).
  struct UnsetCellAllocator : LargeBufferAllocator<std::string_view> {
    template <class U>
    struct rebind {
      using other = std::conditional_t<std::is_same_v<U, std::string_view>, UnsetCellAllocator,
                                       LargeBufferAllocator<U>>;
    };
    void construct(std::string_view* /*cell*/) noexcept {}
    template <class... Args>
    void construct(std::string_view* cell, Args&&... args) {
      std::construct_at(cell, std::forward<Args>(args)...);
    }
  };

  size_t width_ = 0;
  size_t rows_ = 0;
  std::vector<std::string_view, UnsetCellAllocator> cells_;
};

}  // namespace ks::files::core
