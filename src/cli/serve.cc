#include "cli/serve.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "api/app_view_of.h"
#include "api/client.h"
#include "api/listener.h"
#include "api/server.h"
#include "app/app.h"
#include "app/environment.h"
#include "backup/lock.h"
#include "backup/manager.h"
#include "backup/restore.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/forwarding.h"
#include "cli/release_key.h"
#include "live/connectors/tds_settings.h"
#include "logging/logging.h"
#include "manager/listen.h"
#include "plugins/files/source.h"
#include "plugins/live/plugin.h"
#include "resultarea/area.h"
#include "service/service.h"
#include "settings/settings.h"
#include "syslogfwd/config.h"

namespace ks::cli {
namespace {

constexpr absl::Duration kShutdownLimit = absl::Seconds(10);
// The longest line the Manager sends; a longer one is not the Manager speaking.
constexpr size_t kStdinLineBytes = 64 << 10;

constexpr std::string_view kPlainHttpWarning =
    "serving plain HTTP on a network address: passwords and sign-ins cross the network readable; "
    "put it behind a TLS reverse proxy or set KS_TLS_CERT/KS_TLS_KEY";

// Ends `source` when a line "stop" arrives on standard input, standard input ends or fails,
// or a line grows beyond kStdinLineBytes.
void WatchStdin(std::stop_token stop, std::stop_source source) {
  std::string line;
  char chunk[256];
  while (!stop.stop_requested()) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&fd, 1, 200);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    ssize_t n = ready < 0 ? -1 : ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) break;  // end of input or a read error: the Manager is gone
    line.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = line.find('\n')) != std::string::npos) {
      if (end > kStdinLineBytes || absl::StripAsciiWhitespace(line.substr(0, end)) == "stop") {
        source.request_stop();
        return;
      }
      line.erase(0, end + 1);
    }
    if (line.size() > kStdinLineBytes) break;
  }
  if (!stop.stop_requested()) source.request_stop();
}

// Blocks until `stop` ends.
void WaitFor(const std::stop_token& stop) {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  cv.wait(lock, stop, [] { return false; });
}

// Every connection costs a descriptor: take all the system allows this process, so that many
// slow or idle clients do not make the listener refuse new ones.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The address a person on this machine opens: an any-address listener is reached on loopback.
std::string BrowserAddress(const std::string& listening, bool tls) {
  size_t colon = listening.rfind(':');
  std::string host = listening.substr(0, colon);
  if (host == "0.0.0.0" || host == "[::]") host = "127.0.0.1";
  return StrCat(tls ? "https://" : "http://", host, listening.substr(colon));
}

// Opens the log in the settings' log folder, the folder named in any failure.
logging::Log OpenLog(const settings::Settings& s, const brand::Brand& b) {
  try {
    return logging::SetupTo(s.log_dir, slog::Level::kInfo, /*console=*/true, b.file_stem);
  } catch (const std::exception& e) {  // names the folder; the failure travels on
    throw WrappedError(absl::StrFormat("log folder %s: %s", s.log_dir, e.what()));
  }
}

// Opens the application on `s`, with the kinds of data source this program serves registered
// once per process, and tells the person where a first start put the one-time password.
std::unique_ptr<app::App> OpenApplication(const settings::Settings& s, const slog::Logger& logger,
                                          Console& console) {
  static const bool kRegistered = [] {
    plugins::files::RegisterFilesPlugin();
    plugins::live::RegisterLivePlugins();
    return true;
  }();
  (void)kRegistered;
  std::unique_ptr<app::App> app = app::App::Open({.settings = &s,
                                                  .log = logger,
                                                  .desktop = false,
                                                  .version = VersionText(),
                                                  .detect_region = true});
  if (app->first_admin().created) {
    console.Err() << "First start: sign in as \"admin\" with the one-time password in "
                  << app->first_admin().password_file.string()
                  << ". You will be asked to change it; delete the file afterwards.\n";
    console.Err().flush();
  }
  return app;
}

// The data folder's lock for the whole run: a second server, a restore or a stopped-folder
// operation on the same folder is refused while this one serves.
backup::DataFolderLock HoldDataFolder(const settings::Settings& s) {
  try {
    MakeOwnerOnlyDirs(s.data_dir);
  } catch (const std::exception&) {  // rethrown, naming the folder
    Wrap(absl::StrFormat("data folder %s", s.data_dir));
  }
  std::optional<backup::DataFolderLock> lock = backup::LockDataFolder(s.data_dir);
  if (!lock) throw backup::InUseError();
  return std::move(*lock);
}

// The HTTP server on KS_LISTEN, not yet started; a port already taken is told as such.
// REQUIRES: `server` outlives the returned server.
std::unique_ptr<api::HttpServer> Listen(const settings::Settings& s, api::Server& server,
                                        const api::Handler& handler) {
  api::ListenerLimits limits;
  // Each route reads the body it takes: none, a sign-in's few KiB, or files of up to the
  // upload limit.
  limits.body_bytes_for = [&server, standard = limits.body_bytes](std::string_view method,
                                                                  std::string_view target) {
    return server.BodyLimit(method, target, standard);
  };
  limits.runs_inline = api::Server::RunsInline;
  // A reverse proxy on this machine brings every client from the loopback address.
  limits.shared_address = [](std::string_view host) { return api::LoopbackAddress(host); };
  // Their senders are admitted before a byte of such a body is read, as are those of any
  // body on a route that needs a session.
  limits.admit = server.BuildAdmission();
  limits.admit_first = [&server](std::string_view method, std::string_view target) {
    return server.AdmitsFirst(method, target);
  };
  std::optional<api::TlsFiles> tls;
  if (!s.tls_cert.empty()) tls = api::TlsFiles{s.tls_cert, s.tls_key};
  return manager::Listen({s.listen, "KS_LISTEN", manager::SettingsFileName(s)}, handler,
                         std::move(limits), tls);
}

// The application's background work on its own thread; it ends when `stop` does, or at the
// latest when this is destroyed, which waits for it.
class BackgroundWork {
 public:
  BackgroundWork(app::App& app, const std::stop_token& stop)
      : forward_(stop, Forwarder{&stop_}),
        thread_([&app, this] { app.Run(Context(stop_.get_token())); }) {}
  ~BackgroundWork() {
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

 private:
  struct Forwarder {
    std::stop_source* to;
    void operator()() const { to->request_stop(); }
  };
  std::stop_source stop_;
  std::stop_callback<Forwarder> forward_;
  std::jthread thread_;
};

// Tells the log and the console where the server listens, with a warning when plain HTTP is
// served beyond this machine.
void AnnounceListening(const slog::Logger& logger, Console& console, const settings::Settings& s,
                       const std::string& address, bool tls) {
  const brand::Brand& b = brand::Current();
  logger.Info("listening",
              {slog::String("addr", address), slog::Bool("tls", tls),
               slog::String("version", VersionText()), slog::String("data_dir", s.data_dir)});
  console.Out() << absl::StrFormat("%s %s listening on %s (data: %s)\n", b.product, VersionText(),
                                   address, s.data_dir);
  console.Out() << "Open " << BrowserAddress(address, tls) << " in a web browser.\n";
  console.Out().flush();
  size_t colon = s.listen.rfind(':');
  std::string host = colon == std::string::npos ? s.listen : s.listen.substr(0, colon);
  if (!tls && !absl::EqualsIgnoreCase(host, "localhost") && !api::LoopbackAddress(host) &&
      !(host.size() > 2 && api::LoopbackAddress(host.substr(1, host.size() - 2)))) {
    logger.Warn(std::string(kPlainHttpWarning), {slog::String("addr", address)});
    console.Err() << "Warning: " << kPlainHttpWarning << " (" << address << ")\n";
    console.Err().flush();
  }
}

}  // namespace

std::string ChildToken() {
  const char* managed = std::getenv("KS_MANAGED");
  const char* token = std::getenv("KS_MANAGER_TOKEN");
  bool child = managed != nullptr && std::string_view(managed) == "1";
  std::string out = child && token != nullptr ? token : "";
  ::unsetenv("KS_MANAGED");
  ::unsetenv("KS_MANAGER_TOKEN");
  return out;
}

void RunServer(const Context& stop, std::string_view config, std::string manager_token,
               Console& console) {
  RaiseOpenFileLimit();
  const brand::Brand& b = brand::Current();
  std::string settings_file = ServerSettingsFile(config);
  settings::Settings s = settings::Load(settings_file, {});
  const backup::DataFolderLock data_folder = HoldDataFolder(s);
  // Names db-lib's settings file while only the signal watcher, which reads no environment,
  // runs beside this thread.
  live::connectors::UseTdsSettingsIn(s.data_dir);

  logging::Log log = OpenLog(s, b);
  struct CloseLog {
    logging::Log& log;
    ~CloseLog() { log.close.Close(); }
  } close_log{log};

  Forwarding forwarding =
      Forward(log.logger, SyslogConfig(s, logging::SyslogApp(b.executable, false)));
  struct CloseForwarding {
    Forwarding& forwarding;
    ~CloseForwarding() { forwarding.close.Close(); }
  } close_forwarding{forwarding};
  const slog::Logger& logger = forwarding.logger;
  if (!forwarding.error.empty()) {
    logger.Error(StrCat("syslog forwarding is off: ", forwarding.error),
                 {slog::String("setting", "KS_SYSLOG_*")});
  }

  std::unique_ptr<app::App> app = OpenApplication(s, logger, console);
  const bool tls = !s.tls_cert.empty();
  const api::AppView view = api::ViewOfApp(*app, api::NextGeneration());
  // Runs last of all: the background work has ended and the server is gone by then.
  struct CloseApp {
    app::App& app;
    uint64_t generation;
    ~CloseApp() {
      app.Close();
      api::ForgetApplication(generation);
    }
  } close_app{*app, view.generation};
  api::Server server({.app = view,
                      .log = logger,
                      .web = api::EmbeddedTree("web/"),
                      .help = api::EmbeddedTree("site/"),
                      .tls = tls,
                      .manager_token = std::move(manager_token),
                      .release_key = ReleaseKeyText()});
  api::Handler handler = server.BuildHandler();
  // Registers the brief scheduler's job before the background work starts.
  server.Briefs();
  std::unique_ptr<api::HttpServer> http = Listen(s, server, handler);

  // A certificate that does not load ends the serving: the start messages still appear, then
  // the command fails with the certificate's error.
  std::exception_ptr serving_failed;
  try {
    http->Start();
  } catch (const std::exception&) {  // rethrown once the start messages are out
    serving_failed = std::current_exception();
  }
  // Ends with the stop context, or when this function leaves early.
  BackgroundWork background(*app, stop.stop_token());
  AnnounceListening(logger, console, s, http->LocalAddress(), tls);

  if (serving_failed) std::rethrow_exception(serving_failed);
  WaitFor(stop.stop_token());
  logger.Info("shutting down");
  server.MarkStopping();
  http->Shutdown(kShutdownLimit);
  http.reset();
}

void ServeCommand(const Invocation& invocation, Console& console, const Context& stop) {
  std::string token = ChildToken();
  if (token.empty() && service::IsService()) {
    // A service installed by an earlier version runs `serve` itself under systemd.
    const int code = service::RunService([&](const Context& service_ctx) {
      RunServer(service_ctx, invocation.options.config, "", console);
    });
    if (code != 0) throw IoError("the server stopped by itself");
    return;
  }
  if (token.empty()) return RunServer(stop, invocation.options.config, "", console);
  // The Manager's child also stops on a "stop" line or when its standard input ends.
  std::stop_source child_stop;
  std::stop_callback forward(stop.stop_token(), [&child_stop] { child_stop.request_stop(); });
  std::jthread watcher(WatchStdin, child_stop);
  RunServer(stop.WithStop(child_stop.get_token()), invocation.options.config, std::move(token),
            console);
}

}  // namespace ks::cli
