/*
 * Turns texts into vectors through the embeddings protocol of the configured provider. Embed cuts
 * the input into batches, and EmbedBatch plans one Call per batch, sends it through Post and reads
 * the reply with Floats. The result keeps the order of the texts, so callers can pair the two by
 * position. An error in one batch ends the whole request, and the vectors of earlier batches are
 * dropped.
 */
#include "llm/embedder.h"

#include <absl/strings/str_format.h>

#include "base/strings.h"
#include "llm/errors.h"
#include "llm/exchange.h"
#include "llm/reply_json.h"
#include "llm/url.h"

namespace ks::llm {
namespace {

constexpr std::string_view kKeepAlive = "30m";

std::vector<float> Floats(const nlohmann::json& list, std::string_view what) {
  std::vector<float> vector;
  // A value that is not a list gives an empty vector, which EmbedBatch later refuses as an empty
  // embedding.
  if (!list.is_array()) return vector;
  vector.reserve(list.size());
  for (const nlohmann::json& value : list) {
    if (!value.is_number()) throw ModelError(StrCat(what, ": a vector holds ", value.dump()));
    vector.push_back(value.get<float>());
  }
  return vector;
}

}  // namespace

std::vector<std::vector<float>> ServiceEmbedder::Embed(
    const Context& ctx, const std::vector<std::string>& texts) const {
  std::vector<std::vector<float>> vectors;
  // 200 texts go out as the ranges 0–96, 96–192 and 192–200; an empty input sends nothing and
  // returns an empty list.
  for (size_t start = 0; start < texts.size(); start += kEmbedBatch) {
    size_t end = std::min(texts.size(), start + kEmbedBatch);
    std::vector<std::string> batch(texts.begin() + start, texts.begin() + end);
    for (std::vector<float>& vector : EmbedBatch(ctx, batch)) vectors.push_back(std::move(vector));
  }
  return vectors;
}

std::vector<std::vector<float>> ServiceEmbedder::EmbedBatch(
    const Context& ctx, const std::vector<std::string>& texts) const {
  const EmbedderSettings& s = settings_;
  Call call{.provider = s.label, .model = s.model, .key = s.key, .embed = true};
  // Azure takes the model from the address, as a deployment, so the body holds only the input.
  if (s.kind == "azure") {
    call.url = StrCat(s.base, "/openai/deployments/", PathSegment(s.model),
                      "/embeddings?api-version=", QueryValue(s.version));
    call.headers["api-key"] = s.key;
    call.body = {{"input", texts}};
  } else if (s.kind == "gemini") {
    call.url = StrCat(s.base, "/v1beta/models/", PathSegment(s.model), ":batchEmbedContents");
    call.headers["x-goog-api-key"] = s.key;
    nlohmann::ordered_json requests = nlohmann::ordered_json::array();
    // The batch protocol wants a complete request for each text, so the model name is repeated in
    // every entry.
    for (const std::string& text : texts) {
      requests.push_back(
          {{"model", StrCat("models/", s.model)},
           {"content", {{"parts", nlohmann::ordered_json::array({{{"text", text}}})}}}});
    }
    call.body = {{"requests", std::move(requests)}};
  } else if (s.kind == "ollama") {
    call.url = StrCat(s.base, "/api/embed");
    call.body = {{"model", s.model}, {"input", texts}, {"keep_alive", kKeepAlive}};
  } else {
    call.url = StrCat(s.base, "/v1/embeddings");
    // A server that needs no key gets no Authorization header at all, rather than an empty bearer
    // token.
    if (!s.key.empty()) call.headers["Authorization"] = "Bearer " + s.key;
    call.body = {{"model", s.model}, {"input", texts}};
  }
  std::string body = Post(ctx, s.client, call);

  std::vector<std::vector<float>> vectors;
  std::string what = absl::StrFormat("unreadable %s embedding response", s.label);
  nlohmann::json reply = ParseReply(body, what);
  if (s.kind == "gemini") {
    for (const nlohmann::json& entry : ArrayField(reply, "embeddings")) {
      // An entry without values still takes its place as an empty vector, so the count stays right
      // and the last check reports it.
      vectors.push_back(entry.is_object() && entry.contains("values")
                            ? Floats(entry.at("values"), what)
                            : std::vector<float>{});
    }
  } else if (const nlohmann::json& lists = ArrayField(reply, "embeddings"); !lists.empty()) {
    for (const nlohmann::json& list : lists) vectors.push_back(Floats(list, what));
  } else {
    const nlohmann::json& data = ArrayField(reply, "data");
    vectors.resize(data.size());
    for (size_t position = 0; position < data.size(); ++position) {
      // Entries may come in any order: indexes 2, 0, 1 fill places 2, 0 and 1. An index outside
      // the list, such as -1 or 7 of three, falls back to the entry's own position. If two entries
      // claim one place, another stays empty and is refused below.
      int64_t index = IntField(data[position], "index");
      size_t place = index >= 0 && static_cast<size_t>(index) < data.size()
                         ? static_cast<size_t>(index)
                         : position;
      auto embedding = data[position].find("embedding");
      vectors[place] =
          embedding != data[position].end() ? Floats(*embedding, what) : std::vector<float>{};
    }
  }
  // One vector per text is what lets Embed append batches without shifting later vectors onto the
  // wrong texts.
  if (vectors.size() != texts.size()) {
    throw ModelError(absl::StrFormat("%s returned %d embeddings for %d texts", s.label,
                                     vectors.size(), texts.size()));
  }
  for (const std::vector<float>& vector : vectors) {
    if (vector.empty()) throw ModelError(StrCat(s.label, " returned an empty embedding"));
  }
  return vectors;
}

}  // namespace ks::llm
