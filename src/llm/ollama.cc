/*
 * Turns a chat request into one POST to the server's chat endpoint and its JSON reply into a
 * Response. Failures inside the try block are held back as an exception pointer, so that success
 * and failure both pass through ReportTry before the result is returned or the error rethrown. No
 * state changes between calls.
 */
#include "llm/ollama.h"

#include <absl/strings/str_format.h>

#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/exchange.h"
#include "llm/reply_json.h"

namespace ks::llm {
namespace {

constexpr int kDefaultNumCtx = 16384;
constexpr std::string_view kKeepAlive = "30m";

}  // namespace

Response Ollama::Complete(const Context& ctx, const Request& request) const {
  nlohmann::ordered_json options = {
      {"temperature", kTemperature},
      {"seed", kSeed},
      {"num_ctx", settings_.num_ctx > 0 ? settings_.num_ctx : kDefaultNumCtx}};
  // Without a positive limit the option is left out altogether, and the server's own default
  // decides.
  if (request.max_tokens > 0) options["num_predict"] = request.max_tokens;
  Call call{.provider = "Ollama",
            .model = settings_.model_id,
            .url = StrCat(settings_.base_url, "/api/chat")};
  call.body = {{"model", settings_.model_id},
               {"messages", MessagesJson(request.messages)},
               {"stream", false},
               {"think", false},
               {"options", std::move(options)},
               {"keep_alive", kKeepAlive}};
  // The serialized body is kept in the spec because ReportTry later records these same bytes.
  HttpRequestSpec spec{.method = "POST",
                       .url = call.url,
                       .headers = {{"Content-Type", "application/json"}},
                       .body = ToJson(call.body, {.escape_html = false})};
  const HttpClient& client = settings_.client != nullptr ? *settings_.client : DefaultHttpClient();

  absl::Time started = absl::Now();
  HttpReply reply = client.Send(ctx, spec, kMaxReplyBytes);
  // A reply over the budget is cut there; its JSON then fails to read.
  if (reply.too_large) reply.body.resize(kMaxReplyBytes);
  std::exception_ptr error;
  Response response;
  try {
    // The transport failure is tested before the status: a reply that broke off while being read
    // can carry status 200 and still be incomplete.
    if (!reply.failure.empty()) {
      if (reply.context_ended || reply.timed_out) {
        std::string text =
            StrCat("the model did not answer in time: ",
                   reply.context_ended
                       ? (ctx.Canceled() ? "context canceled" : "context deadline exceeded")
                       : reply.failure);
        // Cancellation by the caller and a deadline become different error types, so callers can
        // tell them apart.
        if (ctx.Canceled()) throw ks::Canceled(text);
        throw ks::Timeout(text);
      }
      // Status 0 means that no reply came at all, which counts as unavailable; with a status, the
      // answer had begun and reading it failed.
      if (reply.status == 0) ThrowUnavailable(reply.failure);
      throw ModelError(StrCat("reading the Ollama answer: ", reply.failure));
    }
    if (reply.status == 404) {
      ThrowUnavailable(absl::StrFormat("model %s is not installed (ollama pull %s)",
                                       Quote(settings_.model_id), settings_.model_id));
    }
    if (reply.status != 200) {
      throw ModelError(
          absl::StrFormat("ollama returned %s: %s", reply.status_line, Truncate(reply.body)));
    }
    nlohmann::json parsed = ParseReply(reply.body, "unreadable ollama response");
    // A reply without a message object gives an empty text here, not an error, and absent token
    // counts read as 0.
    response.text = StringField(ObjectField(parsed, "message"), "content");
    response.model = StringField(parsed, "model");
    response.prompt_tokens = static_cast<int>(IntField(parsed, "prompt_eval_count"));
    response.completion_tokens = static_cast<int>(IntField(parsed, "eval_count"));
    response.duration = absl::Now() - started;
  } catch (...) {  // reported with the try below, then rethrown
    error = std::current_exception();
  }
  ReportTry(ctx, call, spec.body, reply.body, reply.status, error, started);
  if (error != nullptr) std::rethrow_exception(error);
  return response;
}

}  // namespace ks::llm
