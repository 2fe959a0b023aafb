// File: activity/texts.h
//
// Reads the stored bodies of model calls for people: RequestParts takes a
// request body apart into role and text pieces, ReplyText finds the reply text
// in a response body, whichever provider's JSON shape they have (chat
// messages, a top-level system prompt, Gemini contents and batch embeddings,
// embedding inputs). Both are lenient: a body they cannot read, or one with a
// key of the wrong kind anywhere, gives no pieces or an empty text.
//
// Pure functions; callable from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::activity {

struct RequestPart {
  std::string role;  // "system", a message's role, or "text" for a text to embed
  std::string text;
  bool operator==(const RequestPart&) const = default;
};

// The pieces of a request body in order; nothing when the body does not read.
std::optional<std::vector<RequestPart>> RequestParts(std::string_view body);

// The reply text of a response body; empty when it does not read or holds none.
std::string ReplyText(std::string_view body);

// The text of a content value: a string itself, or the `text` fields of a list
// of objects joined; anything else gives "".
std::string ContentText(const nlohmann::json& content);

// The words people read for a privacy flag's kind ("email" gives "E-mail address"); "" for a
// kind without one.
std::string KindLabel(std::string_view kind);

}  // namespace ks::activity
