// The command line's certificate operations. Refusals: a locked Manager's reason as plain text;
// "give --cert ... or --pfx" without input; "%s is larger than %d KB" for an input file; the
// readers' errors unchanged; KS3-5013 after a failed check; "storing the certificate: ..."; the
// apply step's coded refusal as its detail text.
#include "manager/cert_cli.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "manager/cert_apply.h"
#include "manager/cert_page.h"
#include "manager/store.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

// Goes into the audit detail under `from`, which marks a row as coming from here.
constexpr std::string_view kFrom = "command line";

// The Manager record the operations work through: the settings, the database, no supervisor,
// listener or clients in use. Closes the database when it goes.
struct Opened {
  // Members are destroyed in reverse order: the certificates, the manager they refer to, the
  // store, and last this stream, which the manager's options point to. Another order would leave a
  // pointer to a destroyed object.
  std::ostringstream discarded;
  std::unique_ptr<Store> store;
  std::unique_ptr<Manager> manager;
  std::unique_ptr<Certificates> certificates;
};

std::unique_ptr<Opened> Open(const settings::Settings& s, const std::string& config_file,
                             const std::string& settings_template, const std::string& program) {
  // On the heap, so that the address of `discarded` handed to the options stays the same after the
  // return.
  auto opened = std::make_unique<Opened>();
  // The database lies in this directory, so the directory comes first.
  MakeOwnerOnlyDirs(s.ManagerDir());
  opened->store = Store::Open((fs::path(s.ManagerDir()) / "manager.db").string());
  Options o{.settings = s,
            .config_file = config_file,
            .program = program,
            .out = &opened->discarded,
            .settings_template = settings_template};
  opened->manager = std::make_unique<Manager>(std::move(o), slog::Logger());
  opened->certificates = std::make_unique<Certificates>(*opened->manager, opened->store.get());
  return opened;
}

// An input file's bytes; none for an empty path.
std::string ReadInput(const std::string& path) {
  // An option not given, such as a missing chain or key, thus reaches the PEM reader as empty
  // text.
  if (path.empty()) return "";
  const uintmax_t size = fs::file_size(path);  // throws naming the path
  // A file of exactly the limit passes. The size is looked at before reading, so that the refusal
  // can name the file and the limit.
  if (size > certs::kMaxInputBytes) {
    throw InvalidArgument(absl::StrFormat("%s is larger than %d KB", path,
                                          static_cast<int>(certs::kMaxInputBytes / 1024)));
  }
  return ReadFile(path, certs::kMaxInputBytes);
}

std::string Second(absl::Time t) { return FormatRFC3339(t); }

// Keeps the order and any repeats of the problems; the audit row gets their codes without the
// explaining text.
std::vector<std::string> Codes(const std::vector<certs::Problem>& problems) {
  std::vector<std::string> codes;
  for (const certs::Problem& p : problems) codes.push_back(p.code);
  return codes;
}

// REQUIRES: `page.current` is set, as Show checks; it is dereferenced here without a test.
void PrintCurrent(std::ostream& out, const CertPage& page) {
  const CertCurrent& c = *page.current;
  out << absl::StrFormat("HTTPS: on, for the app (%s) and the Manager (%s)\n", page.app_listen,
                         page.manager_listen);
  out << absl::StrFormat(
      "Certificate file: %s (KS_TLS_CERT, from the %s)\nKey file:         %s "
      "(mode %s)\n",
      c.cert_file, c.source, c.key_file, c.key_mode);
  if (!c.problem.empty()) {
    out << "Problem: " << c.problem << "\n";
  } else {
    DescribeCert(out, c.info);
  }
}

// Each part is left out when the page has nothing for it, and none depends on HTTPS being on.
void PrintRest(std::ostream& out, const CertPage& page) {
  if (page.previous) {
    // An earlier state without a certificate is a real state to go back to, so it gets its own
    // line instead of empty paths.
    if (page.previous->https()) {
      out << absl::StrFormat("Previous (going back puts it back): %s %s\n",
                             page.previous->files.cert, page.previous->files.sha256);
    } else {
      out << "Previous (going back puts it back): no HTTPS\n";
    }
  }
  for (const PendingCsr& p : page.pending) {
    out << absl::StrFormat("Request waiting for its certificate: %s, %s, for %s (made %s by %s)\n",
                           p.id, p.key_type, absl::StrJoin(p.names, ", "), Second(p.created_at),
                           p.by);
  }
  if (page.run) {
    const CertRun& r = *page.run;
    out << absl::StrFormat("Last change: %s by %s at %s: %s", r.kind, r.by, Second(r.started_at),
                           r.state);
    // A rolled-back install ends as "rolled_back (the reason)"; a run without an error ends at its
    // state.
    if (!r.error.empty()) out << " (" << r.error << ")";
    out << "\n";
  }
  if (!page.locked.empty()) out << "Cannot be changed here: " << page.locked << "\n";
}

}  // namespace

void DescribeCert(std::ostream& out, const certs::Info& info) {
  out << absl::StrFormat("Subject:  %s\nNames:    %s\nIssuer:   %s\n", info.subject,
                         absl::StrJoin(info.names, ", "), info.issuer);
  std::string status;
  // The days are given only for a certificate valid now: with 12 days left and `expiring` set, the
  // status reads "12 days left — renew it soon".
  if (info.expired) {
    status = "ENDED";
  } else if (info.not_yet_valid) {
    status = "NOT YET VALID";
  } else {
    status = absl::StrFormat("%d days left", info.days_left);
    if (info.expiring) status += " — renew it soon";
  }
  out << absl::StrFormat("Valid:    %s to %s (%s)\nKey:      %s, signature %s\nSHA-256:  %s\n",
                         Second(info.not_before), Second(info.not_after), status, info.key,
                         info.signature, info.sha256);
  for (const certs::ChainInfo& c : info.chain) {
    // The day is taken in UTC, so the output does not change with the machine's time zone.
    out << absl::StrFormat("Chain:    %s (%s, until %s)\n", c.subject,
                           c.root ? "root" : "intermediate",
                           absl::FormatTime("%Y-%m-%d", c.not_after, absl::UTCTimeZone()));
  }
}

CertCli::CertCli(settings::Settings s, std::string config_file, std::string settings_template,
                 std::string actor, std::string program)
    : s_(std::move(s)),
      config_file_(std::move(config_file)),
      settings_template_(std::move(settings_template)),
      actor_(std::move(actor)),
      program_(std::move(program)) {}

void CertCli::Show(std::ostream& out) const {
  // Reads the settings file again, so the output follows the file as it is now; without a file,
  // the settings given to the constructor serve.
  const settings::Settings s = config_file_.empty() ? s_ : settings::Load(config_file_, {});
  const std::unique_ptr<Opened> o = Open(s, config_file_, settings_template_, program_);
  const CertPage page = CertPageOf(*o->manager, *o->certificates, o->store.get(), absl::Now());
  out << "Settings file: " << config_file_ << "\n";
  if (page.current) {
    PrintCurrent(out, page);
  } else {
    out << "HTTPS: off (KS_TLS_CERT is not set) — the app and the Manager serve plain HTTP\n";
  }
  PrintRest(out, page);
}

// Reads the input, validates it, stores the pair and lets StartApply record the change and write
// the settings file. Nothing here restarts the Manager: the returned run is "restarting", and the
// Manager's next start takes it up in Preflight.
CertRun CertCli::Install(const CertInput& input, certs::Report* report_out) const {
  const std::unique_ptr<Opened> o = Open(s_, config_file_, settings_template_, program_);
  // StartApply asks this again, but only after the pair is stored; asking first refuses before any
  // input is read or file stored.
  if (std::optional<Error> locked = o->certificates->Locked()) {
    throw FailedPrecondition(locked->detail());
  }
  const PendingRequests pending(PendingRequests::DirOf(s_));
  certs::Bundle bundle;
  std::string request;
  // A PFX wins: the cert, chain and key paths are then ignored.
  if (!input.pfx.empty()) {
    bundle = certs::FromPfx(ReadInput(input.pfx), input.password);
  } else {
    if (input.cert.empty()) {
      throw InvalidArgument(
          "give --cert (and --key, unless it answers a request made with `cert csr`), or --pfx");
    }
    const std::string cert = ReadInput(input.cert);
    const std::string chain = ReadInput(input.chain);
    const std::string key = ReadInput(input.key);
    bundle = certs::FromPem(cert, chain, key, input.password);
    // The certificate may answer an earlier request whose key was kept here, so the key is looked
    // up by the leaf. Without a match the bundle goes on to Validate with no key.
    if (!bundle.key) {
      if (std::optional<PendingKey> found = pending.KeyFor(bundle.leaf.get())) {
        bundle.key = std::move(found->key);
        request = found->id;
      }
    }
  }
  const certs::Report report = certs::Validate(bundle, {input.names}, absl::Now());
  // Copied before the refusal below, so the caller can show the problems even when this throws.
  if (report_out != nullptr) *report_out = report;
  const certs::Info& info = report.certificate;
  if (!report.Ok()) {
    o->store->Audit(actor_, "certificate.refused", info.common_name,
                    {{"sha256", info.sha256}, {"problems", Codes(report.errors)}, {"from", kFrom}},
                    "");
    throw Fail("KS3-5013", report.ErrorText());
  }
  StoredFiles files;
  try {
    // Comes before StartApply, which puts only the paths of the pair into the settings file.
    files = StoreCertificate(s_.data_dir, bundle, absl::Now());
  } catch (const std::exception&) {  // names the step; the cause travels with it
    Wrap("storing the certificate");
  }
  CertRun run;
  try {
    // The address stays empty for the command line. StartApply adds the hashes and paths to
    // `detail`; `request` is empty there unless a pending request supplied the key.
    run = o->certificates->StartApply({.kind = std::string(kKindInstall),
                                       .by = actor_,
                                       .cert = files.cert,
                                       .key = files.key,
                                       .sha256 = info.sha256,
                                       .common_name = info.common_name,
                                       .detail = {{"from", kFrom},
                                                  {"names", info.names},
                                                  {"not_after", Second(info.not_after)},
                                                  {"request", request}}});
  } catch (const Error& e) {  // the command line shows only the reason
    throw FailedPrecondition(e.detail());
  }
  // Removed only once StartApply has succeeded: after a refusal the pending key is still there for
  // another try.
  if (!request.empty()) pending.Remove(request);
  return run;
}

// Does not ask Locked, unlike Install. The key kept with the request is what Install later finds
// through KeyFor.
MadeRequest CertCli::Csr(const std::string& names, const std::string& key_type) const {
  const std::unique_ptr<Opened> o = Open(s_, config_file_, settings_template_, program_);
  MadeRequest made = MakeRequest(PendingRequests(PendingRequests::DirOf(s_)),
                                 {.names = names, .key_type = key_type, .by = actor_});
  // Written after the request exists, since the row's target is its id; of the key it carries only
  // the type and the public half's hash.
  o->store->Audit(actor_, "certificate.csr", made.record.id,
                  {{"names", made.record.names},
                   {"key_type", made.record.key_type},
                   {"public_key_sha256", made.record.public_key_sha256},
                   {"from", kFrom}},
                  "");
  return made;
}

std::optional<CertRun> CertCli::LastRun() const {
  // Reads the state file directly, without opening the database or building a Manager. The path
  // must stay the same as in Certificates::StatePath, or this would miss the runs that StartApply
  // records.
  return LoadCertState((fs::path(s_.ManagerDir()) / "certificate.json").string()).run;
}

}  // namespace ks::manager
