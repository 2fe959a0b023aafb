// File: llm/exchange.h
//
// The one exchange that the cloud chat clients, the embeddings client and the model lists
// share: it sends one JSON request (or a plain GET), caps the reply at 8 MiB, turns every HTTP
// status into a sentence a non-specialist can act on, retries what may pass on another try
// (up to three tries, waits of 1 s and then three times the last, or what Retry-After asks up
// to 8 s), removes the API key from everything it hands back and reports every POST try to the
// call observer. Stateless; any number of exchanges run at once.
#pragma once

#include <absl/time/time.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/context.h"
#include "llm/http_client.h"

namespace ks::llm {

inline constexpr size_t kMaxReplyBytes = 8 * 1024 * 1024;
inline constexpr int kMaxTries = 3;
inline constexpr absl::Duration kMaxRetryWait = absl::Seconds(8);

// One planned call.
struct Call {
  std::string provider;  // the display label, used in every message and in the call record
  std::string model;
  std::string url;  // the full address, path and query included
  std::map<std::string, std::string> headers;
  nlohmann::ordered_json body;  // sent as JSON; ignored for GET
  std::string key;              // the API key in use; removed from every text that leaves
  std::string method;           // "GET" sends no body; empty means POST
  bool embed = false;           // an embeddings call (reported to the observer)
};

// The exchange with its retries: the body of a 2xx reply, exactly as received. Throws
// llm::Unavailable for anything that stops the model being reached or used, ks::Timeout /
// ks::Canceled ("the model did not answer in time: ...") when the context or the time limit
// ends the call, HttpError for a refusal without a sentence of its own, and ModelError for a
// reply over 8 MiB. No error text holds the key.
// `client` null: the process's shared client.
std::string Post(const Context& ctx, const HttpClient* client, const Call& call);

// Reports one try of `call` to the observer, with the key removed from every field. `error`
// null: the try succeeded; `status` 0: no reply came.
void ReportTry(const Context& ctx, const Call& call, const std::string& request,
               const std::string& response, int status, std::exception_ptr error,
               absl::Time started);

// The wait a reply's Retry-After value asks for: whole seconds, zero for anything else.
absl::Duration RetryAfter(std::string_view header);

// Whether a 400 reply says that the key is invalid.
bool KeyRejected(int status, std::string_view reply);

// Whether `error` is a 400 refusal whose reply names the temperature or the seed.
bool SamplingRejected(const std::exception& error);

}  // namespace ks::llm
