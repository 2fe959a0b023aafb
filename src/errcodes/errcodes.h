// File: errcodes/errcodes.h
//
// The one table of coded errors. Every failure that reaches a person carries
// a `Code`: an identifier "KS3-" and four digits, the HTTP status of the reply
// and a short meaning in plain words. Identifiers are grouped by area: 1xxx
// sign-in, users and access; 2xxx questions and queries; 3xxx data sources,
// files and imports; 4xxx the AI model; 5xxx the system, operations and the
// Manager.
//
// The table is fixed. Three meanings carry the product name of the brand
// record; they are composed when a code is first used (loading the brand).
//
// Thread-safe: codes are immutable and read without locks; SetProductName
// publishes a new table atomically and keeps the old one alive.
//
// Example:
//   const errcodes::Code& code = errcodes::Get("KS3-2001");  // checked when compiling
//   if (auto found = errcodes::Find(stored_id)) ...            // for ids read at run time
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ks::errcodes {

// One row of the table. A plain value; its texts live for the whole process.
struct Code {
  std::string_view id;       // "KS3-" and four digits
  int status = 0;            // HTTP status of a reply reporting it
  std::string_view meaning;  // shown to the user

  // As identifiers are unique, equal identifiers mean equal codes.
  friend bool operator==(const Code& a, const Code& b) {
    return a.id == b.id && a.status == b.status && a.meaning == b.meaning;
  }
};

namespace internal {
inline constexpr std::string_view kIds[] = {
#define KS_CODE(id, status, prefix, product, suffix) id,
#include "errcodes/table.inc"
#undef KS_CODE
};
consteval bool Known(std::string_view id) {
  for (std::string_view known : kIds) {
    if (known == id) return true;
  }
  return false;
}
// Called only when a literal names no code: stops the compilation.
void UnknownErrorCode();
}  // namespace internal

// An identifier of the table, checked when compiling: CodeId("KS3-9999")
// does not compile.
class CodeId {
 public:
  consteval CodeId(const char* id) : id_(id) {  // NOLINT: implicit by design
    if (!internal::Known(id_)) internal::UnknownErrorCode();
  }
  constexpr std::string_view str() const { return id_; }

 private:
  std::string_view id_;
};

// The code with that identifier.
const Code& Get(CodeId id);

// The code with an identifier read at run time (a stored error code), or
// nothing when the table has no such identifier.
std::optional<Code> Find(std::string_view id);

// Every code, in the order of the table (ascending identifiers).
std::span<const Code> All();

// Composes the meanings that name the product ("KS3-1010", "KS3-2009",
// "KS3-3003") with another name than the brand's; for tests and tools.
void SetProductName(std::string_view product);

}  // namespace ks::errcodes
