// File: inventory/build_record.h
//
// What the build used: the compiler, its flags, and each library and package linked or shipped
// (Debian packages with their versions from dpkg, DuckDB and the web client's run-time packages
// from npm). The build writes it as buildinfo.json and builds it into the program, beside the
// third-party notices it gathers from the same packages.
//
// Thread safety: pure functions over read-only data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::inventory {

struct Module {
  std::string ecosystem;  // "deb" or "npm"
  std::string path;       // "debian/libssl3", "@duckdb/node-bindings-linux-x64", "uplot"
  std::string version;
  std::string checksum;  // npm's "sha512-..." integrity; empty for Debian packages
  std::string licence;   // an SPDX id as the package states it (npm); may be empty
};

struct UsedModule : Module {
  std::optional<Module> replace;  // what stands in for the module, when anything does
  // The replacement when there is one, else the module itself.
  const Module& Effective() const { return replace ? *replace : *this; }
};

struct BuildRecord {
  std::string toolchain;  // "GNU 12.2.0"
  std::string flags;
  std::vector<UsedModule> modules;
};

// Reads buildinfo.json. Throws InvalidArgument when it is not such a document.
BuildRecord ParseBuildRecord(std::string_view text);

// The record built into this program; holding only the compiler's version when the built-in
// one does not read.
const BuildRecord& ThisBuild();

// The build's buildinfo.json and gathered notices, as built into the program.
std::string_view BuildInfoJson();
std::string_view BuildNotices();

}  // namespace ks::inventory
