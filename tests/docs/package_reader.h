// File: docs/package_reader.h
//
// Test helpers for written packages: the entries of a ZIP archive in order (name, bytes, method
// and MS-DOS time), and running the real checkers (`xmllint --noout`, `unzip -t`) over them.
// A missing checker fails the test; it never passes silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks::docs::testing {

struct Entry {
  std::string name;
  std::string data;
  uint16_t method = 0;  // 8 for deflate
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
};

// Every entry of the archive `zip`, in archive order. Fails the current test on a bad archive.
std::vector<Entry> Entries(const std::string& zip);

// The output of `xmllint --noout` for `xml` ("" when well-formed), or a failure when xmllint
// cannot be run.
std::string XmlLint(const std::string& xml);

// The exit status of `unzip -t` over `zip`, with its output in `*out`.
int UnzipTest(const std::string& zip, std::string* out);

// Runs `command` through the shell; its standard output and error in `*out`, the exit status
// returned (-1 when it could not be started).
int Run(const std::string& command, std::string* out);

}  // namespace ks::docs::testing
