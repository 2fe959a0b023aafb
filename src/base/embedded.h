// File: base/embedded.h
//
// Files the executable carries: everything under assets/ in the source tree is built into the
// program (brand defaults, packs, legal texts, code-page tables, the web client, help pages).
// Paths are relative to assets/ with forward slashes ("default/brand.json"). The returned views
// point into read-only program memory for the whole run, and each is followed by a NUL byte
// (not counted in its size), so data() may be passed to C functions wanting a C string.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ks {

std::optional<std::string_view> Embedded(std::string_view path);

// Every embedded path that starts with `prefix`, in sorted order.
std::vector<std::string_view> EmbeddedPaths(std::string_view prefix = {});

}  // namespace ks
