// File: files/core/text_arena.h
//
// TextArena owns the bytes behind read cells. Cells throughout the file
// readers are std::string_view; the arena that a table carries keeps every
// byte those views point at alive: whole buffers it adopts (the decoded text
// of a file), other owners it is told to keep (a parent table's arena), and
// small texts copied into its own blocks (a rewritten cell).
//
// Views handed out stay valid for the arena's lifetime. An arena is not
// thread-safe for writing; a finished arena may be read from any thread.
//
// Example:
//   auto arena = std::make_shared<TextArena>();
//   std::string_view text = arena->Adopt(std::move(decoded));
//   std::string_view cell = arena->Copy("1234.5");
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::core {

class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Copies text into the arena and returns a view of the copy.
  std::string_view Copy(std::string_view text);

  // Takes ownership of a whole buffer and returns a view of it. The buffer's
  // bytes do not move.
  std::string_view Adopt(std::string text);

  // Keeps another owner (an arena, a buffer) alive as long as this arena.
  void Keep(std::shared_ptr<const void> owner);

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  std::vector<std::unique_ptr<std::string>> adopted_;
  std::vector<std::shared_ptr<const void>> kept_;
};

}  // namespace ks::files::core
