#include "files/core/row_list.h"

namespace ks::files::core {

void RowList::CutRows(size_t width) {
  size_t out = 0;
  for (size_t i = 0; i < starts_.size(); ++i) {
    size_t begin = starts_[i];
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] : cells_.size();
    size_t len = end - begin < width ? end - begin : width;
    starts_[i] = out;
    for (size_t k = 0; k < len; ++k) cells_[out++] = cells_[begin + k];
  }
  cells_.resize(out);
}

void RowList::Append(RowList&& other) {
  arena().Keep(other.arena_);
  size_t offset = cells_.size();
  cells_.insert(cells_.end(), other.cells_.begin(), other.cells_.end());
  starts_.reserve(starts_.size() + other.starts_.size());
  for (size_t start : other.starts_) starts_.push_back(start + offset);
  other = RowList();
}

void RowList::Truncate(size_t count) {
  if (count >= starts_.size()) return;
  cells_.resize(starts_[count]);
  starts_.resize(count);
}

}  // namespace ks::files::core
