// File: llm/cloud_chat.h
//
// The chat clients of the cloud services and of the OpenAI-style desktop servers:
// OpenAICompatible (OpenAI, Azure OpenAI, LM Studio, Mistral), Anthropic and Gemini. Each asks
// for reproducible answers (temperature 0, seed 42 where the protocol has one) until the
// provider first refuses those fields; from then on that client value leaves them out. A client
// value holds only its settings, its HTTP client and that one atomic flag, so it may serve
// concurrent calls.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "llm/exchange.h"
#include "llm/http_client.h"
#include "llm/model.h"

namespace ks::llm {

struct CloudSettings {
  std::string base_url;  // trailing "/" already removed
  std::string model_id;
  std::string api_key;
  std::string api_version;             // Azure only
  const HttpClient* client = nullptr;  // null: the process's shared client; not owned
};

class CloudChat : public Provider {
 public:
  explicit CloudChat(CloudSettings settings) : settings_(std::move(settings)) {}
  Response Complete(const Context& ctx, const Request& request) const final;
  std::string Model() const final { return settings_.model_id; }
  const CloudSettings& settings() const { return settings_; }

  // The call for `request`; `sampling` asks for temperature 0 and the fixed seed.
  virtual Call BuildCall(const Request& request, bool sampling) const = 0;

 protected:
  virtual Response ReadReply(const std::string& body) const = 0;

  CloudSettings settings_;

 private:
  mutable std::atomic<bool> no_sampling_{false};
};

class OpenAICompatible final : public CloudChat {
 public:
  // `kind`: "openai", "azure", "lm_studio" or "mistral".
  OpenAICompatible(std::string kind, CloudSettings settings)
      : CloudChat(std::move(settings)), kind_(std::move(kind)) {}
  std::string Name() const override { return kind_; }
  Call BuildCall(const Request& request, bool sampling) const override;

 protected:
  Response ReadReply(const std::string& body) const override;

 private:
  std::string kind_;
};

class Anthropic final : public CloudChat {
 public:
  using CloudChat::CloudChat;
  std::string Name() const override { return "anthropic"; }
  Call BuildCall(const Request& request, bool sampling) const override;

 protected:
  Response ReadReply(const std::string& body) const override;
};

class Gemini final : public CloudChat {
 public:
  using CloudChat::CloudChat;
  std::string Name() const override { return "gemini"; }
  Call BuildCall(const Request& request, bool sampling) const override;

 protected:
  Response ReadReply(const std::string& body) const override;
};

// The texts of the messages whose role is exactly "system", joined by a blank line, and the
// other messages in their order.
std::pair<std::string, std::vector<Message>> SystemAndRest(const std::vector<Message>& messages);

// Messages as the OpenAI-style, Anthropic and local-server protocols take them.
nlohmann::ordered_json MessagesJson(const std::vector<Message>& messages);

// The text of an OpenAI-style message content: a string, or the joined "text" parts of a list.
std::string ContentText(const nlohmann::json& content);

// The fixed sampling values.
inline constexpr int kTemperature = 0;
inline constexpr int kSeed = 42;
// Headroom added to a caller's token limit, for models that think before they answer.
inline constexpr int kThinkingTokens = 8192;

}  // namespace ks::llm
