// File: llm/factory.h
//
// Turning the model settings into ready clients. New and NewEmbedder never reach the network;
// every refusal is an InvalidSettings error whose text says what to fix ("Ollama needs a base
// url"). A cloud provider's address must be https unless it is on the loopback interface, so
// an API key never travels unencrypted.
//
// Example:
//   std::unique_ptr<Provider> model = New("azure", url, "gpt-4o-prod", key, "");
#pragma once

#include <memory>
#include <string_view>

#include "llm/http_client.h"
#include "llm/model.h"

namespace ks::llm {

// The chat client for the settings as they are stored (provider id, base URL, model, API key,
// API version). `client` null: the process's shared client; when given it must outlive the
// provider.
std::unique_ptr<Provider> New(std::string_view provider, std::string_view base_url,
                              std::string_view model, std::string_view api_key,
                              std::string_view api_version, const HttpClient* client = nullptr);

// The embeddings client of any provider but Anthropic (NoEmbeddings).
std::unique_ptr<Embedder> NewEmbedder(std::string_view provider, std::string_view base_url,
                                      std::string_view model, std::string_view api_key,
                                      std::string_view api_version,
                                      const HttpClient* client = nullptr);

}  // namespace ks::llm
