/*
 * Keeps a fixed table of language-model providers and answers questions about one of them by
 * searching it for the exact id.
 */
#include "app/model_catalog.h"

namespace ks::app {

// Built on first use. Its views point at string literals, so the copies ProviderOf returns stay
// valid for the whole run.
const std::vector<ProviderInfo>& Providers() {
  static const std::vector<ProviderInfo> kProviders = {
      {"ollama", "Ollama", false, ""},
      {"lm_studio", "LM Studio", false, ""},
      {"openai", "OpenAI", true, "https://api.openai.com/v1"},
      {"anthropic", "Anthropic", true, "https://api.anthropic.com"},
      {"gemini", "Google Gemini", true, "https://generativelanguage.googleapis.com"},
      {"azure", "Azure OpenAI", true, ""},
      {"mistral", "Mistral", true, "https://api.mistral.ai/v1"},
  };
  return kProviders;
}

std::optional<ProviderInfo> ProviderOf(std::string_view id) {
  for (const ProviderInfo& info : Providers()) {
    if (info.id == id) return info;
  }
  return std::nullopt;
}

std::string PublicEndpoint(std::string_view provider) {
  std::optional<ProviderInfo> info = ProviderOf(provider);
  return info ? std::string(info->public_endpoint) : std::string();
}

// For "openai" the given address is ignored; for "azure", which has no public one, it is returned.
std::string KeyEndpoint(std::string_view provider, std::string_view address) {
  std::string endpoint = PublicEndpoint(provider);
  return endpoint.empty() ? std::string(address) : endpoint;
}

// An unknown id gives false, just as a cloud provider does.
bool IsLocalProvider(std::string_view provider) {
  std::optional<ProviderInfo> info = ProviderOf(provider);
  return info && !info->cloud;
}

}  // namespace ks::app
