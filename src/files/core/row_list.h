// File: files/core/row_list.h
//
// RowList is the list of rows of text cells that a format reader produces,
// header included and exactly as read: rows may differ in length and blank
// rows are kept. Cells are views whose bytes the list's arena keeps alive.
// Rows are stored back to back (one array of cells and one of row starts),
// so appending a row allocates nothing per row or per cell.
//
// Not thread-safe while being filled; a filled list may be read from any
// thread.
//
// Example:
//   RowList rows;
//   rows.AddRow();
//   rows.AddCell("name");          // copied into the list's arena
//   rows.AddCellView(view_into_buffer_the_arena_keeps);
//   for (size_t i = 0; i < rows.size(); ++i) Use(rows[i]);
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/text_arena.h"

namespace ks::files::core {

class RowList {
 public:
  RowList() : arena_(std::make_shared<TextArena>()) {}

  // Starts a new, empty row.
  void AddRow() { starts_.push_back(cells_.size()); }

  // Appends a cell to the last row, copying its bytes into the arena.
  // REQUIRES: AddRow was called at least once.
  void AddCell(std::string_view text) { cells_.push_back(arena().Copy(text)); }

  // Appends a cell without copying.
  // REQUIRES: the bytes live as long as this list (for example inside a
  // buffer given to arena().Adopt or kept with arena().Keep).
  void AddCellView(std::string_view text) { cells_.push_back(text); }

  // Appends a whole row of cells that the arena already keeps alive.
  void AddRowViews(std::span<const std::string_view> cells) {
    AddRow();
    cells_.insert(cells_.end(), cells.begin(), cells.end());
  }

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  size_t cell_count() const { return cells_.size(); }

  // The cells of row i. REQUIRES: i < size().
  std::span<const std::string_view> operator[](size_t i) const {
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] : cells_.size();
    return {cells_.data() + starts_[i], end - starts_[i]};
  }

  // Cuts every row longer than `width` cells to that width, in one pass.
  void CutRows(size_t width);

  // Drops every row from index `count` on. REQUIRES: count <= size().
  void Truncate(size_t count);

  // Moves every row of other to the end of this list; other's arena is kept
  // alive with this one.
  void Append(RowList&& other);

  void Reserve(size_t rows, size_t cells) {
    starts_.reserve(rows);
    cells_.reserve(cells);
  }

  TextArena& arena() {
    if (!arena_) arena_ = std::make_shared<TextArena>();  // a moved-from list
    return *arena_;
  }
  const std::shared_ptr<TextArena>& shared_arena() const { return arena_; }

 private:
  std::shared_ptr<TextArena> arena_;
  std::vector<std::string_view> cells_;
  std::vector<size_t> starts_;
};

}  // namespace ks::files::core
