// File: files/readers/parquet/schema_depth.h
//
// SchemaNestsDeeperThan reads a Parquet file's footer on its own, before the
// database opens the file: the database walks the schema's groups one call
// level per group, so a small file whose columns nest many thousand levels
// deep would exhaust its stack or hold a core for minutes. Only the schema's
// list of elements is read (the footer's Thrift compact form); everything
// after it is left alone.
//
// Pure function; callable from any thread.
//
// Example:
//   if (SchemaNestsDeeperThan(bytes, kMaxSchemaDepth)) Refuse();
#pragma once

#include <cstddef>
#include <string_view>

namespace ks::files::readers::parquet {

// Groups a column may sit inside, the file's root not counted.
inline constexpr size_t kMaxSchemaDepth = 64;

// True when an element of the schema of `file` (a whole Parquet file) sits
// more than `max_depth` groups below the root, or when the footer's own
// records nest deeper than that. False too when the footer cannot be read
// (no footer, an encrypted one, one cut short): the database then gives its
// own answer for the file.
bool SchemaNestsDeeperThan(std::string_view file, size_t max_depth);

}  // namespace ks::files::readers::parquet
