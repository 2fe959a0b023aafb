// File: llm/catalogue.h
//
// The built-in catalogue of the seven supported model providers, fixed at build and read
// without locks: display labels, the settings fields of the model page, which fields a
// provider cannot do without, suggested models and whether the provider is a cloud service.
//
// Example:
//   if (const ProviderInfo* info = Info("azure")) ShowFields(info->fields);
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::llm {

class Provider;

struct ProviderInfo {
  std::string id;
  std::string label;                  // the display name used in every message and call record
  bool cloud = false;                 // a service outside the organisation's network
  std::vector<std::string> fields;    // of "base_url", "model", "api_version", "api_key"
  std::vector<std::string> required;  // the fields New refuses to miss, in test order
  std::string base_url_label;
  std::string base_url_placeholder;
  std::string model_label;
  std::string model_placeholder;
  std::vector<std::string> suggested;
  std::string measured;
  std::string api_version_default;
  bool embeddings = false;
  std::string embed_model;
};

// All seven entries, in the order the model page shows them.
const std::vector<ProviderInfo>& Catalogue();

// The entry whose id equals `id` exactly, or null.
const ProviderInfo* Info(std::string_view id);

// The provider's public API address (scheme and host, no trailing "/"), or empty for the
// local servers and Azure, whose address always comes from the settings.
std::string PublicEndpoint(std::string_view id);

// The address a stored API key is bound to: the public address when there is one, else
// `base_url`.
std::string KeyEndpoint(std::string_view id, std::string_view base_url);

// Whether `provider` is a cloud one (false for null or a name the catalogue lacks).
bool Cloud(const Provider* provider);

// The cloud flag of the entry with this display label; false when no entry has it.
bool CloudByLabel(std::string_view label);

// The label of the provider id, else the id itself.
std::string LabelOf(std::string_view id);

inline constexpr std::string_view kAzureApiVersionDefault = "2024-10-21";

}  // namespace ks::llm
