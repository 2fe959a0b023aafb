// Holds a data folder the way a running program does, for the in-use tests:
//   backup_test_holder duckdb <files.duckdb>   opens the loaded-files database read-write
//   backup_test_holder lock <data folder>      takes the data folder's lock
// Prints "ready" once it holds it and lets go when its standard input closes.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "backup/lock.h"
#include "files/duck/duck.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string what = argv[1];
  std::optional<ks::files::duck::Database> db;
  std::optional<ks::backup::DataFolderLock> lock;
  if (what == "duckdb") {
    db.emplace(argv[2]);
  } else if (what == "lock") {
    lock = ks::backup::LockDataFolder(argv[2]);
    if (!lock) return 3;
  } else {
    return 2;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
