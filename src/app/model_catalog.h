// File: app/model_catalog.h
//
// What the application needs to know of each language-model provider: its label, whether it
// is a cloud service, and its fixed public address (empty for providers whose address is
// chosen by the administrator). Fixed at build; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::app {

struct ProviderInfo {
  std::string_view id;
  std::string_view label;
  bool cloud = false;
  std::string_view public_endpoint;  // empty when the administrator gives the address
};

// The catalogue in its fixed order.
const std::vector<ProviderInfo>& Providers();

// The entry of `id`, or nothing for an unknown id.
std::optional<ProviderInfo> ProviderOf(std::string_view id);

// The fixed public address of `provider`, or empty.
std::string PublicEndpoint(std::string_view provider);

// The address a key of `provider` is sealed for: its public address, else `address`.
std::string KeyEndpoint(std::string_view provider, std::string_view address);

// Whether `provider` runs on the organisation's own machines ("ollama", "lm_studio").
bool IsLocalProvider(std::string_view provider);

}  // namespace ks::app
