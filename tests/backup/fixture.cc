/*
 * Creates real databases, keys and folders on disk for the backup tests, records the state of a
 * folder for comparison, and runs a helper process that keeps a data folder in use. The folder
 * builder puts the smaller makers together. The helper process is steered over two pipes: one
 * tells the test that the folder is held, the other tells the process when to stop.
 */
#include "backup/fixture.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "files/duck/duck.h"
#include "store/source_binding.h"
#include "store/sqlite.h"
#include "vault/vault.h"

extern char** environ;

namespace ks::backup::testing {
namespace fs = std::filesystem;

void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeAppDb(const fs::path& path, bool sealed_source, std::string_view marker) {
  store::Conn db =
      store::Conn::Open(store::FileUri(path.string()), store::Conn::Mode::kReadWriteCreate);
  db.Exec(
      "CREATE TABLE sources (id INTEGER PRIMARY KEY, plugin TEXT NOT NULL, settings TEXT NOT "
      "NULL DEFAULT '{}', secrets TEXT NOT NULL DEFAULT '{}');"
      "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE api_keys (id INTEGER PRIMARY KEY, provider TEXT NOT NULL, key_sealed TEXT "
      "NOT NULL, revoked_at TEXT);");
  db.Run("INSERT INTO settings (key, value) VALUES ('marker', ?)", marker);
  if (sealed_source) {
    // Host and user here must agree with the JSON stored below, because the password is sealed for
    // the endpoint they form.
    const store::SourceSettings settings{{"host", "db.example"}, {"user", "reader"}};
    const std::string sealed = vault::Vault::New(kKey).SealFor(
        "secret", store::SecretContext("postgres", "password", store::Endpoint(settings)));
    db.Run("INSERT INTO sources (plugin, settings, secrets) VALUES ('postgres', ?, ?)",
           std::string(R"({"host":"db.example","user":"reader"})"),
           std::string(R"({"password":")") + sealed + "\"}");
  }
}

void MakeFilesDb(const fs::path& path) {
  const files::duck::Database db(path.string());
  const files::duck::Connection conn(db);
  files::duck::Exec(conn.get(), "CREATE TABLE t AS SELECT 1 AS x");
  // Moves the data from the write-ahead log into the main file, so the database file is complete
  // on its own.
  files::duck::Exec(conn.get(), "CHECKPOINT");
}

void MakeBackupFolder(const fs::path& dir, const BackupFiles& what) {
  fs::create_directories(dir);
  if (what.app_db) MakeAppDb(dir / "app.db", what.sealed_source);
  if (what.vault_key) WriteText(dir / "vault.key", kKey);
  if (what.files_db) MakeFilesDb(dir / "files.duckdb");
  if (what.manifest) WriteText(dir / "manifest.json", R"({"reason":"manual"})");
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    // lstat describes a link itself, so a link replaced by its target shows up as a changed mode.
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    std::string& entry = entries[fs::relative(it->path(), dir).string()];
    entry = std::to_string(st.st_mode);
    // A folder's time and size change with every entry moved through it.
    if (S_ISDIR(st.st_mode)) continue;
    entry += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec);
  }
  return entries;
}

// Returns once the child has reported that it is ready, so a test can rely on the folder being
// held from the next line on.
Holder::Holder(const char* what, const fs::path& path) {
  int to_child[2], from_child[2];
  EXPECT_EQ(::pipe(to_child), 0);
  EXPECT_EQ(::pipe(from_child), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // The child must not keep the parent's ends. With its own copy of the write end open, it would
  // never see the end of its input.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  // argv points into these two strings, so they have to live until posix_spawn has returned.
  const std::string program = KS_HOLDER_PROGRAM, target = path.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(what),
                  const_cast<char*>(target.c_str()), nullptr};
  EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  // Five letters and the terminating zero that the string comparison needs.
  char ready[6] = {};
  // The parent's copy of the write end is already closed, so a child that exits early makes this
  // read return 0 and the check fail instead of blocking.
  EXPECT_EQ(::read(from_child[0], ready, 5), 5) << "the holder did not start";
  EXPECT_STREQ(ready, "ready");
  ::close(from_child[0]);
}

// Closing the pipe is the child's signal to finish, so it has to come before the wait. Waiting for
// the exit means the folder is free again when the destructor returns.
Holder::~Holder() {
  ::close(input_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace ks::backup::testing
