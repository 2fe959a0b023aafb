// Kerberos sign-in against two real realms (MIT KDCs on loopback, each with its own krb5.conf
// and keytabs): two logins at once on two threads each get their own realm's tickets in their
// own memory cache, GSSAPI on each thread presents its own login's principal, the SQL Server
// driver sends a token of the right principal, and failures say why without the password.
//
// The process's krb5.conf knows neither realm, so a handshake that works shows that GSSAPI
// found everything in the login's cache and asked no KDC of its own.
#include "live/connectors/mssql_kerberos.h"

#include <gmock/gmock.h>
#include <gssapi/gssapi_krb5.h>
#include <gtest/gtest.h>
#include <krb5.h>
#include <profile.h>

#include <latch>
#include <memory>
#include <thread>

#include "base/context.h"
#include "base/errors.h"
#include "live/connectors/tds_driver.h"
#include "support/tds_responder/tds_responder.h"
#include "support/test_kdc.h"

namespace ks::live::connectors {
namespace {

namespace fs = std::filesystem;
using ks::testing::TestKdc;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kService[] = "MSSQLSvc/127.0.0.1:1433";
constexpr char kBobPassword[] = "b0b-Pass@word";

// Two realms, each with a keytab principal, a password principal and the server's principal.
struct Realms {
  Realms() : alpha("ALPHA.TEST"), beta("BETA.TEST") {
    for (TestKdc* kdc : {&alpha, &beta}) {
      kdc->AddWithKeytab("alice", kdc->dir() / "alice.keytab");
      kdc->AddWithPassword("bob", kBobPassword);
      kdc->AddWithKeytab(kService, kdc->dir() / "service.keytab");
    }
  }
  TestKdc alpha, beta;
};

Realms& SharedRealms() {
  // The KDCs run for the whole test program; at its exit they stop and their folders go.
  static Realms realms;
  return realms;
}

// libkrb5 handles for the checks, on the process's own settings.
class Krb5 {
 public:
  Krb5() {
    if (krb5_init_context(&context_) != 0) throw std::runtime_error("no krb5 context");
  }
  ~Krb5() { krb5_free_context(context_); }
  krb5_context get() const { return context_; }

  std::string Name(krb5_const_principal principal) const {
    char* text = nullptr;
    if (krb5_unparse_name(context_, principal, &text) != 0) return "?";
    std::string name(text);
    krb5_free_unparsed_name(context_, text);
    return name;
  }

 private:
  krb5_context context_ = nullptr;
};

// What a ticket cache holds: its principal ("" when it holds nothing) and the servers of its
// tickets (the library's own configuration entries left out).
struct CacheContents {
  std::string principal;
  std::vector<std::string> servers;
};

CacheContents ReadCache(const std::string& name) {
  Krb5 krb5;
  krb5_ccache cache = nullptr;
  if (krb5_cc_resolve(krb5.get(), name.c_str(), &cache) != 0) return {};
  CacheContents contents;
  krb5_principal principal = nullptr;
  if (krb5_cc_get_principal(krb5.get(), cache, &principal) == 0) {
    contents.principal = krb5.Name(principal);
    krb5_free_principal(krb5.get(), principal);
    krb5_cc_cursor cursor = nullptr;
    if (krb5_cc_start_seq_get(krb5.get(), cache, &cursor) == 0) {
      krb5_creds creds;
      while (krb5_cc_next_cred(krb5.get(), cache, &cursor, &creds) == 0) {
        if (!krb5_is_config_principal(krb5.get(), creds.server)) {
          contents.servers.push_back(krb5.Name(creds.server));
        }
        krb5_free_cred_contents(krb5.get(), &creds);
      }
      krb5_cc_end_seq_get(krb5.get(), cache, &cursor);
    }
  }
  krb5_cc_close(krb5.get(), cache);
  return contents;
}

// The server's side of a GSSAPI handshake with the service keytab: the principal it sees in
// `token`, or "" when it does not accept it.
std::string AcceptedPrincipal(const std::string& token, const fs::path& service_keytab,
                              std::string* reply = nullptr) {
  Krb5 krb5;
  krb5_keytab keytab = nullptr;
  if (krb5_kt_resolve(krb5.get(), service_keytab.c_str(), &keytab) != 0) return "";
  OM_uint32 minor = 0;
  gss_cred_id_t acceptor = GSS_C_NO_CREDENTIAL;
  std::string seen;
  if (gss_krb5_import_cred(&minor, nullptr, nullptr, keytab, &acceptor) == GSS_S_COMPLETE) {
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    gss_buffer_desc in{token.size(), const_cast<char*>(token.data())};
    gss_buffer_desc out{0, nullptr};
    gss_name_t source = GSS_C_NO_NAME;
    if (gss_accept_sec_context(&minor, &context, acceptor, &in, GSS_C_NO_CHANNEL_BINDINGS, &source,
                               nullptr, &out, nullptr, nullptr, nullptr) == GSS_S_COMPLETE) {
      gss_buffer_desc shown{0, nullptr};
      gss_display_name(&minor, source, &shown, nullptr);
      seen.assign(static_cast<char*>(shown.value), shown.length);
      gss_release_buffer(&minor, &shown);
      if (reply != nullptr) reply->assign(static_cast<char*>(out.value), out.length);
    }
    gss_release_buffer(&minor, &out);
    gss_release_name(&minor, &source);
    gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
    gss_release_cred(&minor, &acceptor);
  }
  krb5_kt_close(krb5.get(), keytab);
  return seen;
}

// A mutual GSSAPI handshake as the SQL Server driver starts it (the thread's default
// credential, the server named as a Kerberos principal); gives the principal the server saw.
std::string Handshake(const std::string& service, const fs::path& service_keytab) {
  OM_uint32 minor = 0;
  gss_buffer_desc name{service.size(), const_cast<char*>(service.data())};
  gss_name_t target = GSS_C_NO_NAME;
  if (gss_import_name(&minor, &name, GSS_KRB5_NT_PRINCIPAL_NAME, &target) != GSS_S_COMPLETE) {
    return "";
  }
  gss_ctx_id_t context = GSS_C_NO_CONTEXT;
  gss_buffer_desc token{0, nullptr};
  const OM_uint32 flags = GSS_C_MUTUAL_FLAG | GSS_C_REPLAY_FLAG | GSS_C_INTEG_FLAG;
  std::string seen;
  if (gss_init_sec_context(&minor, GSS_C_NO_CREDENTIAL, &context, target, GSS_C_NO_OID, flags, 0,
                           GSS_C_NO_CHANNEL_BINDINGS, GSS_C_NO_BUFFER, nullptr, &token, nullptr,
                           nullptr) == GSS_S_CONTINUE_NEEDED) {
    std::string reply;
    seen = AcceptedPrincipal(std::string(static_cast<char*>(token.value), token.length),
                             service_keytab, &reply);
    gss_buffer_desc back{reply.size(), reply.data()};
    gss_buffer_desc none{0, nullptr};
    // The server's answer must complete the client's side: mutual authentication.
    if (gss_init_sec_context(&minor, GSS_C_NO_CREDENTIAL, &context, target, GSS_C_NO_OID, flags, 0,
                             GSS_C_NO_CHANNEL_BINDINGS, &back, nullptr, &none, nullptr,
                             nullptr) != GSS_S_COMPLETE) {
      seen = "";
    }
    gss_release_buffer(&minor, &none);
  }
  gss_release_buffer(&minor, &token);
  gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
  gss_release_name(&minor, &target);
  return seen;
}

KerberosRequest AliceByKeytab(const TestKdc& kdc) {
  return {.config_file = kdc.krb5_conf(),
          .keytab_file = (kdc.dir() / "alice.keytab").string(),
          .principal = "alice",
          .service = kService};
}

KerberosRequest BobByPassword(const TestKdc& kdc) {
  return {.config_file = kdc.krb5_conf(),
          .realm = kdc.realm(),
          .principal = "bob",
          .password = kBobPassword,
          .service = kService};
}

// What one login saw while it held its tickets.
struct LoginSeen {
  std::string failure;
  std::string cache_name;
  CacheContents contents;
  std::string server_saw;
};

TEST(KerberosRealmsTest, TwoLoginsAtOnceKeepTheirOwnRealmsTickets) {
  Realms& realms = SharedRealms();
  std::latch both_hold_tickets(2);
  auto login = [&](const KerberosRequest& request, const fs::path& service_keytab,
                   LoginSeen& seen) {
    bool arrived = false;
    try {
      auto tickets = KerberosTickets::Get(request);
      ThreadKerberosCache use(*tickets);
      // Both threads point GSSAPI at their own caches at the same time.
      both_hold_tickets.arrive_and_wait();
      arrived = true;
      seen.cache_name = tickets->cache_name();
      seen.contents = ReadCache(tickets->cache_name());
      seen.server_saw = Handshake(tickets->service(), service_keytab);
    } catch (const std::exception& e) {  // thread entry: reported by the test below
      seen.failure = e.what();
      if (!arrived) both_hold_tickets.count_down();
    }
  };
  LoginSeen alpha, beta;
  std::thread a(login, AliceByKeytab(realms.alpha), realms.alpha.dir() / "service.keytab",
                std::ref(alpha));
  std::thread b(login, BobByPassword(realms.beta), realms.beta.dir() / "service.keytab",
                std::ref(beta));
  a.join();
  b.join();
  ASSERT_EQ(alpha.failure, "");
  ASSERT_EQ(beta.failure, "");
  EXPECT_NE(alpha.cache_name, beta.cache_name);
  EXPECT_EQ(alpha.contents.principal, "alice@ALPHA.TEST");
  EXPECT_EQ(beta.contents.principal, "bob@BETA.TEST");
  EXPECT_THAT(alpha.contents.servers, Contains("krbtgt/ALPHA.TEST@ALPHA.TEST"));
  EXPECT_THAT(alpha.contents.servers, Contains("MSSQLSvc/127.0.0.1:1433@ALPHA.TEST"));
  EXPECT_THAT(alpha.contents.servers, Each(Not(HasSubstr("BETA"))));
  EXPECT_THAT(beta.contents.servers, Contains("MSSQLSvc/127.0.0.1:1433@BETA.TEST"));
  EXPECT_THAT(beta.contents.servers, Each(Not(HasSubstr("ALPHA"))));
  EXPECT_EQ(alpha.server_saw, "alice@ALPHA.TEST");
  EXPECT_EQ(beta.server_saw, "bob@BETA.TEST");
  // Each login's cache went with it.
  EXPECT_EQ(ReadCache(alpha.cache_name).principal, "");
  EXPECT_EQ(ReadCache(beta.cache_name).principal, "");
}

// The login packet's SSPI field: the GSSAPI token the driver sent, read from the client's
// unencrypted bytes (pre-login, then the login's packets of type 0x10).
std::string SspiToken(const std::string& wire) {
  constexpr size_t kHeader = 8, kSspiField = 78;
  std::string login;
  for (size_t at = 0; at + kHeader <= wire.size();) {
    const size_t length = (uint8_t(wire[at + 2]) << 8) | uint8_t(wire[at + 3]);
    if (length < kHeader || at + length > wire.size()) break;
    if (wire[at] == 0x10) login += wire.substr(at + kHeader, length - kHeader);
    at += length;
  }
  if (login.size() < kSspiField + 4) return "";
  auto get16 = [&](size_t at) {
    return size_t(uint8_t(login[at]) | (uint8_t(login[at + 1]) << 8));
  };
  const size_t offset = get16(kSspiField), size = get16(kSspiField + 2);
  return offset + size <= login.size() ? login.substr(offset, size) : "";
}

TEST(KerberosRealmsTest, DriverSendsEachSourcesOwnPrincipal) {
  Realms& realms = SharedRealms();
  ks::testing::TdsResponder server;
  auto target = [&](const TestKdc& kdc, const std::string& source,
                    std::map<std::string, std::string> keys, std::string user,
                    std::string password) {
    keys.insert({{"authenticator", "krb5"},
                 {"krb5-configfile", kdc.krb5_conf()},
                 {"ServerSPN", kService},
                 {"encrypt", "disable"}});  // the responder offers no TLS: the login is readable
    return MssqlTarget{.source = source,
                       .host = "127.0.0.1",
                       .port = server.port(),
                       .user = std::move(user),
                       .password = std::move(password),
                       .keys = std::move(keys)};
  };
  const MssqlTarget alpha =
      target(realms.alpha, "alpha",
             {{"krb5-keytabfile", (realms.alpha.dir() / "alice.keytab").string()}}, "alice", "");
  const MssqlTarget beta = target(realms.beta, "beta", {}, "bob", kBobPassword);
  std::string alpha_failure, beta_failure;
  auto connect = [](const MssqlTarget& t, std::string& failure) {
    try {
      TdsDriver(t, Auth{}).Connect(Context());
    } catch (const std::exception& e) {  // thread entry: the responder refuses every login
      failure = e.what();
    }
  };
  std::thread a(connect, std::cref(alpha), std::ref(alpha_failure));
  std::thread b(connect, std::cref(beta), std::ref(beta_failure));
  a.join();
  b.join();
  // The responder accepts no Kerberos: each login ends at the server, past the ticket step.
  EXPECT_THAT(alpha_failure, AllOf(HasSubstr("could not sign in to SQL Server"),
                                   Not(HasSubstr("Kerberos sign-in failed"))));
  EXPECT_THAT(beta_failure,
              AllOf(HasSubstr("could not sign in to SQL Server"), Not(HasSubstr(kBobPassword))));
  const auto logins = server.logins();
  ASSERT_EQ(logins.size(), 2u);
  std::vector<std::string> seen;
  for (const auto& login : logins) {
    EXPECT_EQ(login.user, "");  // the password never travels for Kerberos
    EXPECT_EQ(login.password, "");
    EXPECT_EQ(login.wire.find(kBobPassword), std::string::npos);
    const std::string token = SspiToken(login.wire);
    std::string principal = AcceptedPrincipal(token, realms.alpha.dir() / "service.keytab");
    if (principal.empty())
      principal = AcceptedPrincipal(token, realms.beta.dir() / "service.keytab");
    seen.push_back(principal);
  }
  EXPECT_THAT(seen, ::testing::UnorderedElementsAre("alice@ALPHA.TEST", "bob@BETA.TEST"));
}

// A ticket for `principal` from its keytab into the cache `cache_name`, as kinit -k would.
void KinitToCache(const TestKdc& kdc, const std::string& principal, const fs::path& keytab,
                  const std::string& cache_name) {
  const std::string conf = kdc.krb5_conf();
  const char* files[] = {conf.c_str(), nullptr};
  profile_t profile = nullptr;
  krb5_context context = nullptr;
  if (profile_init(files, &profile) != 0) throw std::runtime_error("cannot read " + conf);
  const krb5_error_code made = krb5_init_context_profile(profile, 0, &context);
  profile_release(profile);
  if (made != 0) throw std::runtime_error("no krb5 context on " + conf);
  krb5_principal client = nullptr;
  krb5_keytab table = nullptr;
  krb5_ccache cache = nullptr;
  krb5_get_init_creds_opt* options = nullptr;
  krb5_creds creds{};
  krb5_error_code code = krb5_parse_name(context, principal.c_str(), &client);
  if (code == 0) code = krb5_kt_resolve(context, keytab.c_str(), &table);
  if (code == 0) code = krb5_cc_resolve(context, cache_name.c_str(), &cache);
  if (code == 0) code = krb5_get_init_creds_opt_alloc(context, &options);
  if (code == 0) code = krb5_get_init_creds_opt_set_out_ccache(context, options, cache);
  if (code == 0)
    code = krb5_get_init_creds_keytab(context, &creds, client, table, 0, nullptr, options);
  if (code == 0) krb5_free_cred_contents(context, &creds);
  if (options != nullptr) krb5_get_init_creds_opt_free(context, options);
  if (cache != nullptr) krb5_cc_close(context, cache);
  if (table != nullptr) krb5_kt_close(context, table);
  if (client != nullptr) krb5_free_principal(context, client);
  krb5_free_context(context);
  if (code != 0) throw std::runtime_error("no ticket for " + principal + " in " + cache_name);
}

TEST(KerberosRealmsTest, NamedCacheIsCopiedAndTheThreadsCacheComesBack) {
  Realms& realms = SharedRealms();
  const std::string file_cache = "FILE:" + (realms.alpha.dir() / "alice.ccache").string();
  KinitToCache(realms.alpha, "alice", realms.alpha.dir() / "alice.keytab", file_cache);
  const KerberosRequest request{
      .config_file = realms.alpha.krb5_conf(), .cred_cache = file_cache, .service = kService};
  std::string failure, server_saw, previous;
  CacheContents contents;
  std::thread t([&] {
    OM_uint32 minor = 0;
    gss_krb5_ccache_name(&minor, "MEMORY:thread-before", nullptr);
    try {
      auto tickets = KerberosTickets::Get(request);
      ThreadKerberosCache use(*tickets);
      contents = ReadCache(tickets->cache_name());
      server_saw = Handshake(tickets->service(), realms.alpha.dir() / "service.keytab");
    } catch (const std::exception& e) {  // thread entry: reported by the test below
      failure = e.what();
    }
    const char* before = nullptr;
    gss_krb5_ccache_name(&minor, "MEMORY:thread-after", &before);
    if (before != nullptr) previous = before;
  });
  t.join();
  ASSERT_EQ(failure, "");
  EXPECT_EQ(contents.principal, "alice@ALPHA.TEST");
  EXPECT_THAT(contents.servers, Contains("MSSQLSvc/127.0.0.1:1433@ALPHA.TEST"));
  EXPECT_EQ(server_saw, "alice@ALPHA.TEST");
  EXPECT_EQ(previous, "MEMORY:thread-before");
  // The source's own cache is only read: the service ticket went into the login's copy.
  EXPECT_THAT(ReadCache(file_cache).servers,
              ::testing::ElementsAre("krbtgt/ALPHA.TEST@ALPHA.TEST"));
}

TEST(KerberosRealmsTest, FailuresSayWhyWithoutThePassword) {
  Realms& realms = SharedRealms();
  const std::string file_cache = "FILE:" + (realms.alpha.dir() / "alice-only.ccache").string();
  KinitToCache(realms.alpha, "alice", realms.alpha.dir() / "alice.keytab", file_cache);
  struct Case {
    const char* name;
    KerberosRequest request;
    std::string says;
  };
  KerberosRequest wrong_password = BobByPassword(realms.alpha);
  wrong_password.password = "Wrong-Pass@1";
  KerberosRequest unknown = BobByPassword(realms.alpha);
  unknown.principal = "carol";
  KerberosRequest other_key = AliceByKeytab(realms.alpha);
  other_key.principal = "bob";
  KerberosRequest no_keytab = AliceByKeytab(realms.alpha);
  no_keytab.keytab_file = "/nonexistent/alice.keytab";
  KerberosRequest unregistered = AliceByKeytab(realms.alpha);
  unregistered.service = "MSSQLSvc/elsewhere.test:1433";
  const KerberosRequest someone_elses_cache{.config_file = realms.alpha.krb5_conf(),
                                            .cred_cache = file_cache,
                                            .principal = "bob",
                                            .service = kService};
  const KerberosRequest empty_cache{.config_file = realms.alpha.krb5_conf(),
                                    .cred_cache = "FILE:/nonexistent/cache",
                                    .service = kService};
  const Case cases[] = {
      {"wrong password", wrong_password, "(a ticket for bob@ALPHA.TEST from the password)"},
      {"unknown principal", unknown, "carol@ALPHA.TEST"},
      {"keytab without the principal's key", other_key, "bob@ALPHA.TEST from the keytab"},
      {"missing keytab", no_keytab, "/nonexistent/alice.keytab"},
      {"server not registered", unregistered,
       "(the service ticket for MSSQLSvc/elsewhere.test:1433@ALPHA.TEST)"},
      {"cache of another principal", someone_elses_cache,
       "the ticket cache " + file_cache +
           " holds the tickets of alice@ALPHA.TEST, not of "
           "bob@ALPHA.TEST"},
      {"empty cache", empty_cache, "(reading the ticket cache FILE:/nonexistent/cache)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      KerberosTickets::Get(c.request);
      ADD_FAILURE() << "signed in";
    } catch (const Unavailable& e) {
      EXPECT_THAT(e.what(),
                  AllOf(::testing::StartsWith("the Kerberos sign-in failed: "), HasSubstr(c.says),
                        Not(HasSubstr("Wrong-Pass@1")), Not(HasSubstr(kBobPassword))));
    }
  }
}

}  // namespace
}  // namespace ks::live::connectors
