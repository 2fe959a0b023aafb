// File: store/api_keys.h
//
// API keys of cloud model services in `api_keys`. A key is sealed by the vault bound to its
// provider and the base address it is meant for, so a sealed key copied to another provider or
// address does not open; lists carry only a short preview. Rows are never deleted: a replaced
// or revoked key stays as a record with its sealed value wiped. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/store.h"

namespace ks::store {

struct ApiKeyInfo {
  std::string provider;
  std::string preview;
  absl::Time created_at;
};
nlohmann::ordered_json ToJson(const ApiKeyInfo& info);

// "api_key", NUL, provider, NUL, the base address trimmed with trailing "/" removed.
std::string ApiKeyContext(std::string_view provider, std::string_view base_address);
// "sk-…abcd": a short, safe preview of a key.
std::string KeyPreview(std::string_view key);

// Stores a new live key for the provider, rotating out the previous one, in one transaction.
// Throws InvalidArgument "empty key".
void SetApiKey(Store& store, std::string_view provider, std::string_view base_address,
               std::string_view key);
void RevokeApiKey(Store& store, std::string_view provider);
// The live key of each provider.
std::map<std::string, ApiKeyInfo> ApiKeys(Store& store);
// The plain key of the provider's newest live key for that address; empty when there is no
// usable key (none, not bound, bound to another address or vault key). Never throws for those.
std::string OpenAPIKey(Store& store, std::string_view provider, std::string_view base_address);

// Gives a provider's base address, or nothing when the program does not know one.
using BaseAddressLookup = std::function<std::optional<std::string>(std::string_view provider)>;

// Binds keys sealed in the older unbound form to their provider's address. A key that does
// not open is left as it is; a key whose provider has no known address is left as it is too
// (it cannot be bound yet, but it is kept for when that provider is chosen again).
void BindApiKeys(Store& store, const BaseAddressLookup& lookup);

}  // namespace ks::store
