// The Gemini content-generation protocol.
#include "base/strings.h"
#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/reply_json.h"
#include "llm/url.h"

namespace ks::llm {
namespace {

// The braces decide the JSON shape: this yields {"parts":[{"text":"..."}]}. With one pair fewer
// around the text, the pair could become a plain array instead of an object.
nlohmann::ordered_json Content(std::string_view text) {
  return {{"parts", nlohmann::ordered_json::array({{{"text", text}}})}};
}

}  // namespace

Call Gemini::BuildCall(const Request& request, bool sampling) const {
  auto [system, rest] = SystemAndRest(request.messages);
  nlohmann::ordered_json contents = nlohmann::ordered_json::array();
  for (const Message& message : rest) {
    nlohmann::ordered_json content;
    // Gemini calls the assistant's side "model"; every other role left after the split is sent as
    // "user".
    content["role"] = message.role == "assistant" ? "model" : "user";
    content["parts"] = Content(message.content)["parts"];
    contents.push_back(std::move(content));
  }
  // Made an object explicitly, because a default value would be sent as null when neither a limit
  // nor sampling is set.
  nlohmann::ordered_json config = nlohmann::ordered_json::object();
  // Gemini counts thinking against maxOutputTokens, so a limit of 500 is sent as 500 plus the
  // allowance. With 0 or less the field is left out.
  if (request.max_tokens > 0) config["maxOutputTokens"] = request.max_tokens + kThinkingTokens;
  if (sampling) {
    config["temperature"] = kTemperature;
    config["seed"] = kSeed;
  }
  nlohmann::ordered_json body;
  body["contents"] = std::move(contents);
  body["generationConfig"] = std::move(config);
  if (!system.empty()) body["systemInstruction"] = Content(system);
  return Call{.provider = "Google Gemini",
              .model = settings_.model_id,
              .url = StrCat(settings_.base_url, "/v1beta/models/", PathSegment(settings_.model_id),
                            ":generateContent"),
              .headers = {{"x-goog-api-key", settings_.api_key}},
              .body = std::move(body),
              .key = settings_.api_key};
}

Response Gemini::ReadReply(const std::string& body) const {
  nlohmann::json reply = ParseReply(body, "unreadable Gemini response");
  // Read before the candidates: a blocked prompt may come without any, and the error would then
  // lose the reason.
  std::string blocked = StringField(ObjectField(reply, "promptFeedback"), "blockReason");
  if (!blocked.empty()) throw ModelError(StrCat("Gemini declined to answer (", blocked, ")"));
  const nlohmann::json& candidates = ArrayField(reply, "candidates");
  if (candidates.empty()) throw ModelError("Gemini returned no answer");
  Response response;
  // Reads the first candidate only. Thought parts are skipped and the others joined without a
  // separator, so a thought, "Hel" and "lo" give "Hello". If all parts are thoughts, the text
  // stays empty and no error is raised here.
  for (const nlohmann::json& part : ArrayField(ObjectField(candidates[0], "content"), "parts")) {
    auto thought = part.find("thought");
    if (thought != part.end() && *thought == true) continue;
    response.text += StringField(part, "text");
  }
  response.model = StringField(reply, "modelVersion");
  // Falls back to the configured id, so the response still names a model.
  if (response.model.empty()) response.model = settings_.model_id;
  const nlohmann::json& usage = ObjectField(reply, "usageMetadata");
  response.prompt_tokens = static_cast<int>(IntField(usage, "promptTokenCount"));
  response.completion_tokens = static_cast<int>(IntField(usage, "candidatesTokenCount"));
  return response;
}

}  // namespace ks::llm
