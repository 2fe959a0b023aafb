// File: files/core/row_list.h
//
// RowList is the list of rows of text cells that a format reader produces,
// header included and exactly as read: rows may differ in length and blank
// rows are kept. Cells are views whose bytes the list's arena keeps alive.
// Rows are stored back to back (an array of cells and one of row starts), in
// one segment or, after Append, in several; appending a row allocates nothing
// per row or per cell, and appending a whole list moves its segments.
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

#include "files/core/large_buffer.h"
#include "files/core/text_arena.h"

namespace ks::files::core {

class RowList {
 public:
  RowList() : arena_(std::make_shared<TextArena>()), segments_(1), first_rows_(1, 0) {}

  // Starts a new, empty row.
  void AddRow() { last().starts.push_back(last().cells.size()); }

  // Appends a cell to the last row, copying its bytes into the arena.
  // REQUIRES: AddRow was called at least once.
  void AddCell(std::string_view text) { last().cells.push_back(arena().Copy(text)); }

  // Appends a cell without copying.
  // REQUIRES: the bytes live as long as this list (for example inside a
  // buffer given to arena().Adopt or kept with arena().Keep).
  void AddCellView(std::string_view text) { last().cells.push_back(text); }

  // Appends a whole row of cells that the arena already keeps alive.
  void AddRowViews(std::span<const std::string_view> cells) {
    AddRow();
    last().cells.insert(last().cells.end(), cells.begin(), cells.end());
  }

  // Appends `rows` rows of `width` empty cells each and returns their cells,
  // row after row, for the caller to fill with views the arena keeps alive.
  std::span<std::string_view> AddRowsOfWidth(size_t rows, size_t width);

  size_t size() const {
    return segments_.empty() ? 0 : first_rows_.back() + segments_.back().starts.size();
  }
  bool empty() const { return size() == 0; }
  size_t cell_count() const;

  // The cells of row i. REQUIRES: i < size(), and row i not released.
  std::span<const std::string_view> operator[](size_t i) const;

  // Cuts every row longer than `width` cells to that width.
  void CutRows(size_t width);

  // Drops every row from index `count` on. REQUIRES: count <= size().
  void Truncate(size_t count);

  // Moves every row of other to the end of this list; other's arena is kept
  // alive with this one.
  void Append(RowList&& other);

  // Frees the storage of whole segments whose rows all come before `row`;
  // those rows can no longer be read. Their cells' bytes stay alive.
  void ReleaseRowsBefore(size_t row);

  void Reserve(size_t rows, size_t cells) {
    last().starts.reserve(rows);
    last().cells.reserve(cells);
  }

  TextArena& arena() {
    if (!arena_) arena_ = std::make_shared<TextArena>();  // a moved-from list
    return *arena_;
  }
  const std::shared_ptr<TextArena>& shared_arena() const { return arena_; }

 private:
  struct Segment {
    std::vector<std::string_view, LargeBufferAllocator<std::string_view>> cells;
    std::vector<size_t, LargeBufferAllocator<size_t>> starts;  // each row's first cell in cells
  };

  Segment& last() {
    if (segments_.empty()) {  // a moved-from list
      segments_.resize(1);
      first_rows_.assign(1, 0);
    }
    return segments_.back();
  }

  std::shared_ptr<TextArena> arena_;
  std::vector<Segment> segments_;
  std::vector<size_t> first_rows_;  // the list index of each segment's first row
};

}  // namespace ks::files::core
