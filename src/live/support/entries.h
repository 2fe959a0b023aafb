// File: live/support/entries.h
//
// The fixed per-engine entries of the support matrix beside the versions: deployments, sign-ins,
// encryption modes and features with their tiers, login scripts and the DBA's steps. Used only
// while the matrix is built.
#pragma once

#include "live/support/matrix.h"

namespace ks::live::support {

// Fills the items, scripts and steps of `engine` (matched by engine.engine).
void AddEntries(Engine& engine);

// Fills the support page's help of `engine`: version queries, setting help, mistakes, advice.
void AddPageEntries(Engine& engine);

}  // namespace ks::live::support
