// File: api/server.h
//
// `Server` is the web API of one application object: it builds the one HTTP handler that
// serves the JSON API under "/api/", the Manager's internal routes, the legal pages, the help
// site, the brand files and the web client. Every request first passes the middleware
// (request id, client address, security headers, the desktop host check, the state-change
// header rule, the body limit, recovery from a failing handler and the request log line),
// then the router, then the route's guards (sign-in, terms, password change, role, drain,
// desktop refusal), then its handler. An upload is admitted before its body is read (see
// BuildAdmission).
//
// One Server per application object; it is neither copied nor moved. Handler() is called
// once; the handler it returns may run on many threads at once for as long as the Server
// lives.
//
// Example:
//   api::Server server({.app = view, .log = log, .web = api::EmbeddedTree("web/")});
//   api::Handler handler = server.BuildHandler();
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/app_view.h"
#include "api/call.h"
#include "api/maintenance.h"
#include "api/router.h"
#include "imports/manager.h"
#include "logging/slog/slog.h"
#include "store/activity.h"
#include "store/exec_briefs.h"
#include "store/mfa.h"
#include "store/sources.h"

namespace ks::answer {
class Engine;
class OfferedReadings;
}  // namespace ks::answer

namespace ks::boards {
class Service;
struct Opened;
}  // namespace ks::boards
namespace ks::problems {
struct Input;
}  // namespace ks::problems
namespace ks::netmap {
struct Facts;
}  // namespace ks::netmap
namespace ks::inventory {
struct AdvisoryStore;
}  // namespace ks::inventory
namespace ks::learn {
class Learner;
}
namespace ks::brief {
class Scheduler;
}
namespace ks::briefs {
class Service;
}
namespace ks::industry {
class Service;
}
namespace ks::llm {
class Provider;
}

namespace ks::api {

// A read-only tree of files: the bytes of the file at a relative path, or nothing.
using FileTree = std::function<std::optional<std::string_view>(std::string_view name)>;

// The files embedded in the program below `prefix` ("web/", "site/").
FileTree EmbeddedTree(std::string prefix);

struct ServerOptions {
  AppView app;
  slog::Logger log;
  FileTree web = {};   // the web client; absent: neither the client nor the brand files are served
  FileTree help = {};  // the help site; absent: every help path answers 404
  bool tls = false;    // the listener itself serves HTTPS
  std::string manager_token;                // empty: no internal routes
  std::string release_key;                  // the built-in release key text; empty: none
  std::function<void(Router&)> extra = {};  // lets the caller add routes
  // The answer engine to use; none: the one engine of the application object, made on first
  // use (see Server::Answers). Must outlive the Server.
  answer::Engine* answers = nullptr;
};

struct Route;

class Server {
 public:
  explicit Server(ServerOptions options);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The router wrapped in the middleware.
  Handler BuildHandler();
  // The admission of a request whose body is read only once its sender is admitted (the
  // listener's `admit`): the middleware's checks that need no body, the route's sign-in,
  // terms, password change and role guards, then on an upload route the person's upload
  // slot, taken for the handler. A refusal is answered and logged as the handler path would answer
  // and log it.
  Admit BuildAdmission();

  // The largest request body the transport reads for `method` and `target`: none where no
  // route takes a body (GET and HEAD, a path or method no route serves), a few KiB for the
  // sign-in routes, the upload limits on the upload routes and `standard` on the others.
  // REQUIRES: BuildHandler has run.
  size_t BodyLimit(std::string_view method, std::string_view target, size_t standard) const;

  // Whether the sender of a request is admitted (BuildAdmission) before its body is read
  // however small the body: true on the routes that need a session, so that nobody unknown
  // has a body read there.
  bool AdmitsFirst(std::string_view method, std::string_view target) const;

  // Whether the handler answers a request without blocking (no database, file or network),
  // so that the listener may run it on its I/O thread.
  static bool RunsInline(std::string_view method, std::string_view target);

  // `inner` behind the desktop page check: the request passes only when it comes from this
  // site's own page (SameOrigin) and from a tab bound to a live session (TabSession);
  // otherwise "KS3-1003" with Cache-Control "no-store". For routes the desktop launcher adds.
  Handler DesktopPageOnly(Handler inner);
  // Desktop edition only: the request carries a session cookie whose tab key (header
  // "X-KS-Tab", else the URL key "kst") checks out and whose session is live. Always false on
  // the server edition.
  bool TabSession(const Call& call);

  // Tells the server that it is stopping: from now on a request whose context has ended
  // answers "KS3-5022" (the server is stopping; try again) whatever its work failed with.
  // Call it before the transport ends the requests' contexts.
  void MarkStopping() { stopping_ = true; }

  // The brief scheduler of the application object, made on first use with the answer engine
  // and the boards service; making it registers its background job and test hook, so the
  // server makes it before the application's background work starts.
  brief::Scheduler& Briefs();

  Maintenance& maintenance() { return maint_; }
  const AppView& app() const { return options_.app; }
  const slog::Logger& log() const { return options_.log; }

  // Handlers of the route table that this build serves, by the table's handler name.
  using Method = void (Server::*)(Call&);
  static const std::map<std::string_view, Method>& Handlers();

 private:
  void Middleware(const Router& router, Call& call);
  // Request id, client address and the headers of every reply, then the checks that need
  // neither body nor route; false when the refusal is written.
  bool Front(Call& call);
  // Serves the call through `router`, a failing handler answered with its error.
  void Dispatch(const Router& router, Call& call);
  void LogRequest(const Call& call, std::chrono::steady_clock::time_point start);
  // The sign-in, terms, password change and role guards of `route`.
  void Guard(const Route& route, Call& call);
  void RegisterRoutes(Router& router);
  void RegisterManagerRoutes(Router& router);
  void RegisterLegalPages(Router& router);
  void RegisterBrandFiles(Router& router);

  // Request helpers.
  void Fail(Call& call, const std::exception& error) { WriteErrorTo(call, error); }
  void WriteErrorTo(Call& call, const std::exception& error);
  void Audit(const Call& call, std::string_view action, std::string_view target,
             nlohmann::ordered_json detail = nullptr);
  void AuditAs(const Call& call, std::string_view actor, std::string_view action,
               nlohmann::ordered_json detail = nullptr);
  void SetSessionCookie(Call& call, std::string_view token, int64_t max_age_seconds);
  std::string BindTab(Call& call, std::string_view token, std::string_view key);
  std::string TabValue(const Call& call, bool allow_url_key) const;
  absl::Duration SessionTtl();
  nlohmann::ordered_json UserJson(const store::User& user) const;
  bool Authenticate(Call& call, bool check_terms, bool allow_password_change,
                    std::string_view least_role);
  void Hourly(const Call& call, std::string_view kind);

  // Sign-in and the signed-in user.
  void Health(Call& call);
  void About(Call& call);
  void Login(Call& call);
  void SignInByLink(Call& call);
  void Logout(Call& call);
  void ChangePassword(Call& call);
  void Me(Call& call);
  void WelcomeDone(Call& call);
  std::string EndPresented(const Call& call, int64_t user_id);
  std::string StartSession(Call& call, const store::User& user, std::string_view tab_key);
  void RemoveFirstPasswordFile(std::string_view replaced);
  // True when the caller's address or account has as many recent failures as sign-in allows.
  bool GuessesSpent(const Call& call, const store::User& user);
  // Ends the caller's session and answers `refusal` with the cookie cleared.
  void EndSessionWith(Call& call, const std::exception& refusal);
  // REQUIRES: `conn` is a connection of the application store the caller holds.
  bool WelcomeDue(store::Conn& conn, const store::User& user,
                  const std::map<std::string, std::string>& settings);

  // Two-step sign-in.
  void MfaSignIn(Call& call);
  void MyMfa(Call& call);
  void MfaSetup(Call& call);
  void MfaEnable(Call& call);
  void MfaDisable(Call& call);
  void MfaRecovery(Call& call);
  void MfaReset(Call& call);
  std::string CheckCode(const store::User& user, const store::MFA& mfa, std::string_view typed,
                        bool& accepted);
  bool PasswordOk(const Call& call, std::string_view password);
  store::MFA MfaChange(Call& call);
  nlohmann::ordered_json MfaState(int64_t user_id);

  // People and groups (users.cc).
  void ListUsers(Call& call);
  void CreateUser(Call& call);
  void UpdateUser(Call& call);
  void ResetPassword(Call& call);
  void UserUsage(Call& call);
  void DeleteUser(Call& call);
  void ListGroups(Call& call);
  void CreateGroup(Call& call);
  void UpdateGroup(Call& call);
  void DeleteGroup(Call& call);
  // The user of the path's {id}; "KS3-1009" when there is none.
  store::User UserOfPath(const Call& call);
  // Renames `user` to the body's trimmed "username" when that is given and differs, audited.
  void RenameFromBody(const Call& call, const store::User& user, const nlohmann::json& body);

  // Live sessions and the sign-in lifetime (sessions_admin.cc).
  void SecuritySessions(Call& call);
  void SecuritySetHours(Call& call);
  void SecurityHoursReset(Call& call);
  void SecurityEndOne(Call& call);
  void SecurityEndUser(Call& call);
  void SecurityEndOthers(Call& call);
  // Answers 200 with the live sessions and the lifetime in force.
  void WriteSessions(Call& call);

  // The general settings and the region packs (settings_admin.cc).
  void GetSettings(Call& call);
  void PutSettings(Call& call);
  void Regions(Call& call);
  // The defaults of the nine general settings, worked out now (two follow the active region).
  nlohmann::ordered_json SettingDefaults() const;
  // Answers 200 with the nine settings as stored, else their defaults.
  void WriteSettings(Call& call);
  // The AI model page (model_admin.cc).
  void ModelPage(Call& call);
  void ModelSave(Call& call);
  void ModelTest(Call& call);
  void ModelStatus(Call& call);
  void ModelDeleteKey(Call& call);
  // The stored "model." setting `key` trimmed, else its default (the settings file's for the
  // address and the models, "ollama" for the provider, else empty).
  std::string ModelSetting(std::string_view key);
  // Answers 200 with the model page: the catalogue with the stored keys' previews, the choice,
  // the notes and the model's state (a local server may be asked, 5 seconds at most).
  void WriteModelPage(Call& call);

  // Legal terms.
  void LegalTexts(Call& call);
  void LegalAccept(Call& call);
  std::optional<nlohmann::ordered_json> Acceptance(const store::User& user);
  nlohmann::ordered_json LegalState(const std::optional<nlohmann::ordered_json>& accepted);
  std::string AcceptanceKey(const store::User& user) const;

  // Maintenance and the Manager's internal routes.
  void Notice(Call& call);
  void InternalStatus(Call& call);
  void InternalEnvironment(Call& call);
  void InternalNotice(Call& call);
  void InternalDrain(Call& call);
  void InternalResetAdmin(Call& call);
  bool FromManager(const Call& call) const;

  // Public pages.
  void BrandInfo(Call& call);
  void HelpRoot(Call& call);
  void HelpFile(Call& call);
  void Pages(Call& call);

  // Data sources and direct file uploads.
  app::App& AppObject() const;
  void ListVisibleSources(Call& call);
  void Plugins(Call& call);
  void Supported(Call& call);
  void ListSources(Call& call);
  void GetSource(Call& call);
  void SourceUsage(Call& call);
  void CreateSource(Call& call);
  void UpdateSource(Call& call);
  void DeleteSource(Call& call);
  void RespondSource(Call& call, int64_t id, bool test);
  void TestSource(Call& call);
  void TestUnsaved(Call& call);
  void SourceCatalog(Call& call);
  void SourceSample(Call& call);
  // The person's upload slot (the one the admission took, else one waited for), then their
  // check slot; "KS3-5002" "the upload was stopped" when the request ends while waiting.
  std::pair<std::shared_ptr<imports::GateSlot>, imports::GateSlot> FileGates(const Call& call);
  void FilePreview(Call& call);
  void FileAdd(Call& call);

  // The import wizard's routes (imports.cc).
  // The Manager of the application object.
  imports::Manager& Imports() const;
  // Waits for the person's slot of `kind` ("upload", "check"); "KS3-5002" "the upload was
  // stopped" when the request ends first.
  imports::GateSlot Slot(const Call& call, std::string_view kind);
  // The upload slot the request's admission holds, else Slot(call, "upload").
  std::shared_ptr<imports::GateSlot> UploadSlot(const Call& call);
  // Takes the upload slot, stages the body's files and answers {"session"} with what `take`
  // makes of them; staged copies it leaves are removed before the slot is given back.
  void ReceiveUploads(Call& call,
                      const std::function<imports::Session(std::vector<imports::Upload>)>& take);
  void ImportCreate(Call& call);
  void ImportAddFiles(Call& call);
  void ImportReplace(Call& call);
  void ImportList(Call& call);
  void ImportGet(Call& call);
  void ImportCancel(Call& call);
  void ImportAddItem(Call& call);
  void ImportItem(Call& call);
  void ImportUpdateItem(Call& call);
  void ImportRemoveItem(Call& call);
  void ImportScreen(Call& call);
  void ImportDecide(Call& call);
  void ImportAdd(Call& call);
  void UndoLastLoad(Call& call);
  // Remembered import choices (import_profiles.cc).
  void ImportProfiles(Call& call);
  void ImportProfileForget(Call& call);
  // The set-aside rows of a files source as a CSV download (set_aside.cc).
  void ImportSetAside(Call& call);

  // The answer engine: the one set in the options, else the application object's own, made
  // on first use (two first callers end up with the same one). Throws "KS3-5004" without an
  // application object.
  // Guesses a new file source's roles (measure, date, grouping); failures are logged.
  void GuessFileRoles(int64_t source_id);
  answer::Engine& Answers();
  // The alternative readings offered per answer, one set per application object.
  answer::OfferedReadings& Offered();

  // Asking and answers (answers.cc).
  void Ask(Call& call);
  void AskSql(Call& call, const nlohmann::json& body);
  void ReadQuestion(Call& call);
  void GetAnswer(Call& call);
  void RerunAnswer(Call& call);
  void Alternatives(Call& call);
  void Feedback(Call& call);
  void AnswerExport(Call& call);
  void Vocabulary(Call& call);

  // Conversations, own corrections and kept results (chat.cc).
  void Conversations(Call& call);
  void Conversation(Call& call);
  void ConversationRename(Call& call);
  void ConversationDelete(Call& call);
  void ConversationsClear(Call& call);
  void MyCorrections(Call& call);
  void MyCorrectionWithdraw(Call& call);
  void Result(Call& call);
  void ResultQuery(Call& call);

  // The review queue and verified answers (h_review.cc), expert queries and saved views
  // (h_review_expert.cc).
  // The learner of the application object, made with the answer engine.
  learn::Learner& Learning();
  void ReviewQueue(Call& call);
  void ReviewCount(Call& call);
  void ReviewMetrics(Call& call);
  void ReviewItem(Call& call);
  void ReviewReplay(Call& call);
  void ReviewModelCheckEstimate(Call& call);
  void ReviewPublish(Call& call);
  void ReviewDismiss(Call& call);
  void ReviewReopen(Call& call);
  void VerifiedList(Call& call);
  void VerifiedCreate(Call& call);
  void VerifiedRetire(Call& call);
  void VerifiedRestore(Call& call);
  void ExpertSchema(Call& call);
  void ExpertRun(Call& call);
  void ExpertSend(Call& call);
  void ExpertTry(Call& call);
  void ExpertList(Call& call);
  void ExpertCheck(Call& call);
  void ViewRetire(Call& call);
  void ViewRestore(Call& call);

  // Saved answers and boards (h_boards.cc), share links (h_shares.cc).
  // The boards service of the application object, made on first use.
  boards::Service& BoardService();
  void SavedList(Call& call);
  void SavedCreate(Call& call);
  void SavedGet(Call& call);
  void SavedRename(Call& call);
  void SavedDelete(Call& call);
  void SavedRun(Call& call);
  void BoardsList(Call& call);
  void BoardCreate(Call& call);
  void BoardGroups(Call& call);
  void BoardGet(Call& call);
  void BoardUpdate(Call& call);
  void BoardDelete(Call& call);
  void TileAdd(Call& call);
  void TileUpdate(Call& call);
  void TileDelete(Call& call);
  void BoardRefresh(Call& call);
  void BoardCheck(Call& call);
  void BoardPdf(Call& call);
  void BoardFile(Call& call);
  void BoardFix(Call& call);
  void StudioStarters(Call& call);
  void StudioBoard(Call& call);
  void StudioPreview(Call& call);
  void ShareCreate(Call& call);
  void SharesMine(Call& call);
  void SharePeople(Call& call);
  void SharesReceived(Call& call);
  void SharesAll(Call& call);
  void ShareOpen(Call& call);
  void ShareOpenReceived(Call& call);
  void ShareRevoke(Call& call);
  // Audits the opening of a share and answers with what it opened.
  void AuditOpened(Call& call, const boards::Opened& opened);
  // The home page, source briefs and suggested questions (h_home.cc).
  void GetBrief(Call& call);
  void RefreshBrief(Call& call);
  void GetHome(Call& call);
  void HideSuggestion(Call& call);
  void UnhideSuggestions(Call& call);
  void RefreshSuggestions(Call& call);
  // Insights and executive briefs (h_briefs.cc).
  // The briefs service of the application object, made on first use.
  briefs::Service& BriefService();
  // The brief of the path's {id} when the signed-in user owns it, else "KS3-5004".
  store::ExecBrief OwnedBrief(Call& call);
  // The path's {finding} among the brief's findings, else "KS3-5004" "no such finding".
  store::Finding BriefFinding(Call& call, int64_t brief_id);
  void WriteBriefView(Call& call, int status, int64_t brief_id);
  void InsightsList(Call& call);
  void InsightDismiss(Call& call);
  void BriefsList(Call& call);
  void BriefCreate(Call& call);
  void BoardBrief(Call& call);
  void BriefGet(Call& call);
  void BriefUpdate(Call& call);
  void BriefDelete(Call& call);
  void BriefAddFinding(Call& call);
  void BriefUpdateFinding(Call& call);
  void BriefDeleteFinding(Call& call);
  void BriefOrder(Call& call);
  void BriefDeletePage(Call& call);
  void BriefRefresh(Call& call);
  void BriefDownload(Call& call);
  // Industry packs on a source and the packs page (packs.cc).
  // The stored source when the signed-in user may work on it, else "KS3-3001".
  store::Source VisibleSource(const Call& call, int64_t source_id);
  industry::Service& Industry() const;
  void IndustryStatus(Call& call);
  void IndustryApply(Call& call);
  void IndustryUndo(Call& call);
  void IndustryDecline(Call& call);
  void IndustryChange(Call& call, std::string_view change);
  nlohmann::ordered_json PacksPageJson();
  void PacksPage(Call& call);
  void PacksSave(Call& call);

  // The dictionary page of a source, its rules and measures (dictionary.cc).
  nlohmann::ordered_json DictPage(const Call& call, int64_t source_id);
  // Runs a measure's expression once on the source; the text shown to the person and the text
  // for the audit trail, both empty when it ran.
  std::pair<std::string, std::string> TryMeasure(const Call& call, int64_t source_id,
                                                 std::string_view table_ref,
                                                 std::string_view expression);
  // The page's "tables" of a source (KS3-3004 when it was never tested).
  nlohmann::ordered_json DictTablesJson(int64_t source_id);
  void DictSuggest(Call& call);
  void DictSources(Call& call);
  void DictSource(Call& call);
  void DictSaveColumn(Call& call);
  void DictPublish(Call& call);
  void DictDiscard(Call& call);
  void DictSaveRule(Call& call);
  void DictRetireRule(Call& call);
  void DictSaveMeasure(Call& call);
  void DictDeleteMeasure(Call& call);

  // The activity record's pages (activity.cc, activity_overview.cc, activity_archives.cc)
  // and the audit trail (audit.cc).
  void ActivityMine(Call& call);
  void ActivityQuestions(Call& call);
  void ActivityDownloads(Call& call);
  void ActivityEntry(Call& call);
  void ActivityAiCall(Call& call);
  void ActivityFlags(Call& call);
  void ActivityFlagCoached(Call& call);
  void ActivityFlagReveal(Call& call);
  void ActivityChain(Call& call);
  void ActivityOverview(Call& call);
  void ActivityExport(Call& call);
  void ActivityVerify(Call& call);
  void ActivityBackups(Call& call);
  void ActivityBackup(Call& call);

  // Backups (h_backups.cc).
  void BackupsList(Call& call);
  void BackUpNow(Call& call);
  void BackupSchedule(Call& call);
  void BackupDownload(Call& call);
  void BackupDelete(Call& call);
  void BackupRestore(Call& call);
  void RestoreCopyDelete(Call& call);
  void InternalBackup(Call& call);
  // The application's backup manager; "not available" when the view has none.
  backup::Manager& Backups();
  // The list reply: the manager's state with "in_manager" and "can_restore".
  void WriteBackups(Call& call, int status);
  // The desktop's backup named by the path, or the refusal on a server or for an unknown name.
  backup::Found DesktopBackup(Call& call);
  void GetActivitySettings(Call& call);
  void PutActivitySettings(Call& call);
  void AuditTrail(Call& call);
  void AuditExport(Call& call);
  void Logs(Call& call);
  void SupportBundle(Call& call);
  // The environment report as plain text for the signed-in person; empty without the hook.
  std::string EnvironmentReportText(const Call& call);
  void AdminHealth(Call& call);
  void EnvironmentReport(Call& call);
  void HealthDetails(Call& call);
  void SetSchedule(Call& call);
  void HealthProblems(Call& call);
  void FreeSpace(Call& call);
  void UploadLimit(Call& call);
  // The reply of the health details, also the reply of a schedule change.
  void WriteHealthDetails(Call& call);
  // How verified answers are matched, trying an embedding model not tried yet.
  nlohmann::ordered_json MatchingState(const Call& call);
  // The facts the problem rules read, each one that cannot be read left out or unknown.
  problems::Input ProblemFacts(const Call& call);
  void NetworkMap(Call& call);
  void NetworkCheck(Call& call);
  // What the network map needs of this application: edition, settings, sources, models.
  netmap::Facts NetworkFacts(const Call& call);
  void ComponentsGet(Call& call);
  void ComponentsSBOM(Call& call);
  void ComponentsReport(Call& call);
  void ComponentsAdvisory(Call& call);
  void ThirdPartyNotices(Call& call);
  // A download of the bill of materials ("sbom") or the vulnerability report ("report").
  void ComponentsFile(Call& call, std::string_view kind);
  // The components page; the kept advisory only on the desktop, the Manager's port on a server.
  nlohmann::ordered_json ComponentsView() const;
  // The desktop's kept security advisory in the data folder, checked with the release key.
  inventory::AdvisoryStore AdvisoryStore() const;
  // Answers a page of question entries as items, with the members of `extra` added.
  void ActivityList(Call& call, const store::ActivityFilter& filter, nlohmann::ordered_json extra);
  // Audits "activity.open" of `view`, at most once an hour per person and view.
  void AuditOpened(const Call& call, std::string_view view);
  // The activity recorder's zip folder.
  std::filesystem::path ActivityFolder() const;
  // Where bodies kept on disk go: the data folder's "tmp".
  std::filesystem::path SpoolFolder() const;

  ServerOptions options_;
  Maintenance maint_;
  std::shared_ptr<const Router> router_;  // set once by BuildHandler
  const Router signed_in_routes_;         // the routes that need a session, doing nothing
  std::atomic<bool> stopping_{false};
};

// The stored acceptance of the legal documents in `text`, or nothing when it is empty or does
// not read as one.
std::optional<nlohmann::ordered_json> AcceptanceFrom(std::string_view text);
// Whether an acceptance names the current version of every document.
bool AcceptanceCurrent(const std::optional<nlohmann::ordered_json>& accepted);

// Whether the request comes from this site's own pages: "Sec-Fetch-Site" is "same-origin"
// when the browser sends it; otherwise "Origin" is "http://" or "https://" and the Host.
bool SameOrigin(const Call& call);

// The month the financial year starts: the stored "fy.start_month" when it reads as 1 to 12,
// else the active region pack's.
int CalendarStart(store::Store& store);

// One column's meaning as the model suggested it.
struct Suggestion {
  std::string column;
  std::string chat_name;              // trimmed, at most 60 characters
  std::string meaning;                // trimmed, at most 300 characters
  std::vector<std::string> synonyms;  // at most 3
};

// Whether sample values of the data may go to the model: only when it runs on this machine's
// loopback and is no cloud service, whatever kind of server it is.
bool SamplesAllowed(std::string_view provider, std::string_view base_url);
// The suggestions of a model's reply: the JSON array between its first "[" and last "]", by
// column name. Throws InvalidArgument when there is no readable list.
std::vector<Suggestion> ReadSuggestions(std::string_view reply);
// Asks the model for the meanings of one table's column lines, describing the business of the
// active region.
std::vector<Suggestion> AskForMeanings(const Context& ctx, const llm::Provider& model,
                                       std::string_view source, std::string_view table,
                                       const std::vector<std::string>& lines);

// The default chat name of a column: "_" and "." as blanks, blanks collapsed, then lower case
// with a capital first letter; the name unchanged when nothing is left.
std::string ChatName(std::string_view column);

// Forgets every per-application record of `generation` (the hourly limiters); the
// application object calls it when it closes.
void ForgetApplication(uint64_t generation);

}  // namespace ks::api
