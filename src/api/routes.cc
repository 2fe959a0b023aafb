/*
 * Turns the route table into router entries and holds the checks that run before a handler.
 * RegisterRoutes looks each handler up by name and wraps it in layers, so a request to a route
 * with a role passes the session and role check first, then the maintenance gate if the route has
 * one, and then the handler. Authenticate fills in the call's user, token and context, which later
 * steps such as Hourly read. The hourly counters are the state shared across the process; they are
 * kept by application generation and stay until ForgetApplication drops that generation.
 */
#include "api/routes.h"

#include <memory>
#include <utility>

#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/call_observer.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "llm/observer.h"
#include "store/roles.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

// Each KS_ROUTE line of the table becomes one Route. #handler stores the handler's name as text,
// so the table needs no declaration of it; the name must equal a key in Server::Handlers, or the
// route answers "KS3-5004".
constexpr Route kRoutes[] = {
#define KS_ROUTE(method, path, role, handler, flags, hourly) \
  {method, path, role, #handler, flags, hourly},
#include "api/route_table.inc"
#undef KS_ROUTE
};

struct Limiters {
  std::mutex mu;
  // The key is the application generation and the kind of action, so each pair counts on its own.
  // `mu` guards the map only; each limiter has its own lock for its counts, and being held by
  // pointer it stays at one address while the map changes.
  std::map<std::pair<uint64_t, std::string>, std::unique_ptr<HourlyLimiter>, std::less<>>
      by_app;  // guarded by mu
};

Limiters& AllLimiters() {
  // Created on first use and deliberately not destroyed, so a thread still running at process exit
  // does not meet a destroyed map or mutex.
  static auto* limiters = new Limiters();
  return *limiters;
}

}  // namespace

std::string Route::Key() const { return StrCat(method, " ", path); }

std::span<const Route> Routes() { return kRoutes; }

// Uses allowed to one user in an hour. A kind not named here gives 0, which HourlyLimiter::Allow
// takes as no limit, so a new limited action needs an entry here.
int HourlyLimit(std::string_view kind) {
  if (kind == "board.pdf" || kind == "brief.file") return 60;
  if (kind == "dictionary.suggest" || kind == "network.check") return 30;
  return 0;
}

// A sliding window over one user's uses, oldest at the front. With a limit of 2 and uses at 10:00
// and 10:40, a call at 10:50 is refused; at 11:00 the first use is exactly one hour old and is
// dropped, so the call is allowed.
bool HourlyLimiter::Allow(int64_t user_id, int limit) {
  if (limit <= 0) return true;
  absl::Time now = clock_.Now();
  std::lock_guard lock(mu_);
  std::deque<absl::Time>& uses = uses_[user_id];
  while (!uses.empty() && now - uses.front() >= absl::Hours(1)) uses.pop_front();
  // A refused call is not recorded, so repeated tries do not lengthen the wait. The cast cannot
  // wrap, because limits of zero and below have already returned.
  if (uses.size() >= static_cast<size_t>(limit)) return false;
  uses.push_back(now);
  return true;
}

// Makes the limiter on the first request for the pair and returns the same one afterwards; `clock`
// counts only on that first call. The reference is used after the map's lock is released and stays
// valid until ForgetApplication drops the generation.
HourlyLimiter& LimiterFor(uint64_t generation, std::string_view kind, const Clock& clock) {
  Limiters& all = AllLimiters();
  std::lock_guard lock(all.mu);
  auto& slot = all.by_app[{generation, std::string(kind)}];
  if (!slot) slot = std::make_unique<HourlyLimiter>(clock);
  return *slot;
}

// Destroys the limiters of every kind for this generation and leaves other generations' counts
// alone. No call may still hold a reference from LimiterFor for it.
void ForgetApplication(uint64_t generation) {
  Limiters& all = AllLimiters();
  std::lock_guard lock(all.mu);
  std::erase_if(all.by_app,
                [generation](const auto& entry) { return entry.first.first == generation; });
}

// Builds each handler from the inside out: the last layer added is the first to run. Moving a
// layer changes which error a caller sees; with the guard outermost, someone without a session
// gets "KS3-1001" even when maintenance is on or the handler does not exist. The stored handlers
// capture `this`, so the server must outlive the router's use.
void Server::RegisterRoutes(Router& router) {
  const auto& handlers = Handlers();
  for (const Route& route : Routes()) {
    Handler inner;
    if (auto it = handlers.find(route.handler); it != handlers.end()) {
      inner = [this, method = it->second](Call& call) { (this->*method)(call); };
    } else {
      // A table entry without a method is still registered, so its path gives a coded error and
      // not the router's 404.
      inner = [](Call&) {
        throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
      };
    }
    // Replaces the handler found above instead of wrapping it, so on the desktop the real one
    // cannot run. The layers below still apply to the replacement.
    if ((route.flags & kServerOnly) && app().desktop) {
      inner = [key = route.Key()](Call&) { throw ks::Fail("KS3-1014", key); };
    }
    if (route.flags & kWork) {
      // The capture takes over the old handler before the new one is assigned to the same
      // variable, so the layers nest and do not call themselves.
      inner = [this, inner = std::move(inner)](Call& call) {
        // A refused Enter throws before `leave` exists, so Leave runs only for an Enter that
        // succeeded.
        if (!maint_.Enter()) throw ks::Fail("KS3-5007");
        // The destructor calls Leave on a normal return and on an exception alike; without it a
        // failing handler would stay counted as entered.
        struct Leave {
          Maintenance& maint;
          ~Leave() { maint.Leave(); }
        } leave{maint_};
        inner(call);
      };
    }
    // A route with an empty role gets no guard: its handler runs without a session check from
    // here, and call.user is not filled in.
    if (!route.role.empty()) {
      inner = [this, route, inner = std::move(inner)](Call& call) {
        Guard(route, call);
        inner(call);
      };
    }
    router.Add(route.method, route.path, std::move(inner));
  }
}

// The flags relax single checks: kBeforeTerms skips the acceptance of the terms, and
// kWhilePassword admits a user who still has to change the password. The session and the role are
// checked either way.
void Server::Guard(const Route& route, Call& call) {
  Authenticate(call, !(route.flags & kBeforeTerms), route.flags & kWhilePassword, route.role);
}

// Returns true or throws; it does not return false. The checks run in a fixed order: cookie,
// desktop tab key, session, terms ("KS3-1019"), pending password change ("KS3-1004"), role
// ("KS3-1003"). A user who fails several gets the error of the first. The call is changed only
// after all have passed, so a refused request carries no user or token from here.
bool Server::Authenticate(Call& call, bool check_terms, bool allow_password_change,
                          std::string_view least_role) {
  std::string token = call.Cookie("ks3_session");
  if (token.empty()) throw ks::Fail("KS3-1001");
  // On the desktop the cookie is not enough: the request's tab value must also pass the check
  // against the session token. Without a tab key store every request is refused, with the same
  // code as a missing session.
  if (app().desktop) {
    bool url_key = call.method() == "GET" || call.method() == "HEAD";
    if (app().tab_keys == nullptr || !app().tab_keys->Check(token, TabValue(call, url_key))) {
      throw ks::Fail("KS3-1001");
    }
  }
  // Declared outside the try because the callback fills in `acceptance` and the checks after the
  // block need both.
  store::User user;
  std::string acceptance;
  try {
    // Every signed-in request passes here: the terms are read on the session's connection.
    user = store::SessionUser(*app().store, token, [&](store::Conn& conn, const store::User& u) {
      // Routes open before the terms are accepted skip this read.
      if (!check_terms) return;
      try {
        acceptance = store::SettingOn(conn, AcceptanceKey(u)).value_or("");
      } catch (const std::exception&) {
        // An acceptance that cannot be read is no acceptance.
      }
    });
  } catch (const std::exception&) {
    // Every kind of session failure gives the same reply.
    throw ks::Fail("KS3-1001");
  }
  // These checks stay outside the try above, whose catch would turn their codes into "KS3-1001".
  if (check_terms && !AcceptanceCurrent(AcceptanceFrom(acceptance))) throw ks::Fail("KS3-1019");
  if (!allow_password_change && user.must_change_password) throw ks::Fail("KS3-1004");
  if (!store::Allowed(user.role, user.audit_access, least_role)) throw ks::Fail("KS3-1003");
  // The context is built from `user` before the next statement moves it away; the order matters.
  // The recorder is null when no application is loaded.
  call.context =
      SignedInContext(call.context, user, app().app != nullptr ? &app().app->activity() : nullptr);
  call.user = std::move(user);
  call.token = std::move(token);
  return true;
}

// The user's name is always put on the context. Only with a recorder does it also get the call
// details and an observer that records model calls in the activity log; the call details go on
// first, and the observer is added to that context.
Context SignedInContext(const Context& ctx, const store::User& user, activity::Recorder* recorder) {
  Context out = ctx.WithUser(user.username);
  if (recorder == nullptr) return out;
  out = app::WithCallContext(out, {.user = user});
  return llm::WithObserver(out, app::RecordCallsIn(*recorder));
}

// Counts one use of `kind` for the signed-in user, or throws "KS3-1016" with the limit in its
// detail. The use is recorded at this call, whatever the caller does next, so call it once for
// each action.
void Server::Hourly(const Call& call, std::string_view kind) {
  int limit = HourlyLimit(kind);
  HourlyLimiter& limiter = LimiterFor(app().generation, kind, *app().clock);
  // Calls without a user share the counter of id 0.
  if (!limiter.Allow(call.user ? call.user->id : 0, limit)) {
    throw ks::Fail("KS3-1016", StrCat("the limit is ", limit, " an hour"));
  }
}

// Maps the names in the route table to member functions; RegisterRoutes binds them to its server.
// The key is what counts and may differ from the method's name: "Backups" runs BackupsList. A
// handler added to the table needs an entry here too.
const std::map<std::string_view, Server::Method>& Server::Handlers() {
  // Built once, on the first call, and not destroyed. The string_view keys stay valid because they
  // refer to string literals.
  static const auto* handlers = new std::map<std::string_view, Method>{
      {"About", &Server::About},
      {"BrandInfo", &Server::BrandInfo},
      {"ChangePassword", &Server::ChangePassword},
      {"Health", &Server::Health},
      {"HelpFile", &Server::HelpFile},
      {"HelpRoot", &Server::HelpRoot},
      {"LegalAccept", &Server::LegalAccept},
      {"LegalTexts", &Server::LegalTexts},
      {"Login", &Server::Login},
      {"Logout", &Server::Logout},
      {"Me", &Server::Me},
      {"MfaDisable", &Server::MfaDisable},
      {"MfaEnable", &Server::MfaEnable},
      {"MfaRecovery", &Server::MfaRecovery},
      {"MfaReset", &Server::MfaReset},
      {"MfaSetup", &Server::MfaSetup},
      {"MfaSignIn", &Server::MfaSignIn},
      {"MyMfa", &Server::MyMfa},
      {"Notice", &Server::Notice},
      {"SignInByLink", &Server::SignInByLink},
      {"WelcomeDone", &Server::WelcomeDone},
      {"FileAdd", &Server::FileAdd},
      {"FilePreview", &Server::FilePreview},
      {"SourceSample", &Server::SourceSample},
      {"SourceCatalog", &Server::SourceCatalog},
      {"TestUnsaved", &Server::TestUnsaved},
      {"TestSource", &Server::TestSource},
      {"DeleteSource", &Server::DeleteSource},
      {"UpdateSource", &Server::UpdateSource},
      {"CreateSource", &Server::CreateSource},
      {"SourceUsage", &Server::SourceUsage},
      {"GetSource", &Server::GetSource},
      {"ListSources", &Server::ListSources},
      {"Plugins", &Server::Plugins},
      {"Supported", &Server::Supported},
      {"ListVisibleSources", &Server::ListVisibleSources},
      {"Ask", &Server::Ask},
      {"SavedList", &Server::SavedList},
      {"SavedCreate", &Server::SavedCreate},
      {"SavedGet", &Server::SavedGet},
      {"SavedRename", &Server::SavedRename},
      {"SavedDelete", &Server::SavedDelete},
      {"SavedRun", &Server::SavedRun},
      {"BoardsList", &Server::BoardsList},
      {"BoardCreate", &Server::BoardCreate},
      {"BoardGroups", &Server::BoardGroups},
      {"BoardGet", &Server::BoardGet},
      {"BoardUpdate", &Server::BoardUpdate},
      {"BoardDelete", &Server::BoardDelete},
      {"TileAdd", &Server::TileAdd},
      {"TileUpdate", &Server::TileUpdate},
      {"TileDelete", &Server::TileDelete},
      {"BoardRefresh", &Server::BoardRefresh},
      {"BoardCheck", &Server::BoardCheck},
      {"BoardPdf", &Server::BoardPdf},
      {"BoardFile", &Server::BoardFile},
      {"GetBrief", &Server::GetBrief},
      {"RefreshBrief", &Server::RefreshBrief},
      {"GetHome", &Server::GetHome},
      {"HideSuggestion", &Server::HideSuggestion},
      {"UnhideSuggestions", &Server::UnhideSuggestions},
      {"RefreshSuggestions", &Server::RefreshSuggestions},
      {"BoardFix", &Server::BoardFix},
      {"StudioStarters", &Server::StudioStarters},
      {"StudioBoard", &Server::StudioBoard},
      {"StudioPreview", &Server::StudioPreview},
      {"InsightsList", &Server::InsightsList},
      {"InsightDismiss", &Server::InsightDismiss},
      {"BriefsList", &Server::BriefsList},
      {"BriefCreate", &Server::BriefCreate},
      {"BoardBrief", &Server::BoardBrief},
      {"BriefGet", &Server::BriefGet},
      {"BriefUpdate", &Server::BriefUpdate},
      {"BriefDelete", &Server::BriefDelete},
      {"BriefAddFinding", &Server::BriefAddFinding},
      {"BriefUpdateFinding", &Server::BriefUpdateFinding},
      {"BriefDeleteFinding", &Server::BriefDeleteFinding},
      {"BriefOrder", &Server::BriefOrder},
      {"BriefDeletePage", &Server::BriefDeletePage},
      {"BriefRefresh", &Server::BriefRefresh},
      {"BriefDownload", &Server::BriefDownload},
      {"ShareCreate", &Server::ShareCreate},
      {"SharesMine", &Server::SharesMine},
      {"SharePeople", &Server::SharePeople},
      {"SharesReceived", &Server::SharesReceived},
      {"SharesAll", &Server::SharesAll},
      {"ShareOpen", &Server::ShareOpen},
      {"ShareOpenReceived", &Server::ShareOpenReceived},
      {"ShareRevoke", &Server::ShareRevoke},
      {"ReadQuestion", &Server::ReadQuestion},
      {"GetAnswer", &Server::GetAnswer},
      {"RerunAnswer", &Server::RerunAnswer},
      {"Alternatives", &Server::Alternatives},
      {"Feedback", &Server::Feedback},
      {"AnswerExport", &Server::AnswerExport},
      {"Vocabulary", &Server::Vocabulary},
      {"Conversations", &Server::Conversations},
      {"Conversation", &Server::Conversation},
      {"ConversationRename", &Server::ConversationRename},
      {"ConversationDelete", &Server::ConversationDelete},
      {"ConversationsClear", &Server::ConversationsClear},
      {"MyCorrections", &Server::MyCorrections},
      {"MyCorrectionWithdraw", &Server::MyCorrectionWithdraw},
      {"ReviewQueue", &Server::ReviewQueue},
      {"ReviewCount", &Server::ReviewCount},
      {"ReviewMetrics", &Server::ReviewMetrics},
      {"ReviewItem", &Server::ReviewItem},
      {"ReviewReplay", &Server::ReviewReplay},
      {"ReviewModelCheckEstimate", &Server::ReviewModelCheckEstimate},
      {"ReviewPublish", &Server::ReviewPublish},
      {"ReviewDismiss", &Server::ReviewDismiss},
      {"ReviewReopen", &Server::ReviewReopen},
      {"VerifiedList", &Server::VerifiedList},
      {"VerifiedCreate", &Server::VerifiedCreate},
      {"VerifiedRetire", &Server::VerifiedRetire},
      {"VerifiedRestore", &Server::VerifiedRestore},
      {"ExpertSchema", &Server::ExpertSchema},
      {"ExpertRun", &Server::ExpertRun},
      {"ExpertSend", &Server::ExpertSend},
      {"ExpertTry", &Server::ExpertTry},
      {"ExpertList", &Server::ExpertList},
      {"ExpertCheck", &Server::ExpertCheck},
      {"ViewRetire", &Server::ViewRetire},
      {"ViewRestore", &Server::ViewRestore},
      {"Result", &Server::Result},
      {"ResultQuery", &Server::ResultQuery},
      {"IndustryStatus", &Server::IndustryStatus},
      {"IndustryApply", &Server::IndustryApply},
      {"IndustryUndo", &Server::IndustryUndo},
      {"IndustryDecline", &Server::IndustryDecline},
      {"PacksPage", &Server::PacksPage},
      {"PacksSave", &Server::PacksSave},
      {"DictSources", &Server::DictSources},
      {"DictSuggest", &Server::DictSuggest},
      {"DictSource", &Server::DictSource},
      {"DictSaveColumn", &Server::DictSaveColumn},
      {"DictPublish", &Server::DictPublish},
      {"DictDiscard", &Server::DictDiscard},
      {"DictSaveRule", &Server::DictSaveRule},
      {"DictRetireRule", &Server::DictRetireRule},
      {"DictSaveMeasure", &Server::DictSaveMeasure},
      {"DictDeleteMeasure", &Server::DictDeleteMeasure},
      {"ImportSetAside", &Server::ImportSetAside},
      {"ImportItem", &Server::ImportItem},
      {"ImportScreen", &Server::ImportScreen},
      {"ImportDecide", &Server::ImportDecide},
      {"ImportAdd", &Server::ImportAdd},
      {"ImportCreate", &Server::ImportCreate},
      {"ImportAddFiles", &Server::ImportAddFiles},
      {"ImportReplace", &Server::ImportReplace},
      {"ImportList", &Server::ImportList},
      {"ImportGet", &Server::ImportGet},
      {"ImportCancel", &Server::ImportCancel},
      {"ImportAddItem", &Server::ImportAddItem},
      {"ImportUpdateItem", &Server::ImportUpdateItem},
      {"ImportRemoveItem", &Server::ImportRemoveItem},
      {"UndoLastLoad", &Server::UndoLastLoad},
      {"ImportProfiles", &Server::ImportProfiles},
      {"ImportProfileForget", &Server::ImportProfileForget},
      {"ListUsers", &Server::ListUsers},
      {"CreateUser", &Server::CreateUser},
      {"UpdateUser", &Server::UpdateUser},
      {"ResetPassword", &Server::ResetPassword},
      {"UserUsage", &Server::UserUsage},
      {"DeleteUser", &Server::DeleteUser},
      {"ListGroups", &Server::ListGroups},
      {"CreateGroup", &Server::CreateGroup},
      {"UpdateGroup", &Server::UpdateGroup},
      {"DeleteGroup", &Server::DeleteGroup},
      {"SecuritySessions", &Server::SecuritySessions},
      {"SecuritySetHours", &Server::SecuritySetHours},
      {"SecurityHoursReset", &Server::SecurityHoursReset},
      {"SecurityEndOne", &Server::SecurityEndOne},
      {"SecurityEndUser", &Server::SecurityEndUser},
      {"SecurityEndOthers", &Server::SecurityEndOthers},
      {"GetSettings", &Server::GetSettings},
      {"PutSettings", &Server::PutSettings},
      {"Regions", &Server::Regions},
      {"ModelPage", &Server::ModelPage},
      {"ModelSave", &Server::ModelSave},
      {"ModelTest", &Server::ModelTest},
      {"ModelStatus", &Server::ModelStatus},
      {"ModelDeleteKey", &Server::ModelDeleteKey},
      {"ActivityMine", &Server::ActivityMine},
      {"ActivityQuestions", &Server::ActivityQuestions},
      {"ActivityDownloads", &Server::ActivityDownloads},
      {"ActivityEntry", &Server::ActivityEntry},
      {"ActivityAiCall", &Server::ActivityAiCall},
      {"ActivityFlags", &Server::ActivityFlags},
      {"ActivityFlagCoached", &Server::ActivityFlagCoached},
      {"ActivityFlagReveal", &Server::ActivityFlagReveal},
      {"ActivityChain", &Server::ActivityChain},
      {"ActivityOverview", &Server::ActivityOverview},
      {"ActivityExport", &Server::ActivityExport},
      {"ActivityVerify", &Server::ActivityVerify},
      {"ActivityBackups", &Server::ActivityBackups},
      {"Backups", &Server::BackupsList},
      {"BackUpNow", &Server::BackUpNow},
      {"BackupSchedule", &Server::BackupSchedule},
      {"BackupDelete", &Server::BackupDelete},
      {"BackupDownload", &Server::BackupDownload},
      {"BackupRestore", &Server::BackupRestore},
      {"RestoreCopyDelete", &Server::RestoreCopyDelete},
      {"ActivityBackup", &Server::ActivityBackup},
      {"GetActivitySettings", &Server::GetActivitySettings},
      {"PutActivitySettings", &Server::PutActivitySettings},
      {"AuditTrail", &Server::AuditTrail},
      {"AuditExport", &Server::AuditExport},
      {"Logs", &Server::Logs},
      {"SupportBundle", &Server::SupportBundle},
      {"AdminHealth", &Server::AdminHealth},
      {"EnvironmentReport", &Server::EnvironmentReport},
      {"HealthDetails", &Server::HealthDetails},
      {"SetSchedule", &Server::SetSchedule},
      {"HealthProblems", &Server::HealthProblems},
      {"FreeSpace", &Server::FreeSpace},
      {"UploadLimit", &Server::UploadLimit},
      {"NetworkMap", &Server::NetworkMap},
      {"NetworkCheck", &Server::NetworkCheck},
      {"ComponentsGet", &Server::ComponentsGet},
      {"ComponentsSBOM", &Server::ComponentsSBOM},
      {"ComponentsReport", &Server::ComponentsReport},
      {"ComponentsAdvisory", &Server::ComponentsAdvisory},
      {"ThirdPartyNotices", &Server::ThirdPartyNotices},
  };
  return *handlers;
}

}  // namespace ks::api
