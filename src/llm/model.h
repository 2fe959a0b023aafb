// File: llm/model.h
//
// One interface over every language model the system can use. A Provider answers chat
// requests; an Embedder turns texts into vectors. Implementations hold only their settings and
// an HTTP client, so one value serves any number of concurrent calls. Each call takes a
// ks::Context that carries the caller's deadline and cancellation, the purpose of the call
// (WithPurpose) and optionally a per-request observer (llm/observer.h).
//
// Example:
//   std::unique_ptr<Provider> model = llm::New("openai", "", "gpt-5", key, "");
//   Response reply = model->Complete(llm::WithPurpose(ctx, "read the question"),
//                                    {.messages = {{"system", prompt}, {"user", question}}});
#pragma once

#include <absl/time/time.h>

#include <string>
#include <vector>

#include "base/context.h"

namespace ks::llm {

struct Message {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
};

struct Request {
  // In conversation order; system messages may stand anywhere.
  std::vector<Message> messages;
  // The most reply tokens wanted; 0 or less names no limit.
  int max_tokens = 0;
};

struct Response {
  std::string text;
  std::string model;  // the model that answered, as the provider names it
  int prompt_tokens = 0;
  int completion_tokens = 0;
  absl::Duration duration;  // from the start of Complete to the parsed reply, retries included
};

class Provider {
 public:
  virtual ~Provider() = default;
  // Throws the errors of llm/errors.h (and ks::Timeout / ks::Canceled when the context ends).
  virtual Response Complete(const Context& ctx, const Request& request) const = 0;
  // The configured model id.
  virtual std::string Model() const = 0;
  // The provider id of the catalogue ("ollama", "openai", ...).
  virtual std::string Name() const = 0;
};

class Embedder {
 public:
  virtual ~Embedder() = default;
  // One vector per text, in the order of the texts.
  virtual std::vector<std::vector<float>> Embed(const Context& ctx,
                                                const std::vector<std::string>& texts) const = 0;
  virtual std::string Model() const = 0;
  // The provider id.
  virtual std::string Provider() const = 0;
};

// The purpose of a model call, as the activity record shows it ("read the question").
inline Context WithPurpose(const Context& ctx, std::string purpose) {
  return ctx.WithPurpose(std::move(purpose));
}
inline const std::string& PurposeOf(const Context& ctx) { return ctx.purpose(); }

}  // namespace ks::llm
