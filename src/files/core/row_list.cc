/*
 * Finds, adds, cuts and drops rows that lie back to back in segments. A row ends where the next
 * one starts, or at the end of its segment's cells, so each change must keep cells, starts and
 * first_rows_ in step.
 */
#include "files/core/row_list.h"

#include <algorithm>

namespace ks::files::core {

size_t RowList::cell_count() const {
  size_t count = 0;
  for (const Segment& segment : segments_) count += segment.cells.size();
  return count;
}

std::span<const std::string_view> RowList::operator[](size_t i) const {
  // The segment before the first one that starts after i holds the row: with first rows 0, 5 and
  // 9, row 5 gives 2 - 1 = 1.
  size_t k = segments_.size() == 1
                 ? 0
                 : static_cast<size_t>(std::upper_bound(first_rows_.begin(), first_rows_.end(), i) -
                                       first_rows_.begin()) -
                       1;
  const Segment& segment = segments_[k];
  size_t j = i - first_rows_[k];
  size_t end = j + 1 < segment.starts.size() ? segment.starts[j + 1] : segment.cells.size();
  return {segment.cells.data() + segment.starts[j], end - segment.starts[j]};
}

// The returned span is valid only until the segment's cells grow again.
std::span<std::string_view> RowList::AddRowsOfWidth(size_t rows, size_t width) {
  Segment& segment = last();
  const size_t first = segment.cells.size();
  segment.starts.reserve(segment.starts.size() + rows);
  for (size_t r = 0; r < rows; ++r) segment.starts.push_back(first + r * width);
  segment.cells.resize(first + rows * width);
  return {segment.cells.data() + first, rows * width};
}

void RowList::CutRows(size_t width) {
  for (Segment& segment : segments_) {
    size_t out = 0;
    for (size_t i = 0; i < segment.starts.size(); ++i) {
      size_t begin = segment.starts[i];
      size_t end = i + 1 < segment.starts.size() ? segment.starts[i + 1] : segment.cells.size();
      size_t len = std::min(end - begin, width);
      // Rows only move left, so unread cells are not overwritten. With width 2, rows of 3 and 1
      // cells turn starts 0, 3 into 0, 2 and leave 3 cells.
      segment.starts[i] = out;
      for (size_t k = 0; k < len; ++k) segment.cells[out++] = segment.cells[begin + k];
    }
    segment.cells.resize(out);
  }
}

void RowList::Truncate(size_t count) {
  if (count >= size()) return;
  while (segments_.size() > 1 && first_rows_.back() >= count) {
    segments_.pop_back();
    first_rows_.pop_back();
  }
  Segment& segment = segments_.back();
  size_t keep = count - first_rows_.back();
  // The cells go first, since their new end is read from the starts cut next.
  segment.cells.resize(segment.starts[keep]);
  segment.starts.resize(keep);
}

void RowList::Append(RowList&& other) {
  arena().Keep(other.arena_);
  for (Segment& segment : other.segments_) {
    if (segment.starts.empty()) continue;
    if (segments_.size() == 1 && segments_[0].starts.empty()) {
      segments_[0] = std::move(segment);  // this list was empty
      continue;
    }
    // size() reads the last entry of both vectors, so it must run before either grows.
    first_rows_.push_back(size());
    segments_.push_back(std::move(segment));
  }
  other = RowList();
}

void RowList::ReleaseRowsBefore(size_t row) {
  // The last segment is never released: size() needs its starts and new rows go there.
  for (size_t k = 0; k + 1 < segments_.size(); ++k) {
    if (first_rows_[k + 1] > row) break;
    // Keep the row count of the segment for size(); free the cells.
    decltype(segments_[k].cells)().swap(segments_[k].cells);
    decltype(segments_[k].starts)().swap(segments_[k].starts);
  }
}

}  // namespace ks::files::core
