// File: llm/ollama.h
//
// The chat client of the local Ollama server, the system's default model. It speaks the
// server's own chat protocol in one try (no retries, no key) and reports every call to the
// observer. Holds only its settings, so one value serves concurrent calls.
#pragma once

#include <string>

#include "llm/http_client.h"
#include "llm/model.h"

namespace ks::llm {

class Ollama final : public Provider {
 public:
  struct Settings {
    std::string base_url;  // trailing "/" removed
    std::string model_id;
    int num_ctx = 0;                     // the context window asked for; 0 means 16384
    const HttpClient* client = nullptr;  // null: the process's shared client; not owned
  };

  explicit Ollama(Settings settings) : settings_(std::move(settings)) {}
  Response Complete(const Context& ctx, const Request& request) const override;
  std::string Model() const override { return settings_.model_id; }
  std::string Name() const override { return "ollama"; }

 private:
  Settings settings_;
};

}  // namespace ks::llm
