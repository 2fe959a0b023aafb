// File: live/support/entries.h
//
// The fixed per-engine entries of the support matrix: version ranges, deployments, sign-ins,
// encryption modes and features with their tiers, login scripts and the DBA's steps. Used only
// while the matrix is built.
#pragma once

#include "live/support/matrix.h"

namespace ks::live::support {

// The version ranges of `engine`, newest first within each product (before expiry).
std::vector<Version> VersionsOf(std::string_view engine);

// Fills the items, scripts and steps of `engine` (matched by engine.engine).
void AddEntries(Engine& engine);

// Fills the support page's help of `engine`: version queries, setting help, mistakes, advice.
void AddPageEntries(Engine& engine);

}  // namespace ks::live::support
