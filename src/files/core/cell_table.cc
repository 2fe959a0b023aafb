#include "files/core/cell_table.h"

#include <algorithm>

namespace ks::files::core {

void CellTable::push_back(ConstRow row) {
  size_t keep = std::min(row.size(), width_);
  cells_.insert(cells_.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keep));
  cells_.insert(cells_.end(), width_ - keep, std::string_view());
  ++rows_;
}

void CellTable::resize(size_t rows) {
  const size_t before = cells_.size();
  cells_.resize(rows * width_);
  if (cells_.size() > before) {
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(before), cells_.end(),
              std::string_view());
  }
  rows_ = rows;
}

void CellTable::GrowUnset(size_t rows) {
  cells_.resize(rows * width_);
  rows_ = rows;
}

void CellTable::AddColumn(std::string_view fill) {
  decltype(cells_) wider(rows_ * (width_ + 1));
  for (size_t i = 0; i < rows_; ++i) {
    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(i * width_), width_,
                wider.begin() + static_cast<std::ptrdiff_t>(i * (width_ + 1)));
    wider[i * (width_ + 1) + width_] = fill;
  }
  cells_ = std::move(wider);
  ++width_;
}

}  // namespace ks::files::core
