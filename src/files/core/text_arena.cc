/*
 * Packs small texts into shared blocks and holds other owners' memory. Blocks are heap arrays that
 * stay put when the list of them grows, so earlier views remain valid.
 */
#include "files/core/text_arena.h"

#include <cstring>
#include <utility>

namespace ks::files::core {

std::string_view TextArena::Copy(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kBlockBytes / 4) {
    // Large texts get a block of their own so that small ones keep packing.
    auto block = std::make_unique_for_overwrite<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    std::string_view view(block.get(), text.size());
    blocks_.push_back(std::move(block));
    return view;
  }
  // The rest of the old block is given up, at most 16383 bytes, as texts here are no longer than
  // 16384.
  if (left_ < text.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    cursor_ = blocks_.back().get();
    left_ = kBlockBytes;
  }
  std::memcpy(cursor_, text.data(), text.size());
  std::string_view view(cursor_, text.size());
  cursor_ += text.size();
  left_ -= text.size();
  return view;
}

std::string_view TextArena::Adopt(std::string text) {
  // A short string may hold its bytes inside the object, so each string gets a fixed heap address.
  adopted_.push_back(std::make_unique<std::string>(std::move(text)));
  return *adopted_.back();
}

void TextArena::Keep(std::shared_ptr<const void> owner) {
  if (owner) kept_.push_back(std::move(owner));
}

}  // namespace ks::files::core
