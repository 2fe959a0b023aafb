#include "live/connectors/tds_driver.h"

// clang-format off
#include <sybfront.h>
#include <sybdb.h>
// clang-format on

#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_replace.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mssql_kerberos.h"
#include "live/connectors/tds_calls.h"
#include "live/connectors/tds_settings.h"

namespace ks::live::connectors {
namespace {

// The message of a server error above this severity fails the statement; lower ones inform.
constexpr int kInformational = 10;

struct DbprocClose {
  void operator()(DBPROCESS* dbproc) const { dbclose(dbproc); }
};
using DbprocPtr = std::unique_ptr<DBPROCESS, DbprocClose>;

struct LoginFree {
  void operator()(LOGINREC* login) const { dbloginfree(login); }
};

// db-lib's handlers are process-wide: they find the call's state through the connection's user
// data, or, while logging in (no connection yet), through the thread's own login state.
thread_local TdsCallState* login_state = nullptr;

TdsCallState* StateOf(DBPROCESS* dbproc) {
  if (dbproc != nullptr) {
    if (auto* state = reinterpret_cast<TdsCallState*>(dbgetuserdata(dbproc))) return state;
  }
  return login_state;
}

int OnError(DBPROCESS* dbproc, int /*severity*/, int dberr, int oserr, char* dberrstr,
            char* oserrstr) {
  TdsCallState* state = StateOf(dbproc);
  if (dberr == SYBETIME) {
    // A login's own time-out (the dial time) ends the login.
    if (state == login_state) {
      if (state != nullptr) state->NoteClientError("the server did not answer in time", "");
      return INT_CANCEL;
    }
    // The one-second tick: stop the statement once its caller's time is up, else wait on.
    if (state != nullptr && state->ctx != nullptr && state->ctx->Done()) {
      state->stopped = true;
      return INT_TIMEOUT;
    }
    return INT_CONTINUE;
  }
  if (state != nullptr) {
    // Without an operating-system error its text reads "Success".
    state->NoteClientError(dberrstr == nullptr ? "" : dberrstr,
                           oserr == 0 || oserrstr == nullptr ? "" : oserrstr);
  }
  return INT_CANCEL;
}

int OnMessage(DBPROCESS* dbproc, DBINT number, int /*state*/, int severity, char* text,
              char* /*server*/, char* /*procedure*/, int /*line*/) {
  TdsCallState* state = StateOf(dbproc);
  if (state != nullptr && severity > kInformational) {
    state->NoteServerError(text == nullptr ? "" : text, number);
  }
  return 0;
}

// Once per process: the library, its handlers, and the one-second tick that lets OnError
// watch every waiting call's deadline.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (dbinit() == FAIL) throw Internal("the SQL Server client library did not start");
    dberrhandle(&OnError);
    dbmsghandle(&OnMessage);
    dbsettime(1);
  });
}

// The login time-out is process-wide too: logins set it and connect one at a time.
std::mutex& LoginMutex() {
  static std::mutex mu;
  return mu;
}

bool IsTrue(std::string_view value) {
  return absl::EqualsIgnoreCase(ToAbsl(value), "true") ||
         absl::EqualsIgnoreCase(ToAbsl(value), "yes") || value == "1";
}

// Fills the login record from the target's keys. A Kerberos login carries no user
// information: an empty user name is what makes db-lib sign in through GSSAPI.
void FillLogin(LOGINREC* login, const MssqlTarget& target, const KerberosTickets* kerberos) {
  const auto& keys = target.keys;
  DBSETLUSER(login, kerberos != nullptr ? "" : target.user.c_str());
  DBSETLPWD(login, kerberos != nullptr ? "" : target.password.c_str());
  DBSETLAPP(login, KeyValue(keys, "app name").c_str());
  DBSETLCHARSET(login, "UTF-8");
  DBSETLVERSION(login, DBVERSION_74);
  if (const std::string database = KeyValue(keys, "database"); !database.empty()) {
    DBSETLDBNAME(login, database.c_str());
  }
  if (absl::EqualsIgnoreCase(KeyValue(keys, "ApplicationIntent"), "ReadOnly")) {
    DBSETLREADONLY(login, 1);
  }
  if (KeyValue(keys, "authenticator") == "ntlm") DBSETLNTLMV2(login, 1);
  if (kerberos != nullptr) {
    DBSETLSERVERPRINCIPAL(login, kerberos->service().c_str());
  } else if (const std::string spn = KeyValue(keys, "ServerSPN"); !spn.empty()) {
    DBSETLSERVERPRINCIPAL(login, spn.c_str());
  }
  if (const std::string host = KeyValue(keys, "workstation id"); !host.empty()) {
    DBSETLHOST(login, host.c_str());
  }
  if (const std::string language = KeyValue(keys, "language"); !language.empty()) {
    DBSETLNATLANG(login, language.c_str());
  }
  if (const std::string size = KeyValue(keys, "packet size"); !size.empty()) {
    int64_t bytes = 0;
    if (!absl::SimpleAtoi(size, &bytes) || bytes < 512 || bytes > 32767) {
      throw InvalidArgument(ks::StrCat("packet size ", size, " is not from 512 to 32767"));
    }
    DBSETLPACKET(login, static_cast<long>(bytes));
  }
}

// What this driver cannot carry out yet is refused before connecting, never weakened.
void RefuseUnsupported(const MssqlTarget& target) {
  if (KeyValue(target.keys, "authenticator") == "winsspi") {
    throw InvalidArgument(
        "signing in with the Windows account this program runs under works only on Windows; "
        "here choose Kerberos or a Windows account with its password");
  }
  if (IsTrue(KeyValue(target.keys, "trustservercertificate"))) {
    throw InvalidArgument("TrustServerCertificate is not available with this SQL Server driver");
  }
}

int WholeSeconds(std::string_view text, int fallback) {
  int seconds = 0;
  return absl::SimpleAtoi(ToAbsl(text), &seconds) && seconds > 0 ? seconds : fallback;
}

}  // namespace

std::unique_ptr<DriverConnection> TdsDriver::Connect(const Context& ctx) {
  ctx.Check();
  RefuseUnsupported(target_);
  InitLibrary();
  // The login's own tickets, kept until the login is over.
  std::unique_ptr<KerberosTickets> kerberos;
  if (KeyValue(target_.keys, "authenticator") == "krb5") {
    kerberos = KerberosTickets::Get(KerberosRequestFor(target_));
  }
  std::unique_ptr<LOGINREC, LoginFree> login(dblogin());
  if (login == nullptr) throw std::bad_alloc();
  FillLogin(login.get(), target_, kerberos.get());
  const TdsSection section = TdsSectionFor(target_);
  const bool ipv6 = target_.host.find(':') != std::string::npos;
  const std::string server =
      ks::StrCat(ipv6 ? "[" : "", target_.host, ipv6 ? "]" : "", ":", target_.port);
  int dial = WholeSeconds(KeyValue(target_.keys, "dial timeout"), 10);
  if (const absl::Duration left = ctx.Remaining(); left < absl::Seconds(dial)) {
    dial = std::max(1, static_cast<int>(std::ceil(absl::ToDoubleSeconds(left))));
  }
  auto state = std::make_unique<TdsCallState>();
  DbprocPtr dbproc;
  {
    std::lock_guard<std::mutex> lock(LoginMutex());
    // db-lib reads the source's section of the settings file while it logs in.
    WriteTdsSection(section);
    login_state = state.get();
    dbsetlogintime(dial);
    // GSSAPI runs inside dbopen on this thread: it sees the login's cache only.
    std::optional<ThreadKerberosCache> use_tickets;
    if (kerberos != nullptr) use_tickets.emplace(*kerberos);
    dbproc.reset(dbopen(login.get(), section.name.c_str()));
    login_state = nullptr;
  }
  if (dbproc == nullptr) {
    // db-lib names the server by its section; the user knows it by its address.
    std::string failure =
        absl::StrReplaceAll(state->Failure("the server did not answer"), {{section.name, server}});
    if (state->server_number == 0) failure += TdsEncryptionNeeds(target_);
    throw Unavailable(ks::StrCat("could not sign in to SQL Server at ", server, ": ", failure));
  }
  dbsetuserdata(dbproc.get(), reinterpret_cast<BYTE*>(state.get()));
  auto connection = MakeTdsConnection(dbproc.release(), std::move(state));
  // The server's default cuts long texts (plans among them) at 4 KB.
  connection->Exec(ctx, "SET TEXTSIZE 2147483647");
  return connection;
}

}  // namespace ks::live::connectors
