/*
 * Adapts an open App to the interfaces the answer engine is built on. EngineServicesOf bundles
 * pointers and callbacks into the App, and AppSourceRoad forwards each source, query, conversation
 * and masking call to the App's source cache or to the free functions of the application. Nothing
 * here extends the App's life, although the road itself is held by a shared pointer.
 */
#include "app/engine_services.h"

#include <memory>

#include "app/app.h"
#include "app/masking.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "llm/model.h"

namespace ks::app {
namespace {

// The road of queries.h over the App's source cache.
class AppSourceRoad : public answer::SourceRoad {
 public:
  explicit AppSourceRoad(App& app) : app_(app) {}

  OpenedSource Open(const Context& ctx, int64_t source_id) override {
    return app_.sources().Open(ctx, source_id);
  }

  OpenedSource SourceFor(const Context& ctx, const store::User* user, int64_t source_id) override {
    // The app:: qualifier is needed here and in the methods below: the unqualified name would find
    // the member function, which hides the free function of the same name.
    return app::SourceFor(app_, ctx, user, source_id);
  }

  void AllowQuestion(const store::User& user) override { app::AllowQuestion(app_, user); }

  Ran RunQuery(const Context& ctx, const store::User* user, const std::string& session_key,
               const OpenedSource& opened, const std::string& sql, int max_rows) override {
    return app::RunQuery(app_, ctx, user, session_key, opened, sql, max_rows);
  }

  int64_t ConversationFor(const store::User& user, int64_t conversation_id,
                          std::string_view title) override {
    return app::ConversationFor(app_, user, conversation_id, title);
  }

  std::vector<MaskMode> MaskedColumns(const store::User* user, const OpenedSource& opened,
                                      const std::string& sql,
                                      const plugin::Result& result) override {
    // Dereferences the opened source, so `opened` must hold one when masking is asked for.
    return app::MaskedColumns(app_.store(), user, *opened.source, opened.stored.id, sql, result);
  }

 private:
  App& app_;
};

}  // namespace

answer::EngineServices EngineServicesOf(App& app) {
  return {.store = &app.store(),
          .log = app.log(),
          .results = &app.results(),
          .activity = &app.activity(),
          .sources = std::make_shared<AppSourceRoad>(app),
          .model = [&app](const Context& ctx) { return app.Model(ctx); },
          .desktop = app.desktop()};
}

}  // namespace ks::app
