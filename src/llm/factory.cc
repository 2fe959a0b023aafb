/*
 * Turns stored model settings into a chat client or an embeddings client, refusing bad settings
 * before an object is built. Both entry points look the provider up in the catalogue, fill in its
 * public address when none is given, check the address and then pick a class by provider id. The
 * catalogue entry supplies the labels for the messages and the cloud flag the address check goes
 * by. Nothing is kept between calls.
 */
#include "llm/factory.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include "base/strings.h"
#include "base/text.h"
#include "llm/catalogue.h"
#include "llm/cloud_chat.h"
#include "llm/embedder.h"
#include "llm/errors.h"
#include "llm/ollama.h"
#include "llm/url.h"

namespace ks::llm {
namespace {

constexpr std::string_view kGeminiModelPrefix = "models/";

// ThrowInvalid must not return, since the next line dereferences the pointer. Callers may then use
// the entry without a null test.
const ProviderInfo& Entry(std::string_view provider) {
  const ProviderInfo* info = Info(provider);
  if (info == nullptr) ThrowInvalid(StrCat("unknown provider ", Quote(provider)));
  return *info;
}

// The result can still be empty when the provider has no public endpoint; New reports that if the
// entry lists base_url as required.
std::string AddressOr(const ProviderInfo& info, std::string_view base_url) {
  std::string address = TrimBaseUrl(base_url);
  return address.empty() ? PublicEndpoint(info.id) : address;
}

// Gemini::BuildCall writes "/models/" into the URL itself, so "models/abc" must become "abc" or
// the word would stand there twice. The match is case-sensitive and takes off one prefix.
std::string WithoutModelsPrefix(std::string_view model) {
  if (absl::StartsWith(ToAbsl(model), ToAbsl(kGeminiModelPrefix))) {
    model.remove_prefix(kGeminiModelPrefix.size());
  }
  return std::string(model);
}

std::string Needs(const ProviderInfo& info, std::string_view what) {
  return absl::StrFormat("%s needs a %s", info.label, absl::AsciiStrToLower(ToAbsl(what)));
}

}  // namespace

std::unique_ptr<Provider> New(std::string_view provider, std::string_view base_url,
                              std::string_view model, std::string_view api_key,
                              std::string_view api_version, const HttpClient* client) {
  const ProviderInfo& info = Entry(provider);
  CloudSettings settings{.base_url = AddressOr(info, base_url),
                         .model_id = std::string(TrimSpace(model)),
                         .api_key = std::string(TrimSpace(api_key)),
                         .api_version = std::string(TrimSpace(api_version)),
                         .client = client};
  // Works on the trimmed values, so a model name of blanks counts as missing.
  for (const std::string& field : info.required) {
    if (field == "base_url" && settings.base_url.empty()) {
      ThrowInvalid(Needs(info, info.base_url_label));
    }
    if (field == "model" && settings.model_id.empty()) ThrowInvalid(Needs(info, info.model_label));
    if (field == "api_key" && settings.api_key.empty()) {
      // Needs would lower the acronym and say "a api key".
      ThrowInvalid(StrCat(info.label, " needs an API key"));
    }
  }
  // Comes after the required fields, so a missing address is reported by its label first.
  CheckAddress(settings.base_url, info.cloud);

  if (info.id == "gemini") {
    settings.model_id = WithoutModelsPrefix(settings.model_id);
    return std::make_unique<Gemini>(std::move(settings));
  }
  if (info.id == "ollama") {
    // Ollama gets no key or version; whatever was passed for them is dropped here.
    return std::make_unique<Ollama>(Ollama::Settings{
        .base_url = settings.base_url, .model_id = settings.model_id, .client = client});
  }
  if (info.id == "anthropic") return std::make_unique<Anthropic>(std::move(settings));
  if (info.id == "azure") {
    if (settings.api_version.empty()) settings.api_version = kAzureApiVersionDefault;
    // These characters have a meaning of their own in a URL or cannot stand in one, so "v1&x=1" is
    // refused. The default passes through the same check.
    if (settings.api_version.find_first_of("&?#/ ") != std::string::npos) {
      ThrowInvalid(StrCat(Quote(settings.api_version), " is not an API version"));
    }
  }
  // Each id without a return above ends here, Azure included. A provider with its own protocol
  // needs a branch before this line.
  return std::make_unique<OpenAICompatible>(info.id, std::move(settings));
}

std::unique_ptr<Embedder> NewEmbedder(std::string_view provider, std::string_view base_url,
                                      std::string_view model, std::string_view api_key,
                                      std::string_view api_version, const HttpClient* client) {
  const ProviderInfo& info = Entry(provider);
  std::string address = AddressOr(info, base_url);
  if (TrimSpace(model).empty()) ThrowInvalid(StrCat(info.label, " needs an embedding model name"));
  if (info.cloud && api_key.empty()) ThrowInvalid(StrCat(info.label, " needs an API key"));
  CheckAddress(address, info.cloud);
  EmbedderSettings settings{.kind = info.id,
                            .label = info.label,
                            .base = address,
                            .model = std::string(model),
                            .client = client};
  if (info.id == "anthropic") throw NoEmbeddings(std::string(kNoEmbeddingsText));
  // Ollama takes no key or version, and its model name is passed on as given.
  if (info.id != "ollama") {
    settings.key = std::string(api_key);
    settings.version = api_version.empty() && info.id == "azure"
                           ? std::string(kAzureApiVersionDefault)
                           : std::string(api_version);
    settings.model = WithoutModelsPrefix(settings.model);
  }
  return std::make_unique<ServiceEmbedder>(std::move(settings));
}

}  // namespace ks::llm
