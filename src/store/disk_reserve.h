// File: store/disk_reserve.h
//
// A few megabytes kept on the application database's disk for the writes that
// must not fail when the disk fills: a sign-in's session, a question and its
// answer. The reserve is a plain file beside the database ("app.db.reserve"),
// made when the store opens and again after a write that needed no reserve, once
// the disk has room for it. A write made with WriteWithReserve that fails
// because the disk is full gives the reserve up and tries once more; everything
// else fails as the disk makes it fail.
//
// Thread-safe: the reserve is a file; giving it up twice gives up nothing more.
//
// Example:
//   store::WriteWithReserve(store, [&](Conn& conn) { conn.Run("INSERT ...", ...); });
#pragma once

#include <cstdint>
#include <filesystem>
#include <type_traits>

#include "store/sqlite.h"
#include "store/store.h"

namespace ks::store {

inline constexpr uint64_t kDiskReserveBytes = 8 << 20;

// Makes the reserve beside the database at `db` unless it is there already; a disk without
// room for it is left as it is (best effort: the reserve only softens a full disk).
void KeepDiskReserve(const std::filesystem::path& db) noexcept;

// Removes the reserve; false when there was none to give up.
bool ReleaseDiskReserve(const std::filesystem::path& db) noexcept;

// Whether SQLite failed because the disk (or the database's size limit) is full.
bool IsDiskFull(const SqliteError& e);

// Whether `e`, or a failure it wraps, is a write refused for want of space: SQLite's
// SQLITE_FULL, the system's ENOSPC, or DuckDB's "No space left on device" (its failures
// carry only their text).
bool FailedForSpace(const std::exception& e);

// As store.Write(fn); when that fails because the disk is full and the reserve was still
// there, gives the reserve up and runs the write once more. A write that goes through at once
// makes a spent reserve again (the disk has room once more).
// REQUIRES: fn may run twice (its first run is rolled back): it only writes through conn.
template <class Fn>
auto WriteWithReserve(Store& store, Fn&& fn) -> std::invoke_result_t<Fn&, Conn&> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Conn&>>) {
      store.Write(fn);
      KeepDiskReserve(store.Path());
      return;
    } else {
      auto result = store.Write(fn);
      KeepDiskReserve(store.Path());
      return result;
    }
  } catch (const SqliteError& e) {
    if (!IsDiskFull(e) || !ReleaseDiskReserve(store.Path())) throw;
  }
  return store.Write(fn);
}

}  // namespace ks::store
