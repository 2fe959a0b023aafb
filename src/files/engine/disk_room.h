// File: files/engine/disk_room.h
//
// Room on the disk for a load into the files database: the free-space check a
// direct add makes before it starts (an upload needs twice its size free, as
// the import wizard asks), and the refusal when a write fails for space.
// Both are coded KS3-3010 errors whose detail says what to do.
//
// Thread-safe: pure functions over the probe they are given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "errcodes/error.h"

namespace ks::files::engine {

// Free bytes the process may use on the disk holding `path`; nothing when it cannot be read.
using FreeSpaceFn = std::function<std::optional<uint64_t>(const std::filesystem::path& path)>;

// The file system's own reading.
std::optional<uint64_t> FreeSpaceOf(const std::filesystem::path& path);

// Throws KS3-3010 unless the disk holding `folder` has twice `size` bytes free, or when the
// free space cannot be read. Sizes below 1 need no room.
void RequireRoomFor(const FreeSpaceFn& free_space, const std::filesystem::path& folder,
                    uint64_t size);

// KS3-3010 "the disk is full; ...": a write into the files database failed for space.
Error DiskFull();

}  // namespace ks::files::engine
