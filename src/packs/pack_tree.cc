/*
 * Derives folders from a flat list of file paths, since neither tree stores folders as such. Both
 * trees pass their paths to FoldersAmong and differ only in where paths and contents come from.
 */
#include "packs/pack_tree.h"

#include "base/embedded.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::packs {

std::optional<std::vector<std::string>> FoldersAmong(const std::vector<std::string_view>& paths,
                                                     std::string_view dir) {
  // The closing slash keeps "data/region" from matching "data/regions/x".
  const std::string prefix = StrCat(dir, "/");
  bool found = false;
  std::vector<std::string> folders;
  for (std::string_view path : paths) {
    if (!path.starts_with(prefix)) continue;
    // Set before files are skipped, so a folder holding only files gives an empty list, not
    // nullopt.
    found = true;
    std::string_view rest = path.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) continue;  // a file, not a folder
    std::string name(rest.substr(0, slash));
    // Comparing with the last name is enough because sorted paths keep one folder's files
    // together: in/formats.json, in/pack.json, us/pack.json gives "in", "us".
    if (folders.empty() || folders.back() != name) folders.push_back(std::move(name));
  }
  if (!found) return std::nullopt;
  return folders;
}

namespace {

class EmbeddedTree final : public PackTree {
 public:
  std::optional<std::vector<std::string>> Folders(std::string_view dir) const override {
    return FoldersAmong(EmbeddedPaths(StrCat(dir, "/")), dir);
  }
  std::string Read(std::string_view path) const override {
    const std::optional<std::string_view> file = Embedded(path);
    if (!file) Errorf<NotFound>("open %s: no such file", std::string(path));
    return std::string(*file);
  }
};

}  // namespace

const PackTree& EmbeddedPackTree() {
  static const EmbeddedTree tree;
  return tree;
}

std::optional<std::vector<std::string>> MapPackTree::Folders(std::string_view dir) const {
  std::vector<std::string_view> paths;
  paths.reserve(files_.size());
  // Map order supplies the sorted paths FoldersAmong needs; the views point at keys of files_,
  // which is const.
  for (const auto& [path, contents] : files_) paths.push_back(path);
  return FoldersAmong(paths, dir);
}

std::string MapPackTree::Read(std::string_view path) const {
  const auto it = files_.find(std::string(path));
  if (it == files_.end()) Errorf<NotFound>("open %s: no such file", std::string(path));
  return it->second;
}

}  // namespace ks::packs
