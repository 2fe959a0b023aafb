// The OpenAI chat-completions protocol, spoken by OpenAI, Azure OpenAI, LM Studio and Mistral.
#include <absl/strings/str_format.h>

#include "base/strings.h"
#include "llm/catalogue.h"
#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/redact.h"
#include "llm/reply_json.h"
#include "llm/url.h"

namespace ks::llm {

// Builds the body and address for the provider named by kind_. With `sampling` false, temperature
// and seed are both left out, so the body holds no sampling settings.
Call OpenAICompatible::BuildCall(const Request& request, bool sampling) const {
  bool azure = kind_ == "azure";
  nlohmann::ordered_json body;
  body["messages"] = MessagesJson(request.messages);
  body["stream"] = false;
  if (!azure && !settings_.model_id.empty()) body["model"] = settings_.model_id;
  int limit = request.max_tokens;
  // The caller's limit is raised by kThinkingTokens except for LM Studio: a limit of 500 is sent
  // there as 500, elsewhere as 500 + kThinkingTokens. Zero or less sends no limit.
  if (limit > 0 && kind_ != "lm_studio") limit += kThinkingTokens;
  if (limit > 0) body[kind_ == "openai" ? "max_completion_tokens" : "max_tokens"] = limit;
  if (sampling) {
    body["temperature"] = kTemperature;
    body[kind_ == "mistral" ? "random_seed" : "seed"] = kSeed;
  }
  Call call{.provider = LabelOf(kind_),
            .model = settings_.model_id,
            .body = std::move(body),
            .key = settings_.api_key};
  // Azure takes the model from the deployment part of the path, which is why the body carries no
  // model name for it.
  if (azure) {
    call.url = StrCat(settings_.base_url, "/openai/deployments/", PathSegment(settings_.model_id),
                      "/chat/completions?api-version=", QueryValue(settings_.api_version));
    call.headers["api-key"] = settings_.api_key;
  } else {
    call.url = StrCat(settings_.base_url, "/v1/chat/completions");
    if (!settings_.api_key.empty()) call.headers["Authorization"] = "Bearer " + settings_.api_key;
  }
  return call;
}

Response OpenAICompatible::ReadReply(const std::string& body) const {
  std::string label = LabelOf(kind_);
  nlohmann::json reply = ParseReply(body, StrCat("unreadable ", label, " response"));
  // These references point into `reply`, so it must outlive them.
  const nlohmann::json& choices = ArrayField(reply, "choices");
  if (choices.empty()) throw ModelError(StrCat(label, " returned no answer"));
  const nlohmann::json& message = ObjectField(choices[0], "message");
  std::string refusal = StringField(message, "refusal");
  if (!refusal.empty()) {
    // The key is masked before Truncate runs; a cut through the middle of the key would leave a
    // piece that this whole-key search no longer finds.
    if (!settings_.api_key.empty()) refusal = ReplaceAll(refusal, settings_.api_key, kKeyMask);
    throw ModelError(absl::StrFormat("%s declined to answer: %s", label, Truncate(refusal)));
  }
  Response response;
  auto content = message.find("content");
  // The raw JSON value goes to ContentText, since StringField would read content that is not a
  // plain string as empty.
  if (content != message.end()) response.text = ContentText(*content);
  response.model = StringField(reply, "model");
  // A reply that does not name its model is credited to the configured one.
  if (response.model.empty()) response.model = settings_.model_id;
  const nlohmann::json& usage = ObjectField(reply, "usage");
  response.prompt_tokens = static_cast<int>(IntField(usage, "prompt_tokens"));
  response.completion_tokens = static_cast<int>(IntField(usage, "completion_tokens"));
  return response;
}

}  // namespace ks::llm
