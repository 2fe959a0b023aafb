#include "files/readers/code_shapes.h"

#include <algorithm>

namespace ks::files::readers {
namespace {

// The share of a column's counted cells a code shape must hold: a few stray
// values do not stop a list of codes from being one.
constexpr double kCodeShare = 0.9;

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void CodeShapes::Shape::Add(std::string_view code, int64_t count) {
  cells += count;
  if (distinct == codes.size()) return;
  const auto seen = codes.begin() + static_cast<std::ptrdiff_t>(distinct);
  if (std::find(codes.begin(), seen, code) == seen) codes[distinct++] = code;
}

std::optional<size_t> CodeShapes::ShapeOf(std::string_view text) {
  if (text.empty() || text.size() > kMaxLength) return std::nullopt;
  // Digits stand beside the letters of many codes ("3U" among airline codes); the letters set
  // the case, and a text of digits alone is a number.
  const auto letter =
      std::find_if(text.begin(), text.end(), [](char c) { return Upper(c) || Lower(c); });
  if (letter == text.end()) return std::nullopt;
  const bool upper = Upper(*letter);
  const auto same_case = upper ? Upper : Lower;
  if (!std::all_of(text.begin(), text.end(), [&](char c) { return same_case(c) || Digit(c); })) {
    return std::nullopt;
  }
  return (upper ? 0 : kMaxLength) + text.size() - 1;
}

void CodeShapes::Count(std::string_view cell) {
  ++cells_;
  if (const std::optional<size_t> shape = ShapeOf(cell)) shapes_[*shape].Add(cell, 1);
}

void CodeShapes::Merge(const CodeShapes& later) {
  cells_ += later.cells_;
  for (size_t shape = 0; shape < shapes_.size(); ++shape) {
    const Shape& theirs = later.shapes_[shape];
    Shape& ours = shapes_[shape];
    ours.cells += theirs.cells;
    // Their codes join ours; their cells are already counted.
    for (size_t code = 0; code < theirs.distinct; ++code) ours.Add(theirs.codes[code], 0);
  }
}

bool CodeShapes::WrittenAsCodes(std::string_view token) const {
  const std::optional<size_t> shape = ShapeOf(token);
  if (!shape) return false;
  const Shape& codes = shapes_[*shape];
  return codes.distinct >= kMinCodes &&
         static_cast<double>(codes.cells) >= kCodeShare * static_cast<double>(cells_);
}

}  // namespace ks::files::readers
