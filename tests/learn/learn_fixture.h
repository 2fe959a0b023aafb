// A learner over a temporary app.db with one source, a small invoices vocabulary, a fixed
// calendar, a fake clock, a log kept in memory and an embedding model on a fake server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "learn/learner.h"
#include "reader/vocab_json.h"
#include "store/store_fixture.h"
#include "store/verified.h"
#include "support/memory_log.h"
#include "support/model_server/fake_model_server.h"

namespace ks::learn::testing {

// `amount` also carries the chat word "sales", which is why the tests can ask for "sales by
// region", and `email` is the one column marked personal. A change to these names or samples
// alters how the questions in the tests are read and scored.
inline answer::Vocab Invoices() {
  answer::Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 1,
    "tables": [{"ref": "invoices", "rows": 100, "columns": [
      {"name": "invoice_date", "kind": "date"},
      {"name": "amount", "kind": "number", "role": "measure", "chat": "sales", "dict": true,
       "main": true},
      {"name": "customer", "kind": "text", "samples": ["Acme", "Zenith"]},
      {"name": "email", "kind": "text", "personal": true, "samples": ["a@x.in"]},
      {"name": "region", "kind": "text", "samples": ["North", "South"]}]}]})"));
  vocab.dialect = {.engine = "duckdb"};  // so that readings write their SQL
  return vocab;
}

class LearnTest : public store::testing::StoreTest {
 protected:
  LearnTest() {
    store().Write([&](store::Conn& conn) {
      const std::string now = store().Now();
      conn.Run(
          "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES ('Sales', 'files', "
          "?, ?)",
          now, now);
      // Read on the same connection straight after the insert, before another insert can replace
      // it; Verify and the lookups in the tests all use this id.
      source_ = conn.LastInsertId();
    });
    // A vector per question from the words it holds, so related questions point alike.
    server_.Respond("/api/embed", [this](const ks::testing::RecordedRequest& request) {
      const nlohmann::json body = request.Json();
      std::vector<std::vector<float>> vectors;
      for (const auto& input : body["input"]) vectors.push_back(VectorOf(input));
      return ks::testing::ScriptedReply{
          .body = ks::testing::FakeModelServer::OllamaEmbeddings(vectors)};
    });
  }

  // Looks for lower-case substrings, so "sales by region" and "what are sales per region" both
  // give {1, 0, 0, 0.1} and point the same way. The constant last part keeps a text with none of
  // the three words from giving a zero vector, which has no direction to compare.
  static std::vector<float> VectorOf(const std::string& text) {
    auto has = [&](const char* word) { return text.find(word) != std::string::npos ? 1.f : 0.f; };
    return {has("region"), has("customer"), has("month"), 0.1f};
  }

  // An empty `model_url` stands for the fake server, because a default argument cannot name the
  // member `server_`. The settings written here are rows of the shared store, not part of the
  // learner, so a second call overwrites those of the first.
  std::unique_ptr<Learner> MakeLearner(LearnerOptions options = {}, bool with_model = true,
                                       std::string model_url = "") {
    if (model_url.empty()) model_url = server_.url();
    // The services point into this fixture, so a learner must be destroyed before it; one held in
    // a local of the test body is.
    LearnerServices services{.store = &store(),
                             .settings = &settings_,
                             .log = log_.logger(),
                             .clock = &clock_,
                             .vocab_for = [](const Context&, int64_t) { return Invoices(); },
                             .calendar =
                                 [](const Context&) {
                                   // Fixed apart from `clock_`: advancing the clock leaves "last
                                   // month" at 2025-05-01..2025-06-01.
                                   return answer::Calendar{.fy_start = 4,
                                                           .today = absl::CivilDay(2025, 6, 15)};
                                 }};
    // The learner's own choice of model: the local server at the fake's address.
    store().SetSetting("model.provider", "ollama", "test");
    store().SetSetting("model.base_url", model_url, "test");
    store().SetSetting("learn.embeddings", with_model ? "on" : "off", "test");
    return std::make_unique<Learner>(std::move(services), options);
  }

  // Stores an active verified answer whose choices are the reader's reading of `question`.
  store::VerifiedAnswer Verify(const std::string& question, bool with_choices = true,
                               std::string sql = "SELECT 1") {
    static const answer::Vocab vocab = Invoices();
    store::VerifiedAnswer answer{.source_id = source_,
                                 .question = question,
                                 .question_norm = answer::NormaliseQuestion(question),
                                 .sql = std::move(sql)};
    if (with_choices) {
      // Parsed for the same day as the learner's calendar, so a period in a stored question and
      // one in an asked question resolve alike.
      answer.choices =
          answer::Parse(vocab, question, answer::Calendar{.today = absl::CivilDay(2025, 6, 15)})
              .choices.Json();
    }
    // Fills in the id of `answer`, which callers compare with the id of a match.
    store::AddVerified(store(), answer);
    return answer;
  }

  size_t EmbedCalls() const { return server_.Requests("/api/embed").size(); }

  // Steps on by one character, so overlapping hits count: "aa" is found twice in "aaa".
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  ks::testing::FakeModelServer server_;
  settings::Settings settings_{.ollama_url = "http://127.0.0.1:11434",
                               .embed_model = "nomic-embed-text"};
  ks::testing::MemoryLog log_;
  int64_t source_ = 0;
  Context ctx_;
};

}  // namespace ks::learn::testing
