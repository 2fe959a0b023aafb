/*
 * Brings up, serves and tears down one application object behind an HTTP listener on 127.0.0.1.
 * The listener is bound once and looks up handler_ for each request, so the object and the API
 * behind it can change while the port stays. Begin goes from port to settings, log, folder lock,
 * data and API, and only then starts the listener, since each step uses what the earlier ones set.
 * The current object, its run thread and the folder lock sit under mu_; EndBackground and Shutdown
 * move threads out under that mutex and join them after letting it go.
 */
#include "desktop/desktop_app.h"

#include <absl/strings/str_format.h>

#include <condition_variable>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "api/app_view_of.h"
#include "api/client.h"
#include "api/listener.h"
#include "api/router.h"
#include "api/server.h"
#include "auth/first_admin.h"
#include "auth/signin_state.h"
#include "backup/manager.h"
#include "backup/restore.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "desktop/port.h"
#include "desktop/serving.h"
#include "desktop/system.h"
#include "desktop/view.h"
#include "files/engine/engine.h"
#include "live/connectors/tds_settings.h"
#include "store/sessions.h"

namespace ks::desktop {
namespace {

constexpr absl::Duration kListenLimit = absl::Seconds(20);
constexpr absl::Duration kShutdownLimit = absl::Seconds(10);

// Keeps an unset variable (nullopt) apart from one set to an empty text. The view points into the
// process environment, so it holds only until that variable is changed.
std::optional<std::string_view> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

// The parameter is moved from by the first initializer, so the later ones read options_, which has
// to stay declared before backups_ and pages_. The clock is dereferenced here and must not be
// null.
DesktopApp::DesktopApp(DesktopOptions options)
    : options_(std::move(options)),
      backups_(options_.backups ? options_.backups : std::shared_ptr<Backups>(RealBackups())),
      pages_(options_.data_dir, *options_.clock, options_.opener) {}

DesktopApp::~DesktopApp() { Shutdown(); }

std::unique_ptr<DesktopApp> DesktopApp::Start(DesktopOptions options) {
  // The constructor is private, which std::make_unique cannot reach, hence the plain new.
  std::unique_ptr<DesktopApp> desk(new DesktopApp(std::move(options)));
  desk->Begin();  // a failure destroys `desk`, which closes what was opened
  return desk;
}

void DesktopApp::Begin() {
  const brand::Brand& b = brand::Current();
  const std::optional<std::string_view> port_setting = Environment("KS_DESKTOP_PORT");
  // Binding comes first because the port that was really obtained goes into base_ and KS_LISTEN
  // below. Nothing is answered yet: handler_ is empty and the listener starts only after Install.
  Bind(FreePort(WantedPort(port_setting)));
  // With no port asked for, 8930 taken and 8931 bound, this is true and the welcome text says so.
  // A port chosen through KS_DESKTOP_PORT never counts as busy; a variable set to an empty text
  // counts as not chosen.
  port_busy_ = port_ != kDefaultPort && (!port_setting || port_setting->empty());
  base_ = absl::StrFormat("http://127.0.0.1:%d/", port_);
  const std::string listen = absl::StrFormat("127.0.0.1:%d", port_);

  // The desktop serves loopback in plain HTTP whatever a settings file or the environment say.
  settings_ = std::make_unique<settings::Settings>(settings::Load(
      (options_.data_dir / b.SettingsFile()).string(), {{"KS_TLS_CERT", ""},
                                                        {"KS_TLS_KEY", ""},
                                                        {"KS_TRUSTED_PROXIES", ""},
                                                        {"KS_DATA_DIR", options_.data_dir.string()},
                                                        {"KS_LISTEN", listen}}));
  try {
    log_ = logging::SetupTo(settings_->log_dir, slog::Level::kInfo, /*console=*/false, b.file_stem);
  } catch (const std::exception& e) {  // names the folder; the failure travels on
    throw WrappedError(absl::StrFormat("log folder %s: %s", settings_->log_dir, e.what()));
  }
  {
    std::optional<backup::DataFolderLock> lock = backup::LockDataFolder(options_.data_dir);
    if (!lock) throw backup::InUseError();
    std::lock_guard guard(mu_);
    lock_ = std::move(lock);
  }
  // Before any SQL Server source may log in from another thread.
  live::connectors::UseTdsSettingsIn(options_.data_dir);
  // Holds a plain pointer to settings_, and OpenData reads these options whenever it opens the
  // data, so settings_ has to stay as it is for the life of this object.
  app_options_ = {.settings = settings_.get(),
                  .log = log_.logger,
                  .desktop = true,
                  .version = options_.version,
                  .detect_region = true};
  std::shared_ptr<Opened> opened = OpenData();

  // A zero idle time leaves alive_ null: no watch thread is started and the heartbeat route gives
  // a bare 204.
  if (settings_->desktop_idle > absl::ZeroDuration()) {
    alive_ = std::make_unique<Alive>(
        settings_->desktop_idle,
        [this] {
          std::shared_ptr<app::App> app = CurrentApp();
          return app != nullptr && app->files().Busy();
        },
        *options_.clock);
  }
  // Both inst_ and alive_ must be set before Install, because AddRoutes copies the one into the
  // link route and picks the heartbeat handler by the other.
  inst_ = NewInstance(port_);
  Install(std::move(opened));
  http_->Start();
  WaitUntilServing(port_, kListenLimit);
  // Shutdown removes the instance record and prints its notice only when this is set, so a start
  // that failed earlier, for instance on the folder lock, does neither.
  serving_ = true;

  try {
    // Recorded only once the port answers, so that a second start that reads the record finds a
    // listener there.
    WriteInstance(inst_, options_.data_dir);
  } catch (const std::exception& e) {  // the program serves; only a second start misses it
    log_.logger.Warn("could not record the running instance; a second start will not find this one",
                     {slog::Err("err", e)});
  }
  SweepLaunchFiles(options_.data_dir, absl::ZeroDuration(), options_.clock->Now());
  sweeper_ = std::jthread([this](std::stop_token stop) { pages_.RunSweeper(stop); });
  if (alive_) {
    // This thread may call Stop but not Shutdown, which joins it. It ends through stopped(),
    // unlike the sweeper, which watches its own thread's stop token.
    watch_ = std::jthread([this] {
      alive_->Watch(stopped(), [this](const std::string& reason) {
        log_.logger.Info(StrCat("stopping by itself: ", reason),
                         {slog::String("action", "desktop_autostop")});
        Stop(reason);
      });
    });
  }
}

void DesktopApp::Bind(int port) {
  api::ListenerLimits limits;
  // These callbacks load handler_ on each call instead of keeping a server, so a swap reaches them
  // without a new listener. With no handler in place the standard body limit applies, the call is
  // let through for Serve to answer with 503, and nothing is admitted first.
  limits.body_bytes_for = [this, standard = limits.body_bytes](std::string_view method,
                                                               std::string_view target) {
    std::shared_ptr<const Serving> serving = handler_.load();
    return serving && serving->server ? serving->server->BodyLimit(method, target, standard)
                                      : standard;
  };
  limits.runs_inline = api::Server::RunsInline;
  limits.admit = [this](api::Call& call) {
    std::shared_ptr<const Serving> serving = handler_.load();
    return serving && serving->admit ? serving->admit(call) : true;
  };
  limits.admit_first = [this](std::string_view method, std::string_view target) {
    std::shared_ptr<const Serving> serving = handler_.load();
    return serving && serving->server && serving->server->AdmitsFirst(method, target);
  };
  auto serve = [this](api::Call& call) { Serve(call); };
  try {
    http_ = std::make_unique<api::HttpServer>(absl::StrFormat("127.0.0.1:%d", port), serve, limits);
  } catch (const api::AddressInUse&) {  // taken since it was found free: any free port will do
    // Port 0 lets the kernel pick a free port, which is why port_ is read back from the bound
    // address below instead of taken from the argument.
    http_ = std::make_unique<api::HttpServer>("127.0.0.1:0", serve, limits);
  }
  const std::string address = http_->LocalAddress();
  port_ = std::stoi(address.substr(address.rfind(':') + 1));
}

std::shared_ptr<DesktopApp::Opened> DesktopApp::OpenData() {
  RegisterPlugins();
  // Opening may first back the stopped folder up (data left by an older program), which takes
  // the folder's lock itself: this program lets go of it for that moment.
  {
    std::lock_guard lock(mu_);
    lock_.reset();
  }
  auto opened = std::make_shared<Opened>();
  opened->app = app::App::Open(app_options_);
  opened->generation = api::NextGeneration();
  Relock();
  return opened;
}

// Called after the data has been opened. The lock is taken without holding mu_, so CurrentApp and
// other users of the mutex do not wait on the file system. When another program has the lock,
// lock_ stays empty and serving goes on.
void DesktopApp::Relock() {
  {
    std::lock_guard guard(mu_);
    if (lock_) return;  // still held: nothing was let go
  }
  std::optional<backup::DataFolderLock> lock;
  try {
    lock = backup::LockDataFolder(options_.data_dir);
  } catch (const std::exception& e) {  // best effort: the data opens and serves without it
    log_.logger.Warn("the data folder's lock cannot be taken", {slog::Err("err", e)});
    return;
  }
  if (!lock) log_.logger.Warn("another program took the data folder's lock");
  std::lock_guard guard(mu_);
  lock_ = std::move(lock);
}

void DesktopApp::Install(std::shared_ptr<Opened> opened) {
  try {
    store::EndAllSessions(opened->app->store());
  } catch (const std::exception& e) {  // a session left is refused by its tab key anyway
    log_.logger.Warn("could not end the sessions of an earlier start", {slog::Err("err", e)});
  }
  // The API is built in full before StartRun publishes it, so a failure while building leaves the
  // current object and handler as they were.
  StartRun(opened, ApiFor(opened));
}

// An earlier run must have been ended with EndBackground first. Assigning over a joinable run_
// would join it while mu_ is held, and its work listens to cancel_run_, not to the thread's own
// stop token, so the join would not cancel it.
void DesktopApp::StartRun(std::shared_ptr<Opened> opened, std::shared_ptr<const Serving> serving) {
  std::stop_source cancel;
  // The thread holds the object too, so it closes no earlier than its work has returned.
  std::jthread run([opened, token = cancel.get_token()] { opened->app->Run(Context(token)); });
  std::lock_guard lock(mu_);
  a_ = std::move(opened);
  cancel_run_ = std::move(cancel);
  run_ = std::move(run);
  // Stored last, so a request that reaches the new API already finds the matching object in
  // CurrentApp.
  handler_.store(std::move(serving));
}

void DesktopApp::EndBackground() {
  std::jthread run;
  {
    std::lock_guard lock(mu_);
    cancel_run_.request_stop();
    // Moved out so the join happens without mu_; background work that needs the mutex could
    // otherwise never finish. A second call finds an empty thread and returns at once.
    run = std::move(run_);
  }
  if (run.joinable()) run.join();
}

std::shared_ptr<const DesktopApp::Serving> DesktopApp::ApiFor(
    const std::shared_ptr<Opened>& opened) {
  auto serving = std::make_shared<Serving>();
  // The serving keeps a share of the object, so the object outlives each request that still holds
  // this serving, even after a_ has moved on.
  serving->opened = opened;
  api::AppView view = api::ViewOfApp(*opened->app, opened->generation);
  view.restore_in_app = [this](const backup::Info& backup, std::string_view by) {
    return RestoreInApp(backup, by);
  };
  // The callback sits in the options of the server that Serving owns; a shared pointer captured
  // there could keep Serving alive through itself. The callback dereferences building->server, so
  // it must not run before the assignment below is done.
  Serving* building = serving.get();
  serving->server = std::make_unique<api::Server>(api::ServerOptions{
      .app = std::move(view),
      .log = opened->app->log(),
      .web = api::EmbeddedTree("web/"),
      .help = api::EmbeddedTree("site/"),
      .release_key = options_.release_key,
      .extra = [this, building](api::Router& router) { AddRoutes(router, *building->server); }});
  serving->handler = serving->server->BuildHandler();
  serving->admit = serving->server->BuildAdmission();
  return serving;
}

void DesktopApp::AddRoutes(api::Router& router, api::Server& server) {
  router.Add("POST", "/api/desktop/link", ServeLink(inst_, [this] { return Link(); }));
  router.Add("POST", "/api/desktop/resume", [this](api::Call& call) { ServeResume(call); });
  // Without an idle limit pages still get a success answer to their heartbeat rather than an
  // unknown route.
  api::Handler alive = [](api::Call& call) {
    call.response.set(api::http::field::cache_control, "no-store");
    call.response.result(api::http::status::no_content);
  };
  if (alive_) alive = [this](api::Call& call) { alive_->Serve(call); };
  router.Add("POST", "/api/desktop/alive", server.DesktopPageOnly(std::move(alive)));
}

std::shared_ptr<app::App> DesktopApp::CurrentApp() const {
  std::lock_guard lock(mu_);
  if (!a_) return nullptr;
  // Aliasing constructor: the result points at the application but counts as a share of the whole
  // Opened, so a caller that keeps it also keeps the object from closing.
  return std::shared_ptr<app::App>(a_, a_->app.get());
}

void DesktopApp::Serve(api::Call& call) {
  // Counted before the handler is loaded: whoever swaps the handler and then reads zero knows that
  // no request is still on the old one. `leave` is declared before `serving` and so destroyed
  // after it, which means the count drops only once the share has been given back.
  inflight_.fetch_add(1);
  struct Leave {
    std::atomic<int64_t>& inflight;
    ~Leave() { inflight.fetch_sub(1); }
  } leave{inflight_};
  std::shared_ptr<const Serving> serving = handler_.load();
  if (serving) {
    serving->handler(call);
  } else {
    api::PlainText(call, api::http::status::service_unavailable, "stopping");
  }
}

std::string DesktopApp::Link() {
  std::shared_ptr<app::App> app = CurrentApp();
  if (!app) throw Unavailable(StrCat(brand::Current().product, " is restoring a backup"));
  store::User admin;
  try {
    admin = auth::FirstAdministrator(app->store());
  } catch (const NotFound&) {
    // Replaces the store's own text with one fit for the console or for the copy that asked.
    throw NotFound("no administrator to sign in as");
  }
  return StrCat("/api/auth/link?code=", app->sign_in().New(admin.id));
}

void DesktopApp::Open() {
  std::string link;
  try {
    link = Link();
  } catch (const std::exception& e) {  // told on the console; the program goes on
    Print(StrCat("could not make a sign-in link: ", e.what(), "\n"), /*to_err=*/true);
    return;
  }
  std::ostringstream printed;
  OpenOrPrint(pages_, StrCat(base_.substr(0, base_.size() - 1), link), options_.no_browser,
              printed);
  Print(printed.str());
}

void DesktopApp::CopySignInLink() {
  try {
    CopyToClipboard(StrCat(base_.substr(0, base_.size() - 1), Link()));
  } catch (const std::exception& e) {  // logged; the menu stays usable
    log_.logger.Warn("could not make a sign-in link", {slog::Err("error", e)});
  }
}

void DesktopApp::Stop(std::string_view reason) {
  std::call_once(stop_once_, [&] {
    // Set before the stop is requested, so whoever wakes on it finds the reason written. Only the
    // first reason is kept: after a stop by the idle watch, the "quit" from Shutdown changes
    // nothing.
    reason_ = std::string(reason);
    stopped_.request_stop();
  });
}

void DesktopApp::Wait() {
  std::mutex wait_mu;
  std::condition_variable_any cv;
  std::unique_lock lock(wait_mu);
  // The predicate never holds, so only the stop token ends the wait; if the stop was already
  // requested, it returns at once.
  cv.wait(lock, stopped(), [] { return false; });
}

void DesktopApp::Shutdown() {
  // A second caller blocks here until the first is through, so both return to a closed program. It
  // must not run on a thread it joins, such as the watch or the restore task. Each step copes with
  // members not set yet, since a failed Begin ends up here too.
  std::call_once(down_once_, [this] {
    Stop("quit");
    if (serving_) Print("\nStopping…\n");
    if (http_) http_->Shutdown(kShutdownLimit);
    std::jthread restore;
    {
      std::lock_guard lock(mu_);
      restore = std::move(restore_task_);
    }
    // Joined before EndBackground because a restore may put a new object and run thread in place,
    // which then have to be ended as well.
    if (restore.joinable()) restore.join();
    EndBackground();
    // Assigning an empty jthread requests a stop on the old one and joins it.
    sweeper_ = {};
    watch_ = {};
    if (serving_) RemoveInstance(inst_, options_.data_dir);
    std::shared_ptr<Opened> opened;
    {
      std::lock_guard lock(mu_);
      opened = std::move(a_);
    }
    if (opened) {
      try {
        store::EndAllSessions(opened->app->store());
      } catch (const std::exception& e) {  // the next start ends them again
        log_.logger.Warn("could not end the sessions", {slog::Err("err", e)});
      }
    }
    // The handler holds a share of the object too; were it kept, the reset below would not close
    // the data before the folder lock is released.
    handler_.store(nullptr);
    opened.reset();  // closes the application object: no request or task holds it any more
    http_.reset();
    {
      std::lock_guard lock(mu_);
      lock_.reset();
    }
    // Closed last, as the steps above still log.
    log_.close.Close();
  });
}

void DesktopApp::PrintWelcome(bool console_hints) {
  const brand::Brand& b = brand::Current();
  std::string text =
      StrCat(b.product, " ", options_.version, "\n", "  data:     ", options_.data_dir.string(),
             "\n", "  logs:     ", settings_->log_dir, "\n", "  open:     ", base_, "\n");
  if (port_busy_) text += absl::StrFormat("  (port %d was busy, using %d)\n", kDefaultPort, port_);
  text += "\n";
  if (console_hints) {
    text += StrCat("Leave this window open while you use ", b.product,
                   ". Close it (or press Ctrl+C) to stop.\n",
                   "Press Enter here to open it in your browser again, signed in.\n\n");
  }
  Print(text);
}

void DesktopApp::Print(std::string_view text, bool to_err) {
  // Several threads may print, so the mutex keeps each text whole.
  std::lock_guard lock(print_mu_);
  std::ostream& stream = to_err ? *options_.err : *options_.out;
  stream << text;
  stream.flush();
}

}  // namespace ks::desktop
