// File: support/model_server/fake_model_server.h
//
// A fake language-model service on 127.0.0.1 for tests of every area that calls a model. It
// records each request and answers from a script kept per path: queued replies first, in
// order, then the path's standing reply or responder, else 404. Replies can carry any status,
// headers and body, and a delay before the answer. The static helpers write the reply bodies
// of each provider's wire format (OpenAI-style chat and embeddings, Anthropic messages, Gemini
// content and embeddings, the Ollama chat, and the streamed chat forms). SilentServer accepts
// connections and never answers, for tests of time limits. Both are thread-safe; both stop on
// destruction.
//
// Example:
//   FakeModelServer server;
//   server.Queue("/v1/chat/completions", {.status = 503});
//   server.Always("/v1/chat/completions", {.body = FakeModelServer::OpenAIChat("hello")});
//   ... call a provider at server.url() ...
//   EXPECT_EQ(server.Requests("/v1/chat/completions").size(), 2);
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace ks::testing {

class LoopbackHttpServer;

struct RecordedRequest {
  std::string method;
  std::string target;                          // path and query
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  // The body read as JSON (null when it is not JSON).
  nlohmann::json Json() const;
  std::string Header(const std::string& lower_name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // waited before answering (other requests wait too)
};

using Responder = std::function<ScriptedReply(const RecordedRequest&)>;

class FakeModelServer {
 public:
  FakeModelServer();
  ~FakeModelServer();
  FakeModelServer(const FakeModelServer&) = delete;
  FakeModelServer& operator=(const FakeModelServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const;

  // The next request to `path` gets `reply` (replies queue up in order).
  void Queue(const std::string& path, ScriptedReply reply);
  // Every request to `path` that finds no queued reply gets `reply`.
  void Always(const std::string& path, ScriptedReply reply);
  // Every request to `path` that finds no queued reply is answered by `responder`.
  void Respond(const std::string& path, Responder responder);

  // The requests received so far, all or those to `path`.
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Requests(const std::string& path) const;

  // Reply bodies in each provider's wire format.
  static std::string OpenAIChat(const std::string& text, const std::string& model = "fake-model",
                                int prompt_tokens = 11, int completion_tokens = 7);
  static std::string AnthropicMessage(const std::string& text,
                                      const std::string& model = "fake-model",
                                      const std::string& stop_reason = "end_turn");
  static std::string GeminiContent(const std::string& text,
                                   const std::string& model_version = "fake-model");
  static std::string OllamaChat(const std::string& text, const std::string& model = "fake-model");
  // {"data":[{"embedding":[...],"index":i}]} with one vector per input text.
  static std::string OpenAIEmbeddings(const std::vector<std::vector<float>>& vectors);
  // {"embeddings":[[...]]}
  static std::string OllamaEmbeddings(const std::vector<std::vector<float>>& vectors);
  // {"embeddings":[{"values":[...]}]}
  static std::string GeminiEmbeddings(const std::vector<std::vector<float>>& vectors);
  // Streamed chat replies, for clients that ask with "stream": true. The whole stream is sent
  // as one body: server-sent events for the OpenAI style, JSON lines for Ollama.
  static std::string OpenAIChatStream(const std::vector<std::string>& pieces,
                                      const std::string& model = "fake-model");
  static std::string OllamaChatStream(const std::vector<std::string>& pieces,
                                      const std::string& model = "fake-model");
  // The number of texts an embeddings request carries, whatever the provider.
  static size_t EmbedInputCount(const RecordedRequest& request);

 private:
  // Records `request` and picks its reply from the script; called on the server's thread.
  ScriptedReply Answer(const RecordedRequest& request);

  mutable std::mutex mu_;
  std::map<std::string, std::deque<ScriptedReply>> queued_;  // guarded by mu_
  std::map<std::string, Responder> standing_;                // guarded by mu_
  std::vector<RecordedRequest> requests_;                    // guarded by mu_
  // Last, so that it stops answering before the script above is destroyed.
  std::unique_ptr<LoopbackHttpServer> server_;
};

// Accepts connections on 127.0.0.1 and never answers; closes them on destruction.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string url() const;

 private:
  // The socket machinery stays in the .cc file, so that tests do not compile Asio.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks::testing
