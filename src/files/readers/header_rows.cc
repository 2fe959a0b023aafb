#include "files/readers/header_rows.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "files/readers/detect.h"

namespace ks::files::readers {
namespace {

constexpr size_t kYearDigits = 4;

std::string_view Trimmed(std::string_view cell) {
  const size_t start = cell.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  return cell.substr(start, cell.find_last_not_of(" \t\r\n") - start + 1);
}

// A part may be a year ("2019"), which reads as a value but names a column of a pivot.
bool IsYear(std::string_view cell) {
  return cell.size() == kYearDigits &&
         std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         (cell.starts_with("19") || cell.starts_with("20"));
}

}  // namespace

std::optional<std::vector<std::string>> JoinedHeaderRows(const core::RowList& rows,
                                                         size_t header_index) {
  if (header_index + 2 >= rows.size()) return std::nullopt;
  const std::span<const std::string_view> groups = rows[header_index];
  const std::span<const std::string_view> parts = rows[header_index + 1];
  const size_t width = groups.size();
  if (width < 3 || parts.size() != width) return std::nullopt;
  // Each column's group: its own cell, or the last name to its left where its cell is blank or
  // repeats that name; and the first column of that group, whose span counts its columns.
  std::vector<std::string_view> group_of(width);
  std::vector<size_t> start_of(width, 0);
  std::vector<size_t> span(width, 0);
  std::string_view current;
  size_t start = 0;
  for (size_t col = 0; col < width; ++col) {
    const std::string_view cell = Trimmed(groups[col]);
    if (!cell.empty() && cell != current) {
      current = cell;
      start = col;
    }
    group_of[col] = current;
    start_of[col] = start;
    if (!current.empty()) ++span[start];
  }
  bool spanned = false;
  bool years_only = true;
  std::set<std::pair<std::string_view, std::string_view>> seen;
  std::vector<std::string> names;
  names.reserve(width);
  for (size_t col = 0; col < width; ++col) {
    const std::string_view part = Trimmed(parts[col]);
    const std::string_view group = group_of[col];
    // Columns before the first group are named by their part alone ("Region").
    if (group.empty()) {
      if (part.empty() || LooksLikeValue(part)) return std::nullopt;
      names.emplace_back(part);
      continue;
    }
    const bool wide = span[start_of[col]] >= 2;
    spanned = spanned || wide;
    std::string name(group);
    if (!wide) {
      // A column of its own is named once, above: a cell under it is a data row's.
      if (!part.empty()) return std::nullopt;
      names.push_back(std::move(name));
      continue;
    }
    if (part.empty() || (LooksLikeValue(part) && !IsYear(part))) return std::nullopt;
    if (!seen.emplace(group, part).second) return std::nullopt;
    years_only = years_only && IsYear(part);
    names.push_back(name.append(" ").append(part));
  }
  // One name over the columns is as likely the table's title as a group of it: it is a group
  // only over parts that are years ("Sales" over 2019, 2020, 2021).
  const size_t groups_named = static_cast<size_t>(
      std::count_if(span.begin(), span.end(), [](size_t columns) { return columns > 0; }));
  if (!spanned || (groups_named < 2 && !years_only)) return std::nullopt;
  return names;
}

}  // namespace ks::files::readers
