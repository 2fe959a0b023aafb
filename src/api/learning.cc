#include "api/learning.h"

#include "app/queries.h"
#include "backup/manager.h"
#include "errcodes/error.h"
#include "learn/same_rows.h"
#include "llm/model.h"
#include "resultarea/area.h"

namespace ks::api {
namespace {

// Runs `sql` through the query road and drops at once what the result area kept of it.
app::Ran RunAndDrop(app::App& app, const Context& ctx, const store::User& user,
                    const std::string& session_key, const answer::OpenedSource& opened,
                    const std::string& sql, int max_rows) {
  app::Ran ran = app::RunQuery(app, ctx, &user, session_key, opened, sql, max_rows);
  if (!ran.result_id.empty()) {
    try {
      app.results().Drop(session_key, ran.result_id);
    } catch (const std::exception& e) {
      // Best effort: a kept result left behind expires with the result area's time limit.
      app.log().Warn("result not dropped from the result area", {slog::Err("err", e)});
    }
    ran.result_id.clear();
  }
  return ran;
}

// The fingerprint of every row `sql` gives on the source, run as the system user under the
// background checks' result-area key.
std::string FingerprintAsSystem(app::App& app, answer::Engine& engine, const Context& ctx,
                                int64_t source_id, std::string_view sql) {
  const store::User system = answer::SystemUser();
  const answer::OpenedSource opened = engine.vocab().VocabFor(ctx, source_id).opened;
  return learn::ResultFingerprint(
      RunAndDrop(app, ctx, system, "expert-check", opened, std::string(sql), 0).rows);
}

// The chat model for a model check: none when the model is switched off.
std::unique_ptr<llm::Provider> ChatModel(app::App& app, const Context& ctx) {
  try {
    return app.Model(ctx);
  } catch (const Error& e) {
    if (e.Is("KS3-4004")) return nullptr;
    throw;
  }
}

learn::LearnerServices ServicesOf(app::App& app, answer::Engine& engine) {
  answer::Engine* made = &engine;
  return {
      .store = &app.store(),
      .settings = &app.settings(),
      .log = app.log(),
      .vocab_for = [made](
                       const Context& ctx,
                       int64_t source_id) { return made->vocab().VocabFor(ctx, source_id).vocab; },
      .calendar = [made](const Context& ctx) { return made->TodayCalendar(ctx); },
      .desktop = app.desktop(),
      .fingerprint_of =
          [&app, made](const Context& ctx, int64_t source_id, std::string_view sql) {
            return FingerprintAsSystem(app, *made, ctx, source_id, sql);
          },
      .source_for = [&app](
                        const Context& ctx, const store::User& user,
                        int64_t source_id) { return app::SourceFor(app, ctx, &user, source_id); },
      .run_query =
          [&app](const Context& ctx, const store::User& user, const std::string& session_key,
                 const answer::OpenedSource& opened, const std::string& sql) {
            return RunAndDrop(app, ctx, user, session_key, opened, sql, 0);
          },
      .expert_answer =
          [made](const Context& ctx, const store::User& asker, int64_t answer_id,
                 std::string_view sql, const store::User& expert) {
            return made->ExpertAnswer(ctx, asker, answer_id, sql, expert);
          },
      .compute = [made](
                     const Context& ctx, int64_t source_id,
                     const std::optional<answer::Choices>& choices,
                     std::string_view sql) { return made->Compute(ctx, source_id, choices, sql); },
      .chat_model = [&app](const Context& ctx) { return ChatModel(app, ctx); },
      .model_reader = engine.model_reader(),
      .assemble = [made](const Context& ctx,
                         int64_t source_id) { return made->vocab().VocabFor(ctx, source_id); },
  };
}

}  // namespace

LearningParts MakeLearning(app::App& app, answer::Engine& engine) {
  answer::Engine* made = &engine;
  auto learner = std::make_shared<learn::Learner>(ServicesOf(app, engine), learn::LearnerOptions{});
  auto checker = std::make_shared<learn::ExpertChecker>(
      *learner,
      learn::CheckServices{
          .run_query =
              [&app](const Context& ctx, const store::User& user, const std::string& session_key,
                     const answer::OpenedSource& opened, const std::string& sql, int max_rows) {
                return RunAndDrop(app, ctx, user, session_key, opened, sql, max_rows);
              },
          .assemble = [made](const Context& ctx,
                             int64_t source_id) { return made->vocab().VocabFor(ctx, source_id); },
          .wait = backup::WaitOrStop,
      });
  engine.SetVerified(learner);
  app.SetService(learner);
  app.SetService(checker);
  // The job and the hook hold the checker weakly: the application releases its services at
  // Close, after its background work and requests have ended.
  std::weak_ptr<learn::ExpertChecker> weak = checker;
  app.AddJob([weak](const Context& ctx) {
    if (auto held = weak.lock()) held->RunChecks(ctx);
  });
  app.OnTested([weak](const Context& ctx, const store::Source& source, bool changed) {
    if (auto held = weak.lock()) held->SourceTested(ctx, source, changed);
  });
  return {std::move(learner), std::move(checker)};
}

}  // namespace ks::api
