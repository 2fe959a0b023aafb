/*
 * Runs one chat call in three steps: the subclass's BuildCall plans it, Post exchanges it and the
 * subclass's ReadReply turns the body into a Response. When the provider refuses the sampling
 * fields, the call is built again without them and sent once more. The helpers below split and
 * convert messages for the subclasses.
 */
#include "llm/cloud_chat.h"

#include <absl/strings/str_join.h>

namespace ks::llm {

Response CloudChat::Complete(const Context& ctx, const Request& request) const {
  // Taken before the first exchange, so the duration also covers a refused call and the waits
  // between tries.
  absl::Time started = absl::Now();
  std::string body;
  bool retried_without_sampling = false;
  try {
    body = Post(ctx, settings_.client, BuildCall(request, !no_sampling_.load()));
  } catch (const std::exception& e) {  // only a rejected sampling setting is answered
    if (no_sampling_.load() || !SamplingRejected(e)) throw;
    no_sampling_.store(true);
    retried_without_sampling = true;
  }
  // Sent outside the catch block, so a failure of this second exchange goes straight to the
  // caller.
  if (retried_without_sampling) body = Post(ctx, settings_.client, BuildCall(request, false));
  Response response = ReadReply(body);
  response.duration = absl::Now() - started;
  return response;
}

nlohmann::ordered_json MessagesJson(const std::vector<Message>& messages) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Message& message : messages) {
    list.push_back({{"role", message.role}, {"content", message.content}});
  }
  return list;
}

std::pair<std::string, std::vector<Message>> SystemAndRest(const std::vector<Message>& messages) {
  std::vector<std::string> system;
  std::vector<Message> rest;
  for (const Message& message : messages) {
    if (message.role == "system") {
      system.push_back(message.content);
    } else {
      rest.push_back(message);
    }
  }
  // Two system texts "A" and "B" become "A\n\nB"; with none the string is empty, which
  // Anthropic::BuildCall tests for.
  return {absl::StrJoin(system, "\n\n"), std::move(rest)};
}

std::string ContentText(const nlohmann::json& content) {
  if (content.is_string()) return content.get<std::string>();
  std::string text;
  // Null or any other content that is neither string nor list counts as empty text, not as an
  // error.
  if (!content.is_array()) return text;
  for (const nlohmann::json& part : content) {
    if (!part.is_object()) continue;
    auto type = part.find("type");
    auto part_text = part.find("text");
    if (type != part.end() && *type == "text" && part_text != part.end() &&
        part_text->is_string()) {
      text += part_text->get<std::string>();
    }
  }
  return text;
}

}  // namespace ks::llm
