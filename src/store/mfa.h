// File: store/mfa.h
//
// The stored state of two-step sign-in: the sealed time-based secret, when it was turned on,
// the last accepted time step (the replay guard), and the hashes of the recovery codes. Replays
// and double spending are refused by single conditional statements that the database
// serialises, so of two racing requests with the same code exactly one wins. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct MFA {
  std::string secret;  // the opened Base32 secret; empty when none
  bool enabled = false;
  std::optional<absl::Time> enabled_at;
  int64_t last_step = 0;
  int64_t recovery_left = 0;
};

// Throws NotFound for an unknown user, the vault's error when the secret does not open.
MFA MfaOf(Store& store, int64_t user_id);
// Stores a new secret while two-step sign-in is off; changes nothing while it is on.
void StartMfa(Store& store, int64_t user_id, std::string_view secret);
// Turns it on with the first matched step and the recovery-code hashes, in one transaction.
void EnableMfa(Store& store, int64_t user_id, int64_t step, const std::vector<std::string>& hashes);
// Replaces the recovery-code hashes.
void NewRecovery(Store& store, int64_t user_id, const std::vector<std::string>& hashes);
// Clears secret, time, step and hashes.
void DisableMfa(Store& store, int64_t user_id);
// Records `step` as used; false when it is not later than the last one recorded.
bool UseMfaStep(Store& store, int64_t user_id, int64_t step);
// Spends an unused recovery code by its stored hash; false when unknown or already spent.
bool UseRecoveryCode(Store& store, int64_t user_id, std::string_view code_hash);
// The stored hashes of the user's unused recovery codes.
std::vector<std::string> UnusedRecoveryHashes(Store& store, int64_t user_id);
// Ids of the users with two-step sign-in on.
std::set<int64_t> TwoStepUsers(Store& store);

}  // namespace ks::store
