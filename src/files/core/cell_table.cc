#include "files/core/cell_table.h"

#include <algorithm>

namespace ks::files::core {

void CellTable::push_back(ConstRow row) {
  size_t keep = std::min(row.size(), width_);
  cells_.insert(cells_.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keep));
  cells_.resize(cells_.size() + (width_ - keep));
  ++rows_;
}

void CellTable::AddColumn(std::string_view fill) {
  std::vector<std::string_view> wider(rows_ * (width_ + 1));
  for (size_t i = 0; i < rows_; ++i) {
    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(i * width_), width_,
                wider.begin() + static_cast<std::ptrdiff_t>(i * (width_ + 1)));
    wider[i * (width_ + 1) + width_] = fill;
  }
  cells_ = std::move(wider);
  ++width_;
}

}  // namespace ks::files::core
