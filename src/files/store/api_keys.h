// File: files/store/api_keys.h
//
// Model providers' API keys, kept sealed in api_keys (the column key_hash
// holds the sealed key, never a hash and never the key). Listings show only a
// preview that gives away at most the key's last four characters.
//
// Example:
//   int64_t id = CreateApiKey(store, ctx, vault, "openai", key, user_id);
//   std::string key = DecryptedApiKey(store, ctx, vault, id);   // "" when revoked
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::store {

// Seals and opens keys; the caller's secret service.
class Sealer {
 public:
  virtual ~Sealer() = default;
  virtual std::string Encrypt(std::string_view plain) = 0;
  virtual std::string Decrypt(std::string_view sealed) = 0;
};

// "..." and the last four bytes for a key longer than 8 bytes; one "*" per
// byte for shorter keys.
std::string KeyPreview(std::string_view key);

// Seals the key before taking the write lock; user id 0 is stored as NULL.
int64_t CreateApiKey(Store& store, const Context& ctx, Sealer& sealer, const std::string& provider,
                     const std::string& key, int64_t user_id);
// Newest first, without the sealed keys.
std::vector<RowMap> ListApiKeys(Store& store, const Context& ctx);
// The key, or "" when there is no such key or it was revoked.
std::string DecryptedApiKey(Store& store, const Context& ctx, Sealer& sealer, int64_t id);
void TouchApiKey(Store& store, const Context& ctx, int64_t id);
void RotateApiKey(Store& store, const Context& ctx, Sealer& sealer, int64_t id,
                  const std::string& key);
// False when there is no such key.
bool RevokeApiKey(Store& store, const Context& ctx, int64_t id);

}  // namespace ks::files::store
