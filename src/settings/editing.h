// File: settings/editing.h
//
// Changing the settings file in place. Holds the table of settings that the Manager's
// settings page may change (`Item`, with the check of a new value), the reading of the
// commented settings template into documentation records (`Doc`), and the rewrite of a
// settings file that keeps its comments, order and line endings, keeps the previous file as
// ".bak" and replaces the file in one rename.
//
// Thread safety: the table is built once and read-only. `WriteFile` serialises writers: within
// the process by a mutex, across processes by an exclusive lock on "<file>.lock", and it
// re-reads the file under the lock, so two writers at once never lose an edit.
//
// Example:
//   ks::settings::WriteFile(path, ks::settings::BrandedTemplate(), {{"KS_LISTEN", ":8930"}});

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "settings/settings.h"

namespace ks::settings {

// One setting that the Manager's settings page may show and change.
struct Item {
  std::string key;
  std::string group;  // "network", "manager", "data", "backups", "limits" or "syslog"
  std::string apply;  // "manager" or "app": which process must restart for a change
  std::string kind;   // "address", "path", "list", "number" or "choice"
  std::string unit;
  int64_t min = 0;
  int64_t max = 0;  // zero means no upper bound
  std::vector<std::string> choices;
  bool read_only = false;
  bool secret = false;

  // The problem with `value` as this setting's new value, or nullopt when it is acceptable.
  // The empty value is always acceptable: it stands for the default.
  std::optional<std::string> Check(std::string_view value) const;

  // The JSON form ("key", "group", ...; empty and zero fields left out).
  std::string ToJson() const;
};

// The editable settings in their fixed order.
const std::vector<Item>& ServerItems();

// The item for `key`, or nullptr when the key is not editable.
const Item* ServerItem(std::string_view key);

// One key of the settings template.
struct Doc {
  std::string section;
  std::string name;
  std::string default_value;
  std::string note;
  std::string meaning;

  friend bool operator==(const Doc&, const Doc&) = default;
};

// The keys of a settings template in its order.
std::vector<Doc> ParseTemplate(std::string_view text);

// The commented settings template as written for the default brand, and fitted to the
// current brand.
std::string_view Template();
std::string BrandedTemplate();

// Refuses a value with quotes, line breaks or NUL: the message, or nullopt when acceptable.
std::optional<std::string> CheckValue(std::string_view value);

// The settings-file text with `changes` applied (an empty value comments the key out),
// keeping comments, order and line endings.
std::string Rewrite(std::string_view text, const Values& changes);

// A file system failure of WriteFile, with the error number it came from, so that a caller can
// tell a folder it may not write (EACCES, EPERM, EROFS) from other failures.
class FileWriteError : public Unavailable {
 public:
  FileWriteError(std::string text, int err) : Unavailable(std::move(text)), err_(err) {}
  int err() const { return err_; }

 private:
  int err_;
};

// Applies `changes` to the settings file at `path` in place; a missing file starts from
// `template_text` and is created owner-only. The previous file is kept as "<path>.bak";
// the new file and the copy keep the old file's rights, owner, group and access list.
// When `path` is a symbolic link, the linked file is changed (its ".bak" beside it) and the
// link stays. Throws ks::InvalidArgument for an empty path, a key that is not a name of
// letters, digits and underscores, or a refused value (nothing written), and the file
// system's errors otherwise (FileWriteError); on every failure the settings file is unchanged.
void WriteFile(const std::string& path, std::string_view template_text, const Values& changes);

}  // namespace ks::settings
