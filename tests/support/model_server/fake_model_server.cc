/*
 * Serves scripted HTTP replies on loopback and keeps a log of the requests. The server's handler
 * turns an incoming request into a RecordedRequest, Answer logs it and picks a ScriptedReply, and
 * Reply turns that into the HTTP response. The script and the log share one mutex, so a test can
 * add replies or read the log while the server runs. The static helpers build body text and touch
 * no server state. SilentServer stands apart, with its own Asio context and thread.
 */
#include "support/model_server/fake_model_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>

#include "support/http_server.h"

namespace ks::testing {
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

RecordedRequest Record(const HttpRequest& request) {
  RecordedRequest recorded;
  recorded.method = std::string(request.method_string());
  recorded.target = std::string(request.target());
  // "/v1/chat?key=1" gives "/v1/chat"; without a '?' find returns npos and substr keeps the whole
  // target.
  recorded.path = recorded.target.substr(0, recorded.target.find('?'));
  for (const auto& field : request) {
    // Lower-casing makes the exact lookup in Header work whatever case the client sent. When a
    // header repeats, the last value wins.
    recorded.headers[Lower(std::string(field.name_string()))] = std::string(field.value());
  }
  recorded.body = request.body();
  return recorded;
}

HttpResponse Reply(ScriptedReply reply, unsigned version) {
  HttpResponse response{static_cast<http::status>(reply.status), version};
  response.set(http::field::content_type, "application/json");
  // Set after the default content type, and set replaces a field of the same name, so a script can
  // supply its own Content-Type.
  for (const auto& [name, value] : reply.headers) response.set(name, value);
  response.body() = std::move(reply.body);
  return response;
}

}  // namespace

nlohmann::json RecordedRequest::Json() const {
  // Malformed text gives nlohmann's discarded value instead of an exception; is_object() is false
  // for it, which EmbedInputCount relies on.
  return nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
}

// The match is exact, so "Content-Type" finds nothing where "content-type" does. A missing header
// and an empty one look the same.
std::string RecordedRequest::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? "" : it->second;
}

// The handler captures this and may run as soon as the server exists; server_ is the last member,
// so the mutex and the maps are already built by then.
FakeModelServer::FakeModelServer()
    : server_(std::make_unique<LoopbackHttpServer>([this](const HttpRequest& request) {
        return Reply(Answer(Record(request)), request.version());
      })) {}

// Defined here because the header only forward-declares LoopbackHttpServer, and unique_ptr needs
// the complete type to delete it.
FakeModelServer::~FakeModelServer() = default;

std::string FakeModelServer::url() const {
  return "http://127.0.0.1:" + std::to_string(server_->port());
}

void FakeModelServer::Queue(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mu_);
  queued_[path].push_back(std::move(reply));
}

// Shares the standing slot with Respond: whichever is called last for a path replaces the other.
void FakeModelServer::Always(const std::string& path, ScriptedReply reply) {
  Respond(path, [reply](const RecordedRequest&) { return reply; });
}

void FakeModelServer::Respond(const std::string& path, Responder responder) {
  std::lock_guard lock(mu_);
  standing_[path] = std::move(responder);
}

std::vector<RecordedRequest> FakeModelServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::vector<RecordedRequest> FakeModelServer::Requests(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  // Works on the snapshot from the other overload, which takes the lock itself; locking here too
  // would deadlock on the non-recursive mutex. The elements are copies, so they can be moved out.
  for (RecordedRequest& request : Requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

ScriptedReply FakeModelServer::Answer(const RecordedRequest& recorded) {
  ScriptedReply reply{.status = 404, .body = R"({"error":"no such path on the fake server"})"};
  Responder responder;
  {
    std::lock_guard lock(mu_);
    // Logged before a reply is chosen, so requests that end in 404 are recorded too.
    requests_.push_back(recorded);
    if (auto queue = queued_.find(recorded.path);
        queue != queued_.end() && !queue->second.empty()) {
      reply = std::move(queue->second.front());
      // A queued reply serves one request. Once the queue is empty its entry stays in the map, and
      // the size check above lets the standing responder take over.
      queue->second.pop_front();
    } else if (auto standing = standing_.find(recorded.path); standing != standing_.end()) {
      // Copied so that it can run after the lock is released; a responder may then call Queue or
      // Requests on this same server.
      responder = standing->second;
    }
  }
  if (responder) reply = responder(recorded);  // outside the lock: it may be slow
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  return reply;
}

std::string FakeModelServer::OpenAIChat(const std::string& text, const std::string& model,
                                        int prompt_tokens, int completion_tokens) {
  // In nlohmann's braces a list of name-value pairs becomes an object, and one more pair of braces
  // around it makes the array of one choice.
  return nlohmann::json{
      {"model", model},
      {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}}}}},
      {"usage", {{"prompt_tokens", prompt_tokens}, {"completion_tokens", completion_tokens}}}}
      .dump();
}

std::string FakeModelServer::AnthropicMessage(const std::string& text, const std::string& model,
                                              const std::string& stop_reason) {
  return nlohmann::json{{"model", model},
                        {"content", {{{"type", "text"}, {"text", text}}}},
                        {"stop_reason", stop_reason},
                        {"usage", {{"input_tokens", 11}, {"output_tokens", 7}}}}
      .dump();
}

std::string FakeModelServer::GeminiContent(const std::string& text,
                                           const std::string& model_version) {
  return nlohmann::json{{"candidates",
                         {{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
                           {"finishReason", "STOP"}}}},
                        {"usageMetadata", {{"promptTokenCount", 11}, {"candidatesTokenCount", 7}}},
                        {"modelVersion", model_version}}
      .dump();
}

std::string FakeModelServer::OllamaChat(const std::string& text, const std::string& model) {
  return nlohmann::json{{"model", model},
                        {"message", {{"role", "assistant"}, {"content", text}}},
                        {"done", true},
                        {"prompt_eval_count", 11},
                        {"eval_count", 7}}
      .dump();
}

std::string FakeModelServer::OpenAIEmbeddings(const std::vector<std::vector<float>>& vectors) {
  // Starting from an explicit array makes an empty input come out as [] and not null.
  nlohmann::json data = nlohmann::json::array();
  for (size_t i = 0; i < vectors.size(); ++i) {
    data.push_back({{"object", "embedding"}, {"embedding", vectors[i]}, {"index", i}});
  }
  return nlohmann::json{{"object", "list"}, {"data", data}}.dump();
}

std::string FakeModelServer::OllamaEmbeddings(const std::vector<std::vector<float>>& vectors) {
  return nlohmann::json{{"embeddings", vectors}}.dump();
}

std::string FakeModelServer::GeminiEmbeddings(const std::vector<std::vector<float>>& vectors) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& vector : vectors) list.push_back({{"values", vector}});
  return nlohmann::json{{"embeddings", list}}.dump();
}

std::string FakeModelServer::OpenAIChatStream(const std::vector<std::string>& pieces,
                                              const std::string& model) {
  std::string stream;
  for (const std::string& piece : pieces) {
    nlohmann::json chunk = {{"model", model},
                            {"choices", {{{"index", 0}, {"delta", {{"content", piece}}}}}}};
    // The blank line ends an event. Two pieces give three events, the last being the [DONE]
    // marker.
    stream += "data: " + chunk.dump() + "\n\n";
  }
  return stream + "data: [DONE]\n\n";
}

std::string FakeModelServer::OllamaChatStream(const std::vector<std::string>& pieces,
                                              const std::string& model) {
  std::string stream;
  for (const std::string& piece : pieces) {
    stream += nlohmann::json{{"model", model},
                             {"message", {{"role", "assistant"}, {"content", piece}}},
                             {"done", false}}
                  .dump() +
              "\n";
  }
  // The closing line has done set to true and no message, so its text is not part of the reply.
  return stream + nlohmann::json{{"model", model}, {"done", true}}.dump() + "\n";
}

size_t FakeModelServer::EmbedInputCount(const RecordedRequest& request) {
  nlohmann::json body = request.Json();
  if (!body.is_object()) return 0;
  if (body.contains("requests")) return body["requests"].size();
  // A lone string counts as one text: "input":"a" gives 1 and "input":["a","b"] gives 2.
  if (body.contains("input")) return body["input"].is_array() ? body["input"].size() : 1;
  return 0;
}

struct SilentServer::Impl {
  // Port 0 lets the system choose a free port. This acceptor constructor also binds and listens,
  // so clients can connect before the thread runs.
  Impl() : acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {}

  void Accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      held.push_back(std::move(socket));
      // Accepts the next connection; after an error nothing is queued and run() can return.
      Accept();
    });
  }

  boost::asio::io_context io;
  tcp::acceptor acceptor;
  std::vector<tcp::socket> held;  // touched only on the io thread
  std::thread thread;
};

SilentServer::SilentServer() : impl_(std::make_unique<Impl>()) {
  // Queued before the thread starts, because run() returns at once when the context has no work.
  impl_->Accept();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

SilentServer::~SilentServer() {
  impl_->io.stop();
  // The thread uses impl_ through a raw pointer, so it must end before impl_ is destroyed; the
  // held sockets close with it.
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string SilentServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

}  // namespace ks::testing
