// File: certs/fixtures.h
//
// The certificate and key files that fixtures/make.sh makes with the openssl command line.
// They are made once per build folder (the first test to ask makes them; the rest wait for it)
// and read from there by every test of the certs test program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ks::certs::testing {

// The folder holding the made files.
const std::filesystem::path& FixtureDir();

// The bytes of the made file `name` ("leaf.pem").
std::string Fixture(std::string_view name);

// Runs `command` through the shell; its exit status.
int Run(const std::string& command);

}  // namespace ks::certs::testing
