// The home page, source brief and suggested-question routes. The brief scheduler holds the
// logic; these handlers read the request, write the audit trail of the two administrator
// actions and keep each person's hidden questions.
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>

#include <limits>
#include <mutex>

#include "answer/question_compare.h"
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/errors.h"
#include "boards/service.h"
#include "brief/scheduler.h"
#include "errcodes/error.h"
#include "store/home_state.h"
#include "store/sources.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// Both parts count: a source switched off is passed over even while its status still reads
// healthy.
bool Healthy(const store::Source& source) { return source.enabled && source.status == "healthy"; }

// The refresh body's source id; 0 without a body.
int64_t RefreshTarget(const Call& call) {
  if (call.request().body().empty()) return 0;
  return IntField(Decode(call, {"source_id"}), "source_id");
}

// Shared by the two refresh handlers, so an unknown source gives the same error code from either.
[[noreturn]] void NoSuchSource() { throw ks::Fail("KS3-3001"); }

}  // namespace

// Returns the application's scheduler, building it on first use. The reference outlives the local
// shared_ptr only because the application keeps its own share.
brief::Scheduler& Server::Briefs() {
  // The engine, boards service and application are fetched before the lock is taken, so nothing
  // these calls do runs while `made` is held.
  answer::Engine& engine = Answers();
  boards::Service& boards = BoardService();
  app::App& app = AppObject();
  // One scheduler per application object, made under one lock like the answer engine.
  static std::mutex made;
  std::lock_guard lock(made);
  // Looked up under the lock: of two first requests at once, the second finds the scheduler the
  // first one stored.
  if (auto scheduler = app.Service<brief::Scheduler>()) return *scheduler;
  // The deps are plain pointers, so the application, engine and boards service must live as long
  // as the scheduler.
  auto scheduler = std::make_shared<brief::Scheduler>(
      brief::SchedulerDeps{.app = &app, .engine = &engine, .boards = &boards});
  // Registered before it is stored: if this throws, SetService is not reached and the next call
  // starts afresh.
  scheduler->Register(app);
  app.SetService(scheduler);
  return *scheduler;
}

void Server::GetBrief(Call& call) {
  const int64_t source_id = QueryInt(call, "source_id");
  Json sources = Json::array();
  for (const brief::SourceBrief& brief : Briefs().Read(call.context, SignedIn(call), source_id)) {
    sources.push_back(brief::ToJson(brief));
  }
  WriteJson(
      call, 200,
      {{"source_id", source_id}, {"all_my_data", source_id == 0}, {"sources", std::move(sources)}});
}

void Server::GetHome(Call& call) {
  const brief::HomePage page =
      Briefs().Home(call.context, SignedIn(call), QueryInt(call, "source_id"));
  WriteJson(call, 200, brief::ToJson(page));
}

// With an id, that one source is refreshed without asking Healthy; with 0, every healthy source
// is.
void Server::RefreshBrief(Call& call) {
  const int64_t source_id = RefreshTarget(call);
  store::Store& store = AppObject().store();
  std::vector<store::Source> chosen;
  if (source_id != 0) {
    try {
      chosen.push_back(store::FindSource(store, source_id, /*open_secrets=*/false));
    } catch (const KindError&) {  // missing or unreadable alike
      NoSuchSource();
    }
  } else {
    for (store::Source& source : store::Sources(store)) {
      if (Healthy(source)) chosen.push_back(std::move(source));
    }
  }
  brief::Scheduler& scheduler = Briefs();
  Json results = Json::array();
  for (const store::Source& source : chosen) {
    // The refreshes run in turn inside the request, so the reply waits for the last one and
    // carries one result per source.
    results.push_back(brief::ToJson(scheduler.Refresh(call.context, source.id, "manual")));
  }
  // A target of 0 in the audit trail stands for a refresh of all healthy sources.
  Audit(call, "brief.refresh", absl::StrCat(source_id),
        {{"sources", static_cast<int64_t>(chosen.size())}});
  WriteJson(call, 200, {{"results", std::move(results)}});
}

// Stricter than RefreshBrief: a named source must also be healthy, and one that is not gets the
// same error as one that does not exist. Without an id, having no healthy source is no error and
// answers with zeros.
void Server::RefreshSuggestions(Call& call) {
  const int64_t source_id = RefreshTarget(call);
  brief::Scheduler& scheduler = Briefs();
  // Checked before the sources are read, so the switched-off message comes first even when the id
  // is wrong.
  if (!scheduler.SuggestionsOn()) {
    throw ks::Fail("KS3-5002", "AI suggestions are switched off (Admin → AI model)");
  }
  std::vector<int64_t> chosen;
  for (const store::Source& source : store::Sources(AppObject().store())) {
    if (Healthy(source) && (source_id == 0 || source.id == source_id)) chosen.push_back(source.id);
  }
  if (source_id != 0 && chosen.empty()) NoSuchSource();
  int64_t queued = 0;
  // Counts just the sources for which QueueSuggestions returned true: with three chosen and one
  // turned down, the reply says queued 2, sources 3.
  for (int64_t id : chosen) queued += scheduler.QueueSuggestions(id) ? 1 : 0;
  const auto sources = static_cast<int64_t>(chosen.size());
  Audit(call, "home.suggestions_refresh", absl::StrCat(source_id),
        {{"sources", sources}, {"queued", queued}});
  WriteJson(call, 200, {{"queued", queued}, {"sources", sources}});
}

void Server::HideSuggestion(Call& call) {
  // The normalised form is what gets stored, so wordings that normalise alike count as one hidden
  // question.
  const std::string question =
      answer::NormaliseQuestion(TextField(Decode(call, {"question"}), "question"));
  // Tested after normalising, which also refuses a text that normalises to nothing.
  if (question.empty()) throw ks::Fail("KS3-5002", "which question?");
  store::HideSuggestion(AppObject().store(), SignedIn(call).id, question);
  WriteJson(call, 200, {{"ok", true}});
}

void Server::UnhideSuggestions(Call& call) {
  // Takes no question: a single hidden one cannot be brought back by itself through this route.
  store::UnhideSuggestions(AppObject().store(), SignedIn(call).id);
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
