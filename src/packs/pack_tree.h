// File: packs/pack_tree.h
//
// A read-only tree of pack files: the packs the executable carries (EmbeddedPackTree) or, in
// tests, a tree held in memory (MapPackTree). Paths use forward slashes and are relative to the
// tree's root ("data/region/in/pack.json"). Implementations are safe for concurrent reads.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::packs {

class PackTree {
 public:
  virtual ~PackTree() = default;

  // The names of the folders directly inside `dir`, sorted by name; files directly inside it are
  // left out. Empty optional when `dir` does not exist.
  virtual std::optional<std::vector<std::string>> Folders(std::string_view dir) const = 0;

  // The contents of the file at `path`. Throws ks::NotFound when there is no such file.
  virtual std::string Read(std::string_view path) const = 0;
};

// The tree built into the executable (assets/ in the source tree).
const PackTree& EmbeddedPackTree();

// A tree of files held in memory, keyed by path; folders exist by holding files.
class MapPackTree final : public PackTree {
 public:
  explicit MapPackTree(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  std::optional<std::vector<std::string>> Folders(std::string_view dir) const override;
  std::string Read(std::string_view path) const override;

 private:
  const std::map<std::string, std::string> files_;
};

// The folders directly inside `dir` among the sorted `paths`; shared by both trees.
std::optional<std::vector<std::string>> FoldersAmong(const std::vector<std::string_view>& paths,
                                                     std::string_view dir);

}  // namespace ks::packs
