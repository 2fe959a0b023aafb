/*
 * Keeps a table of cell views together with the arena that holds their bytes. Lookups by name use
 * an index of first positions, built on first use and kept until BuildIndex runs again. New text
 * is copied into the arena before its view is stored, and copies and selections keep the source's
 * arena alive, so their views outlive the source.
 */
#include "files/core/rows.h"

namespace ks::files::core {

Rows::Rows() : arena_(std::make_shared<TextArena>()) {}

// The width comes from this->cols because the parameter of the same name has already been moved
// from.
Rows::Rows(std::vector<std::string> cols)
    : cols(std::move(cols)), data(this->cols.size()), arena_(std::make_shared<TextArena>()) {}

Rows::Rows(const Rows& other)
    : cols(other.cols), data(other.data), num(other.num), arena_(std::make_shared<TextArena>()) {
  // The copied views still point into the source's bytes, so its arena must live as long as this
  // one.
  arena_->Keep(other.arena_);
}

Rows& Rows::operator=(const Rows& other) {
  if (this == &other) return *this;
  // Going through a copy gives this table a fresh arena; views taken from it earlier may lose
  // their bytes.
  Rows copy(other);
  *this = std::move(copy);
  return *this;
}

void Rows::BuildIndex() const {
  absl::flat_hash_map<std::string, int> idx;
  idx.reserve(cols.size());
  // try_emplace keeps the first entry, so columns a, b, a map a to 0.
  for (size_t i = 0; i < cols.size(); ++i) idx.try_emplace(cols[i], static_cast<int>(i));
  idx_ = std::move(idx);
}

int Rows::Col(std::string_view name) const {
  if (!idx_) BuildIndex();
  auto it = idx_->find(absl::string_view(name.data(), name.size()));
  return it == idx_->end() ? -1 : it->second;
}

std::string_view Rows::Get(size_t row, std::string_view name) const {
  int col = Col(name);
  if (col < 0) return {};
  CellTable::ConstRow cells = data[row];
  return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)]
                                                 : std::string_view{};
}

void Rows::Set(size_t row, std::string_view name, std::string_view value) {
  int col = Col(name);
  if (col < 0) return;
  Row cells = data[row];
  if (static_cast<size_t>(col) < cells.size()) cells[static_cast<size_t>(col)] = Keep(value);
}

std::vector<std::string_view> Rows::Column(std::string_view name) const {
  std::vector<std::string_view> out(data.size());
  int col = Col(name);
  if (col < 0) return out;
  auto c = static_cast<size_t>(col);
  for (size_t i = 0; i < data.size(); ++i) {
    if (c < data[i].size()) out[i] = data[i][c];
  }
  return out;
}

int64_t Rows::RowNum(size_t i) const {
  if (num && i < num->size()) return (*num)[i];
  return static_cast<int64_t>(i) + 1;
}

Rows Rows::Select(std::span<const size_t> indexes) const {
  Rows out;
  out.arena().Keep(arena_);
  out.cols = cols;
  // The column names are the same, so the source's index, if built, fits as it is.
  out.idx_ = idx_;
  out.data = CellTable(data.width());
  out.data.reserve(indexes.size());
  for (size_t index : indexes) out.data.push_back(data[index]);
  if (num) {
    out.num.emplace();
    out.num->reserve(indexes.size());
    // RowNum falls back to index + 1 where num is too short.
    for (size_t index : indexes) out.num->push_back(RowNum(index));
  }
  return out;
}

void Rows::AddColumn(std::string_view name, std::string_view value) {
  // Copied once; every cell of the column shares this view.
  std::string_view kept = Keep(value);
  int col = Col(name);
  if (col >= 0) {
    for (Row row : data) {
      if (static_cast<size_t>(col) < row.size()) row[static_cast<size_t>(col)] = kept;
    }
    return;
  }
  cols.emplace_back(name);
  // The index must be rebuilt because it does not know the new name yet.
  BuildIndex();
  data.AddColumn(kept);
}

nlohmann::json Rows::Map(size_t row) const {
  nlohmann::json out = nlohmann::json::object();
  CellTable::ConstRow cells = data[row];
  for (size_t col = 0; col < cols.size(); ++col) {
    if (out.contains(cols[col])) continue;
    out[cols[col]] = col < cells.size() ? std::string(cells[col]) : std::string();
  }
  return out;
}

void Rows::AddRow(std::initializer_list<std::string_view> cells) {
  std::vector<std::string_view> row;
  row.reserve(cells.size());
  for (std::string_view cell : cells) row.push_back(Keep(cell));
  data.push_back(row);
}

}  // namespace ks::files::core
