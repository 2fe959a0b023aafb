// File: llm/embedder.h
//
// The embeddings client of every provider that offers embeddings. It speaks the embeddings
// protocol of the provider's kind through the shared exchange (retries, key removal, reports
// to the observer) and sends at most 96 texts per request, one batch after another. Made by
// NewEmbedder (llm/factory.h); holds no state per call.
#pragma once

#include <string>
#include <vector>

#include "llm/http_client.h"
#include "llm/model.h"

namespace ks::llm {

inline constexpr size_t kEmbedBatch = 96;

struct EmbedderSettings {
  std::string kind;   // the provider id
  std::string label;  // its display label
  std::string base;   // the address without trailing "/"
  std::string model;
  std::string key;
  std::string version;                 // Azure's API version
  const HttpClient* client = nullptr;  // null: the process's shared client; not owned
};

class ServiceEmbedder final : public Embedder {
 public:
  explicit ServiceEmbedder(EmbedderSettings settings) : settings_(std::move(settings)) {}
  std::vector<std::vector<float>> Embed(const Context& ctx,
                                        const std::vector<std::string>& texts) const override;
  std::string Model() const override { return settings_.model; }
  std::string Provider() const override { return settings_.kind; }

 private:
  std::vector<std::vector<float>> EmbedBatch(const Context& ctx,
                                             const std::vector<std::string>& texts) const;

  EmbedderSettings settings_;
};

}  // namespace ks::llm
