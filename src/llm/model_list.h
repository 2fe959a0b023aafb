// File: llm/model_list.h
//
// The chat models a provider offers, asked through the provider's own listing protocol and
// reduced to models that can chat (embedding, speech, image and other special models are left
// out). Requests go through the shared exchange as GETs: retried, key removed from errors, not
// reported to the call observer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "llm/http_client.h"

namespace ks::llm {

// The model names, sorted by bytes (duplicates kept). Throws InvalidSettings for unusable
// settings, CannotList when an Azure resource does not list its deployments, and the
// exchange's errors. `client` null: the process's shared client.
std::vector<std::string> ListModels(const Context& ctx, std::string_view provider,
                                    std::string_view base_url, std::string_view model,
                                    std::string_view api_key, std::string_view api_version,
                                    const HttpClient* client = nullptr);

// Whether an OpenAI model id names a chat model.
bool OpenAIChatModel(std::string_view id);

// Whether a model name names an embedding model.
bool IsEmbeddingModel(std::string_view name);

}  // namespace ks::llm
