// File: release/reader.h
//
// Streams that the release checks read files through: a plain file that is still the one
// that was listed (`OpenPlain`), and the SHA-256 of a stream or a file, computed without
// holding the content in memory. A zip entry's checked stream (release/zip.h) is a Reader too.
//
// Thread safety: a Reader is used by one thread at a time; the functions are pure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ks::release {

// A readable stream; closed by its destructor.
class Reader {
 public:
  virtual ~Reader() = default;
  // Reads up to `size` bytes into `buffer`; 0 at the end. Throws IoError when reading fails
  // (for a zip entry also when its content is not what its header states).
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// Opens `path` for reading only while it is still a plain file: the facts of the open handle
// and of the path itself (a link not followed) must name the same plain file. Throws IoError
// "<base name> is no longer a plain file" otherwise, or when the file cannot be opened.
std::unique_ptr<Reader> OpenPlain(const std::filesystem::path& path);

// Streaming SHA-256.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits; call once.
  std::string Hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The SHA-256 of everything `reader` yields, as 64 lower-case hexadecimal digits. Errors of
// the reader propagate.
std::string Sha256Of(Reader& reader);

// The SHA-256 of a file's content; throws IoError naming the file when it cannot be read.
std::string Sha256File(const std::filesystem::path& path);

}  // namespace ks::release
