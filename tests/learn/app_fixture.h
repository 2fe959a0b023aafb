// A learner over the answer engine's test application: a files source loaded from a CSV of
// orders, the engine's Compute and model reader, and a chat model on a fake server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer_engine/engine_fixture.h"
#include "app/queries.h"
#include "learn/learner.h"
#include "learn/same_rows.h"
#include "llm/factory.h"
#include "store/review.h"
#include "support/memory_log.h"
#include "support/model_server/fake_model_server.h"

namespace ks::learn::testing {

// A learner over the engine fixture's application: a files source loaded from a CSV of orders.
class PublishTest : public answer::testing::EngineTest {
 protected:
  // Connects the learner to the engine and application built by the base fixture. The callbacks
  // capture the fixture itself, so they see its members as they are when called and not as they
  // were during construction.
  PublishTest() {
    admin_ = AddUser("root", "admin");
    LearnerServices services{
        .store = &app_->store(),
        .settings = &cfg_,
        .log = log_.logger(),
        .clock = &clock_,
        .vocab_for = [this](const Context& ctx,
                            int64_t id) { return engine_->vocab().VocabFor(ctx, id).vocab; },
        .calendar = [this](const Context& ctx) { return engine_->TodayCalendar(ctx); }};
    services.compute = [this](const Context& ctx, int64_t id,
                              const std::optional<answer::Choices>& choices, std::string_view sql) {
      return engine_->Compute(ctx, id, choices, sql);
    };
    // Runs the query as the system user and reduces its rows to a fingerprint, so that tests can
    // compare results without holding the rows.
    services.fingerprint_of = [this](const Context& ctx, int64_t id, std::string_view sql) {
      const store::User system = answer::SystemUser();
      const answer::OpenedSource opened = engine_->vocab().VocabFor(ctx, id).opened;
      return ResultFingerprint(
          app::RunQuery(*app_, ctx, &system, "expert-check", opened, std::string(sql), 0).rows);
    };
    services.source_for = [this](const Context& ctx, const store::User& user, int64_t id) {
      return app::SourceFor(*app_, ctx, &user, id);
    };
    services.run_query = [this](const Context& ctx, const store::User& user,
                                const std::string& session_key, const answer::OpenedSource& opened,
                                const std::string& sql) {
      answer::Ran ran = app::RunQuery(*app_, ctx, &user, session_key, opened, sql, 0);
      // The application may keep the result under the session. It is dropped here because the
      // learner needs only what the run returned, and the id is then cleared so that the caller is
      // not left with one that leads nowhere.
      if (!ran.result_id.empty()) app_->results().Drop(session_key, ran.result_id);
      ran.result_id.clear();
      return ran;
    };
    services.expert_answer = [this](const Context& ctx, const store::User& asker, int64_t answer_id,
                                    std::string_view sql, const store::User& expert) {
      return engine_->ExpertAnswer(ctx, asker, answer_id, sql, expert);
    };
    services.model_reader = engine_->model_reader();
    services.assemble = [this](const Context& ctx, int64_t id) {
      return engine_->vocab().VocabFor(ctx, id);
    };
    // A null provider stands for no model being set up. The flag is read at each call, so a test
    // can set it after the fixture is constructed.
    services.chat_model = [this](const Context&) -> std::unique_ptr<llm::Provider> {
      if (!with_model_) return nullptr;
      return llm::New("ollama", server_.url(), "fake-model", "", "");
    };
    learner_ = std::make_unique<Learner>(std::move(services), LearnerOptions{});
  }

  // A typed question with one good answer (no stored reading).
  int64_t Asked(const std::string& text) {
    // Both rows are inserted in a single write and share one timestamp. The return value is the
    // question's id, not the answer's.
    return app_->store().Write([&](store::Conn& conn) {
      const std::string now = app_->store().Now();
      conn.Run("INSERT INTO questions (source_id, text, created_at) VALUES (?, ?, ?)", source_.id,
               text, now);
      // Must be read before the next insert, which would replace it with the answer's id.
      const int64_t id = conn.LastInsertId();
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, created_at) VALUES (?, ?, "
          "'ok', ?)",
          id, source_.id, now);
      return id;
    });
  }

  // Stores a review item whose assumed JSON holds nothing but the question. The id is read from
  // the local item after the store call, which receives that same object.
  int64_t Item(const std::string& question) {
    store::ReviewItem item{.source_id = source_.id,
                           .assumed = nlohmann::json{{"question", question}}.dump()};
    store::AddReviewItem(app_->store(), item);
    return item.id;
  }

  // Builds a fix of kind rule. The kind passed in belongs to the machine-readable rule inside it,
  // not to the fix.
  static Fix Rule(std::string kind, std::string word, std::string phrase) {
    Fix fix{.kind = "rule"};
    fix.rule = answer::RuleMachine{
        .kind = std::move(kind), .word = std::move(word), .phrase = std::move(phrase)};
    return fix;
  }

  ks::testing::FakeModelServer server_;
  // False by default, so a test gets no chat model unless it asks for one.
  bool with_model_ = false;
  ks::testing::MemoryLog log_;
  store::User admin_;
  // Declared last so that it is destroyed first, while the log, the fake server and the other
  // members its callbacks use still exist.
  std::unique_ptr<Learner> learner_;
};

}  // namespace ks::learn::testing
