/*
 * Runs the three certificate verbs against the server's settings and, for an install, follows the
 * change until the Manager has judged it. CertCommand loads the settings and dispatches; show and
 * csr end there. An install yields a CertRun, which RestartForCert takes through stopping and
 * starting the service, and whose id AwaitVerdict then looks for in the Manager's records.
 * Failures travel as exceptions; a refused file permission during the verb itself is turned into
 * one with advice.
 */
#include "cli/cert_cmd.h"

#include <absl/cleanup/cleanup.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/manage_cmd.h"
#include "manager/cert_cli.h"
#include "service/systemd.h"
#include "settings/editing.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

std::string Usage() {
  return StrCat("usage: ", brand::Current().executable,
                " manage cert show | install --cert f --key f [--chain f] | install --pfx f "
                "--password-file f | csr --names a,b");
}

// The password file's content without its trailing carriage returns and line feeds.
std::string ReadPassword(const std::string& path) {
  // Editors usually end a file with a line break, which is not part of the password: "secret\r\n"
  // gives "secret". Blanks are kept, and a file holding only line breaks gives an empty password.
  std::string text = ReadFile(path);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// A refusal can arrive as the program's own error kind or as a system error from a file operation.
// The system codes match EACCES; EPERM is a different condition and gives false.
bool PermissionFailure(const std::exception& e) {
  if (Is<PermissionDenied>(e)) return true;
  if (const auto* fs_error = As<fs::filesystem_error>(e)) {
    return fs_error->code() == std::errc::permission_denied;
  }
  if (const auto* system = As<std::system_error>(e)) {
    return system->code() == std::errc::permission_denied;
  }
  return false;
}

// Installs and prints the outcome; the started run.
manager::CertRun Install(const CertFlags& f, const manager::CertCli& cli, Console& console,
                         const std::string& config) {
  manager::CertInput input{
      .cert = f.cert, .chain = f.chain, .key = f.key, .pfx = f.pfx, .names = f.names};
  if (!f.password_file.empty()) input.password = ReadPassword(f.password_file);
  // Declared outside the block so that it outlives the cleanup that reads it. The block closes
  // right after the install, so warnings come out before the success text, and also when Install
  // throws.
  certs::Report report;
  manager::CertRun run;
  {
    // The check's warnings are shown whether the install goes on or is refused.
    absl::Cleanup show_warnings = [&] {
      for (const certs::Problem& w : report.warnings) {
        console.Out() << "Warning: " << w.message << "\n";
      }
    };
    run = cli.Install(input, &report);
  }
  const certs::Info& info = report.certificate;
  console.Out() << absl::StrFormat(
      "Checked and stored: %s (%s), SHA-256 %s.\nKS_TLS_CERT=%s\nKS_TLS_KEY=%s\nwritten to %s "
      "(the previous file kept as %s%s).\n",
      info.common_name, absl::StrJoin(info.names, ", "), info.sha256, run.to.cert, run.to.key,
      config, config, ".bak");
  return run;
}

void Csr(const CertFlags& f, const manager::CertCli& cli, Console& console) {
  const manager::MadeRequest made = cli.Csr(f.names, f.key_type);
  std::string out = f.out;
  if (out.empty()) {
    // The file name comes from the first name, with the asterisk replaced because shells expand
    // it: "*.corp.example" becomes "wildcard.corp.example.csr" in the current folder. Without
    // names it is "request.csr".
    const std::string first = made.record.names.empty() ? "request" : made.record.names.front();
    out = absl::StrReplaceAll(first, {{"*", "wildcard"}}) + ".csr";
  }
  // World-readable is fine here: a certificate request holds the public key, not the private one.
  WriteFileAtomic(out, made.pem, fs::perms(0644));
  console.Out() << absl::StrFormat(
      "Request %s for %s (%s key) written to %s.\nThe key stays on this server. Send the request "
      "to your CA, then install what it signs:\n  %s manage cert install --cert <signed "
      "certificate> [--chain <intermediates>]\n",
      made.record.id, absl::StrJoin(made.record.names, ", "), made.record.key_type, out,
      brand::Current().executable);
}

// Waits for the Manager's verdict on `run`.
void AwaitVerdict(const settings::Settings& s, const manager::CertRun& started, Console& console,
                  const CertRestart& restart) {
  const Clock& clock = restart.clock != nullptr ? *restart.clock : SystemClock();
  const auto sleep = restart.sleep ? restart.sleep : [](absl::Duration d) {
    std::this_thread::sleep_for(absl::ToChronoMilliseconds(d));
  };
  const manager::CertCli reader(s, "", "", "");
  // The limit is read from the same clock as the loop, so a fake clock has to advance, for
  // instance in the fake sleep, or the loop would not end without a verdict.
  const absl::Time limit = clock.Now() + kCertVerdictWait;
  while (clock.Now() < limit) {
    // Sleeping comes before the first look, as the Manager has only just been started; after that
    // it is polled about once a second.
    sleep(absl::Seconds(1));
    const std::optional<manager::CertRun> run = reader.LastRun();
    // The last run may still be an earlier one; its verdict must not be taken for this install's.
    if (!run || run->id != started.id) continue;
    if (run->state == manager::kStateDone) {
      // A run whose target has no certificate means plain HTTP is being served.
      console.Out() << absl::StrFormat("Applied: the app and the Manager serve it (%s).\n",
                                       run->to.cert.empty() ? "http" : "https");
      return;
    }
    // Any state other than done, failed or rolled back counts as still in progress and is polled
    // again.
    if (run->state == manager::kStateFailed || run->state == manager::kStateRolledBack) {
      throw FailedPrecondition(absl::StrFormat(
          "not applied, %s: %s", absl::StrReplaceAll(run->state, {{"_", " "}}), run->error));
    }
  }
  // Running out of time says nothing about the outcome; the run is left as it is. The text spells
  // out the minutes, so it must change together with kCertVerdictWait.
  throw Timeout(
      "the Manager has not finished checking the certificate after 4 minutes: see the Manager's "
      "Certificates page or its log");
}

}  // namespace

void RestartForCert(const settings::Settings& s, const manager::CertRun& run, bool no_restart,
                    Console& console, const CertRestart& restart) {
  std::unique_ptr<service::ServiceManager> services =
      restart.services ? restart.services() : service::NewSystemd();
  const std::optional<service::Installed> found = services->Find();
  // The certificate is already stored at this point, so both early returns are successes that only
  // explain when it takes effect.
  if (no_restart) {
    console.Out() << "Not restarted (--no-restart): it applies when the service next starts; the "
                     "Manager then checks it and goes back to the previous one if the app does "
                     "not answer with it.\n";
    return;
  }
  if (!found || found->command != "manage") {
    console.Out() << "No service runs the Manager here: restart the Manager to apply it. It "
                     "checks the certificate when it starts and goes back to the previous one if "
                     "the app does not answer with it.\n";
    return;
  }
  const bool admin = restart.is_admin ? restart.is_admin() : service::IsAdmin();
  // Checked before Stop, so that a caller without the rights leaves the service running. A service
  // that does not need an administrator passes for any user.
  if (found->needs_admin && !admin) {
    throw PermissionDenied(
        "restarting the service needs root/Administrator: run this command with sudo (or as an "
        "Administrator)");
  }
  console.Out() << absl::StrFormat("Restarting the service (%s, %s)…\n", found->name,
                                   found->manager);
  // Stop and start are separate calls with separate handlers, so the message tells which half
  // failed.
  try {
    services->Stop();
  } catch (const KindError&) {  // what the service manager throws, named with its step
    Wrap("stopping the service");
  }
  try {
    services->Start();
  } catch (const KindError&) {  // what the service manager throws, named with its step
    Wrap("starting the service");
  }
  AwaitVerdict(s, run, console, restart);
}

void CertCommand(const Invocation& inv, Console& console, const CertRestart& restart) {
  const CertFlags& f = inv.options.cert;
  // A wrong verb is refused before any settings are looked up or loaded.
  if (f.verb != "show" && f.verb != "install" && f.verb != "csr") throw InvalidArgument(Usage());
  std::string config = ServerSettingsFile(inv.options.config);
  std::error_code ec;
  // The path is printed and passed on, so it is made independent of the current folder. If that
  // fails, the path stays as it was given instead of ending the command.
  if (const fs::path absolute = fs::absolute(config, ec); !ec) config = absolute.string();
  const settings::Settings s = settings::Load(config, {});
  const brand::Brand& b = brand::Current();
  const manager::CertCli cli(s, config, settings::BrandedTemplate(),
                             StrCat(b.executable, " manage cert ", f.verb));
  manager::CertRun run;
  try {
    // Returning here keeps show and csr away from the restart below; only an install falls through
    // with a filled `run`.
    if (f.verb == "show") return cli.Show(console.Out());
    if (f.verb == "csr") return Csr(f, cli, console);
    run = Install(f, cli, console, config);
  } catch (const std::exception& e) {  // only a refused permission gets the advice
    // Other exceptions are rethrown unchanged, with their type intact for the caller.
    if (PermissionFailure(e)) throw PermissionDenied(PermissionHint(e.what()));
    throw;
  }
  // Outside the try block on purpose of scope: a PermissionDenied from the restart carries its own
  // advice and does not get the file permission hint.
  RestartForCert(s, run, f.no_restart, console, restart);
}

}  // namespace ks::cli
