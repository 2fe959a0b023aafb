// File: imports/internal.h
//
// Small pieces the wizard's files share: the fixed refusal texts, the naming of items and
// stored files, the one-at-a-time slot and the disk budget behind RoomFor. Not for use outside
// src/imports.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ks::imports {

inline constexpr std::string_view kUploadAgain = "Upload the file again to start a new import.";
inline constexpr std::string_view kFileGone =
    "The uploaded file is no longer here. Upload it again.";
inline constexpr std::string_view kStagingName = ".incoming";

// One slot of a person's "upload" or "check" work.
struct SlotState {
  std::mutex mu;
  std::condition_variable_any freed;
  bool busy = false;  // guarded by mu
};

// Disk space promised to uploads in progress.
struct DiskBudget {
  std::mutex mu;
  uint64_t reserved = 0;  // guarded by mu
};

// Free bytes the process may use on the disk holding `path`, or nothing.
std::optional<uint64_t> FreeSpaceOf(const std::filesystem::path& path);

// Whether `id` has the form of a session id (32 lower-case hexadecimal digits).
bool IsSessionId(std::string_view id);

// The last element of an uploaded name; "/" and "\" both separate.
std::string_view BaseName(std::string_view name);
// The lower-cased extension of the last element, with its full stop; empty when it has none.
std::string StoredExtension(std::string_view name);
// Lower-cased with the simple Unicode mapping, as names in use are compared.
std::string LowerName(std::string_view name);

// "sales_2024-q1.csv" -> "Sales 2024 q1"; with a sheet "Report – Q1"; "File" when empty.
std::string DefaultName(std::string_view file_name, std::string_view sheet);
// `name`, or "name (2)", "name (3)", ... whichever lower-cased form is not in use.
std::string UniqueName(const std::string& name, const std::set<std::string>& in_use);

}  // namespace ks::imports
