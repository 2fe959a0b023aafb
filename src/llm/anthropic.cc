// The Anthropic messages protocol.
#include "base/strings.h"
#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/reply_json.h"

namespace ks::llm {
namespace {

// Used as it stands when the caller sets no limit; kThinkingTokens is not added to it.
constexpr int kDefaultMaxTokens = 16000;  // the protocol requires a limit

}  // namespace

Call Anthropic::BuildCall(const Request& request, bool sampling) const {
  auto [system, rest] = SystemAndRest(request.messages);
  nlohmann::ordered_json body;
  body["model"] = settings_.model_id;
  // A caller's limit of 1000 is sent as 9192, so thinking does not use up the room meant for the
  // answer; zero or a negative limit gives 16000.
  body["max_tokens"] =
      request.max_tokens > 0 ? request.max_tokens + kThinkingTokens : kDefaultMaxTokens;
  body["messages"] = MessagesJson(rest);
  // System text travels in its own top-level field, so the message list holds only the other
  // roles.
  if (!system.empty()) body["system"] = system;
  if (sampling) body["temperature"] = kTemperature;
  return Call{.provider = "Anthropic",
              .model = settings_.model_id,
              .url = StrCat(settings_.base_url, "/v1/messages"),
              .headers = {{"anthropic-version", "2023-06-01"}, {"x-api-key", settings_.api_key}},
              .body = std::move(body),
              .key = settings_.api_key};
}

Response Anthropic::ReadReply(const std::string& body) const {
  nlohmann::json reply = ParseReply(body, "unreadable Anthropic response");
  // A refusal arrives in a 2xx reply, which Post hands back as a success, so it must be caught
  // here or it would pass as an answer.
  if (StringField(reply, "stop_reason") == "refusal") {
    throw ModelError("Anthropic declined to answer this request");
  }
  Response response;
  for (const nlohmann::json& block : ArrayField(reply, "content")) {
    // Blocks of other types are skipped, and text blocks are joined with nothing between them.
    if (StringField(block, "type") == "text") response.text += StringField(block, "text");
  }
  response.model = StringField(reply, "model");
  if (response.model.empty()) response.model = settings_.model_id;
  const nlohmann::json& usage = ObjectField(reply, "usage");
  response.prompt_tokens = static_cast<int>(IntField(usage, "input_tokens"));
  response.completion_tokens = static_cast<int>(IntField(usage, "output_tokens"));
  return response;
}

}  // namespace ks::llm
