// Run: the Manager's start-up in its fixed order, its run, and its way out (the application
// stops before the Manager's listener and database close).
#include <absl/strings/str_format.h>

#include <iostream>
#include <thread>

#include "api/client.h"
#include "api/reply.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "manager/cert_apply.h"
#include "manager/listen.h"
#include "manager/manager.h"
#include "manager/store.h"
#include "manager/upgrader.h"
#include "manager/upload.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kShutdownAllowance = absl::Seconds(5);
constexpr absl::Duration kAliveLimit = absl::Seconds(8);

// Console lines from the run and from the application's output, whole and one at a time.
class ConsoleLines {
 public:
  explicit ConsoleLines(std::ostream& out) : out_(out) {}
  void Line(std::string_view text) {
    std::lock_guard lock(mu_);
    out_ << text << '\n';
    out_.flush();
  }

 private:
  std::mutex mu_;
  std::ostream& out_;
};

// The addresses are checked before anything is created: the two must not collide, and the
// Manager's password must not cross the network in the clear unless that is asked for.
void CheckAddresses(const settings::Settings& s) {
  if (SamePort(s.listen, s.manager_listen)) {
    Errorf<InvalidArgument>(
        "KS_LISTEN (%s) and KS_MANAGER_LISTEN (%s) name the same port: give the Manager another "
        "one in %s",
        s.listen, s.manager_listen, SettingsFileName(s));
  }
  if (s.tls_cert.empty() && !s.manager_plain_http && !api::LoopbackHost(s.manager_listen)) {
    Errorf<InvalidArgument>(
        "KS_MANAGER_LISTEN=%s is a network address, and without a certificate the Manager's "
        "password and sign-in would cross the network readable: set KS_TLS_CERT/KS_TLS_KEY (the "
        "Manager uses the app's certificate), or KS_MANAGER_LISTEN=127.0.0.1:<port> and reach it "
        "through an SSH tunnel, or KS_MANAGER_PLAIN_HTTP=1 to serve it all the same",
        s.manager_listen);
  }
}

void MakeFolders(const settings::Settings& s) {
  try {
    MakeOwnerOnlyDirs(s.data_dir);
  } catch (const std::exception&) {  // rethrown, naming the folder
    Wrap(absl::StrFormat("data folder %s", s.data_dir));
  }
  try {
    EnsureDir(s.ManagerDir());
  } catch (const std::exception&) {  // rethrown, naming the folder
    Wrap(absl::StrFormat("the Manager's folder %s", s.ManagerDir()));
  }
}

// The console answers "no such page" to everything until it is built over the record.
api::Handler NoConsole() {
  return [](api::Call& call) { api::WriteJson(call, 404, {{"error", {{"code", "KS3-5004"}}}}); };
}

api::ListenerLimits ConsoleLimits() {
  api::ListenerLimits limits;
  limits.header = absl::Seconds(10);
  limits.request = absl::Seconds(120);
  limits.write = absl::Seconds(300);
  limits.idle = absl::Seconds(120);
  return limits;
}

std::unique_ptr<Supervisor> MakeSupervisor(Manager& m, ConsoleLines& console) {
  Supervisor::Options o;
  o.command = [&m] { return m.Command(); };
  o.preflight = [&m] { m.Preflight(); };
  o.ready = [&m](const Context& ctx) { m.Ready(ctx); };
  o.alive = [&m](const Context& ctx) {
    m.ToApp(
        ctx,
        {.method = "GET", .path = "/api/internal/status", .limit = kAliveLimit, .decode = false});
  };
  o.output = [&console](std::string_view line) { console.Line(line); };
  o.log = m.log();
  o.tuning = m.options().tuning;
  return std::make_unique<Supervisor>(std::move(o));
}

template <class F>
struct Finally {
  F f;
  ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

}  // namespace

void Run(const Context& ctx, Options options) {
  if (options.out == nullptr) options.out = &std::cout;
  const brand::Brand& b = brand::Current();
  CheckAddresses(options.settings);
  MakeFolders(options.settings);

  logging::Log log = logging::SetupTo(options.settings.ManagerDir(), slog::Level::kInfo,
                                      /*console=*/true, b.file_stem);
  Finally close_log{[&log] { log.close.Close(); }};
  Forwarded forwarded{log.logger, {}, {}};
  if (options.forward_syslog) forwarded = options.forward_syslog(log.logger, options.settings);
  Finally close_forwarding{[&forwarded] { forwarded.close.Close(); }};
  ConsoleLines console(*options.out);
  if (!forwarded.error.empty()) {
    forwarded.logger.Error(StrCat("syslog forwarding is off: ", forwarded.error),
                           {slog::String("setting", "KS_SYSLOG_*")});
    console.Line(StrCat("Warning: syslog forwarding is off: ", forwarded.error));
  }
  std::unique_ptr<AccountStore> store;
  if (options.open_store) {
    store = options.open_store(
        (std::filesystem::path(options.settings.ManagerDir()) / "manager.db").string());
  }

  Manager m(std::move(options), forwarded.logger);
  const settings::Settings& s = m.cfg();
  std::stop_callback end_with_caller(ctx.stop_token(), [&m] { m.quit_.request_stop(); });
  Finally end_run{[&m] { m.quit_.request_stop(); }};
  CleanStaging(s, m.options().program);
  m.upgrades().Load();

  AccountStore::FirstAccount first;
  if (store) first = store->EnsureAdmin(PasswordFile(s));
  m.SetAccounts(store.get());
  Certificates certificates(m, dynamic_cast<Store*>(store.get()));
  m.SetCertificates(&certificates);
  if (certificates.Preflight()) {
    m.log().Info("manager restarting with the previous certificate");
    throw ErrRestart();
  }

  m.SetSupervisor(MakeSupervisor(m, console));
  api::Handler handler = m.options().handler ? m.options().handler(m) : NoConsole();
  std::optional<api::TlsFiles> tls;
  if (m.tls()) tls = api::TlsFiles{s.tls_cert, s.tls_key};
  std::unique_ptr<api::HttpServer> http =
      Listen({s.manager_listen, "KS_MANAGER_LISTEN", SettingsFileName(s)}, std::move(handler),
             FitUploadLimits(m, ConsoleLimits()), tls);
  m.SetListenAddr(http->LocalAddress());
  const std::string url = m.ManagerUrl(m.listen_addr());
  if (first.created) {
    console.Line(absl::StrFormat(
        "First start of the %s Manager: sign in at %s as %s with password %s (also in %s). You "
        "will be asked to change it; delete the file afterwards.",
        b.product, url, Quote("manager"), first.password, PasswordFile(s)));
  }
  http->Start();
  m.log().Info(
      "manager listening",
      {slog::String("addr", s.manager_listen), slog::Bool("tls", m.tls()),
       slog::String("version", m.options().version), slog::String("data_dir", s.data_dir)});
  console.Line(absl::StrFormat("%s Manager %s listening on %s (the app: %s)", b.product,
                               m.options().version, url, s.listen));
  if (!m.tls() && !api::LoopbackHost(s.manager_listen)) {
    constexpr std::string_view kPlain =
        "the Manager is served over plain HTTP on a network address: its password and sign-in "
        "cross the network readable; set KS_TLS_CERT/KS_TLS_KEY (the Manager uses the app's "
        "certificate), or KS_MANAGER_LISTEN=127.0.0.1:<port> and reach it through an SSH tunnel";
    m.log().Warn(kPlain, {slog::String("addr", s.manager_listen)});
    console.Line(StrCat("Warning: ", kPlain));
  }
  if (m.options().ready) m.options().ready(url);

  // Its own stop, not the run's: the application is stopped on purpose below, before the
  // listener closes.
  std::jthread supervising(
      [&m](std::stop_token stop) { m.supervisor().Run(Context(std::move(stop)), true); });
  std::jthread cert_check(
      [&m, &certificates] { certificates.Check(Context(m.quit_.get_token())); });
  std::jthread cert_watch(
      [&m, &certificates] { certificates.Watch(Context(m.quit_.get_token())); });
  std::jthread scheduling([&m](std::stop_token stop) { RunScheduler(m, std::move(stop)); });
  {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    cv.wait(lock, m.quit_.get_token(), [] { return false; });
  }
  cert_check.join();
  cert_watch.join();
  m.log().Info("manager stopping: stopping the app first");
  scheduling.request_stop();
  scheduling.join();
  supervising.request_stop();
  supervising.join();
  http->Shutdown(kShutdownAllowance);
  if (m.Restarting()) {
    m.log().Info("manager stopped; restarting as the new program",
                 {slog::String("program", m.options().program)});
    throw ErrRestart();
  }
  m.log().Info("manager stopped");
}

}  // namespace ks::manager
