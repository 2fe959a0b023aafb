// File: backup/fixture.h
//
// Small backup folders and data folders for the backup tests: a real SQLite app.db with the
// tables verification reads, a real DuckDB files.duckdb, a key and a manifest.
#pragma once

#include <sys/types.h>

#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace ks::backup::testing {

// Two different 32-byte keys: this installation's and another one's.
inline const std::string kKey(32, 'k');
inline const std::string kForeignKey(32, 'f');

struct BackupFiles {
  bool app_db = true;
  bool sealed_source = true;  // app.db holds one source password sealed with kKey
  bool vault_key = true;      // vault.key holds kKey
  bool files_db = true;
  bool manifest = true;
};

// Makes the folder `dir` (and its parents) holding the files `what` asks for.
void MakeBackupFolder(const std::filesystem::path& dir, const BackupFiles& what = {});

// An app.db with the sources, api_keys and settings tables; with a source password sealed
// with kKey when `sealed_source` is set. `marker` is kept in the settings table.
void MakeAppDb(const std::filesystem::path& path, bool sealed_source,
               std::string_view marker = "backup");
// A DuckDB database with one table.
void MakeFilesDb(const std::filesystem::path& path);

void WriteText(const std::filesystem::path& path, std::string_view text);
std::string ReadText(const std::filesystem::path& path);

// Every entry below `dir` (links not followed) with its mode, and for files their size and
// modification time, so a test can tell that nothing was added, removed or changed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

// A child process that holds a data folder the way a running program does, until it is
// destroyed: "lock" takes the data folder's lock, "duckdb" opens files.duckdb read-write.
class Holder {
 public:
  Holder(const char* what, const std::filesystem::path& path);
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// The message `run` fails with, or "" when it succeeds.
template <class F>
std::string ErrorOf(F&& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace ks::backup::testing
