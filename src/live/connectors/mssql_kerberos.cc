/*
 * Gives one SQL Server login its own Kerberos tickets and lends them to the thread that connects.
 * KerberosRequestFor turns the connection keys into a request, and KerberosTickets::Get carries it
 * out in a fixed order: library context, empty memory cache, first ticket, service ticket. The
 * order matters because the steps build on members set earlier: cache_ needs context_, the first
 * ticket needs cache_, and the service ticket needs client_. A library error code becomes an
 * Unavailable exception in Check, which ends the login, and the destructor releases the members
 * set by then. ThreadKerberosCache works on a finished KerberosTickets and switches only the
 * calling thread.
 */
#include "live/connectors/mssql_kerberos.h"

#include <absl/cleanup/cleanup.h>
#include <gssapi/gssapi_krb5.h>
#include <krb5.h>
#include <profile.h>
#include <unistd.h>

#include <string_view>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::live::connectors {
namespace {

constexpr std::string_view kFailed = "the Kerberos sign-in failed: ";
constexpr std::string_view kPrincipalMeaning = "the principal, user or user@REALM";

[[noreturn]] void Fail(std::string_view why) { throw Unavailable(ks::StrCat(kFailed, why)); }

// The library owns the text, so it is copied before being freed. The context may be null, for
// failures that happen before one exists; the message then comes from the code alone.
std::string LibraryMessage(krb5_context context, krb5_error_code code) {
  const char* text = krb5_get_error_message(context, code);
  std::string message = text == nullptr ? ks::StrCat("error ", code) : std::string(text);
  krb5_free_error_message(context, text);
  return message;
}

// A failed library call ends the sign-in with the library's reason and the step it stopped at.
void Check(krb5_context context, krb5_error_code code, std::string_view step) {
  if (code != 0) Fail(ks::StrCat(LibraryMessage(context, code), " (", step, ")"));
}

// A context on the source's own krb5.conf, or on the system's when it names none.
krb5_context NewContext(const std::string& config_file) {
  krb5_context context = nullptr;
  if (config_file.empty()) {
    // There is no context to ask for a message while creating one fails, hence the null first
    // argument.
    Check(nullptr, krb5_init_context(&context), "starting the Kerberos library");
    return context;
  }
  // The library would quietly read no file at all for a path it cannot open.
  if (::access(config_file.c_str(), R_OK) != 0) {
    Fail(ks::StrCat("cannot read the Kerberos configuration file ", config_file));
  }
  // profile_init takes a list of paths that ends with a null pointer; here the list holds one
  // file, so no other configuration is merged in.
  const char* files[] = {config_file.c_str(), nullptr};
  profile_t profile = nullptr;
  if (const long code = profile_init(files, &profile); code != 0) {
    Check(nullptr, static_cast<krb5_error_code>(code), ks::StrCat("reading ", config_file));
  }
  // The context keeps its own copy of the profile.
  absl::Cleanup release = [profile] { profile_release(profile); };
  Check(nullptr, krb5_init_context_profile(profile, 0, &context),
        ks::StrCat("reading ", config_file));
  return context;
}

// A principal written without a realm belongs to the source's realm when it names one, else
// to the default realm of its krb5.conf.
krb5_principal ParsePrincipal(krb5_context context, const std::string& name,
                              const std::string& realm) {
  const std::string full =
      name.find('@') != std::string::npos || realm.empty() ? name : ks::StrCat(name, "@", realm);
  krb5_principal principal = nullptr;
  Check(context, krb5_parse_name(context, full.c_str(), &principal),
        ks::StrCat("reading the principal ", full));
  return principal;
}

// The realm is a counted buffer, so its length is used rather than a terminating zero.
std::string RealmOf(krb5_const_principal principal) {
  return std::string(principal->realm.data, principal->realm.length);
}

// Serves message texts only, so a name that cannot be printed becomes "?" instead of hiding the
// error being reported.
std::string NameOf(krb5_context context, krb5_const_principal principal) {
  char* text = nullptr;
  if (krb5_unparse_name(context, principal, &text) != 0) return "?";
  std::string name(text);
  krb5_free_unparsed_name(context, text);
  return name;
}

}  // namespace

// The first field that is filled decides: with both a keytab and a password the keytab is used and
// the password ignored. With neither, the login relies on an existing cache, even when cred_cache
// is empty.
KerberosTicketSource KerberosRequest::source() const {
  if (!keytab_file.empty()) return KerberosTicketSource::kKeytab;
  if (!password.empty()) return KerberosTicketSource::kPassword;
  return KerberosTicketSource::kCache;
}

KerberosRequest KerberosRequestFor(const MssqlTarget& target) {
  KerberosRequest request{
      .config_file = KeyValue(target.keys, "krb5-configfile"),
      .keytab_file = KeyValue(target.keys, "krb5-keytabfile"),
      .cred_cache = KeyValue(target.keys, "krb5-credcachefile"),
      .realm = KeyValue(target.keys, "krb5-realm"),
      .principal = target.user,
      .password = target.password,
      .service = KeyValue(target.keys, "ServerSPN"),
  };
  if (request.service.empty()) {
    // For host "db1" and port 1433 this gives "MSSQLSvc/db1:1433". The realm is still missing
    // here; FetchServiceTicket adds it, since it may depend on the client's own realm.
    request.service = ks::StrCat("MSSQLSvc/", target.host, ":", target.port);
  }
  // A cache already names its principal, so only a keytab or a password needs one given. Checking
  // here reports a wrong setting as InvalidArgument before any Kerberos call is made.
  if (request.principal.empty() && request.source() != KerberosTicketSource::kCache) {
    const bool keytab = request.source() == KerberosTicketSource::kKeytab;
    throw InvalidArgument(ks::StrCat("Kerberos with ", keytab ? "a keytab" : "a password",
                                     " needs ", kPrincipalMeaning));
  }
  return request;
}

std::unique_ptr<KerberosTickets> KerberosTickets::Get(const KerberosRequest& request) {
  // The object owns the context from here on, so an exception in a later step still runs the
  // destructor.
  std::unique_ptr<KerberosTickets> tickets(new KerberosTickets(NewContext(request.config_file)));
  tickets->OpenMemoryCache();
  switch (request.source()) {
    case KerberosTicketSource::kKeytab:
      tickets->FromKeytab(request);
      break;
    case KerberosTicketSource::kPassword:
      tickets->FromPassword(request);
      break;
    case KerberosTicketSource::kCache:
      tickets->FromCache(request);
      break;
  }
  // Must come after the first ticket: the request for the service ticket reads client_ and spends
  // the ticket that the switch above put into cache_.
  tickets->FetchServiceTicket(request);
  return tickets;
}

// A login that failed halfway leaves client_ or cache_ null, so both are tested. The context goes
// last because the other two calls need it.
KerberosTickets::~KerberosTickets() {
  if (client_ != nullptr) krb5_free_principal(context_, client_);
  // Destroying a memory cache frees its tickets; nothing of the login outlives it.
  if (cache_ != nullptr) krb5_cc_destroy(context_, cache_);
  krb5_free_context(context_);
}

void KerberosTickets::OpenMemoryCache() {
  Check(context_, krb5_cc_new_unique(context_, "MEMORY", nullptr, &cache_),
        "making the login's ticket cache");
  // The full name includes the "MEMORY:" prefix, which GSSAPI needs to find the same cache by name
  // later.
  char* name = nullptr;
  Check(context_, krb5_cc_get_full_name(context_, cache_, &name),
        "naming the login's ticket cache");
  cache_name_ = name;
  krb5_free_string(context_, name);
}

// Holds what the keytab and password requests share. The callable must hand `options` on to the
// library: they carry the output cache, and without them the ticket would be fetched but never
// reach cache_.
void KerberosTickets::FirstTicket(const FirstTicketCall& call, std::string_view step) {
  krb5_get_init_creds_opt* options = nullptr;
  Check(context_, krb5_get_init_creds_opt_alloc(context_, &options),
        "preparing the ticket request");
  absl::Cleanup free_options = [this, options] { krb5_get_init_creds_opt_free(context_, options); };
  // The ticket goes straight into the login's cache.
  Check(context_, krb5_get_init_creds_opt_set_out_ccache(context_, options, cache_),
        "preparing the ticket request");
  krb5_creds creds{};
  Check(context_, call(&creds, options), step);
  // The cache holds its own copy, so this one can be released.
  krb5_free_cred_contents(context_, &creds);
}

void KerberosTickets::FromKeytab(const KerberosRequest& request) {
  client_ = ParsePrincipal(context_, request.principal, request.realm);
  krb5_keytab keytab = nullptr;
  Check(context_, krb5_kt_resolve(context_, request.keytab_file.c_str(), &keytab),
        ks::StrCat("opening the keytab ", request.keytab_file));
  // Runs when the request throws too; the keytab is needed only until FirstTicket returns.
  absl::Cleanup close_keytab = [this, keytab] { krb5_kt_close(context_, keytab); };
  FirstTicket(
      [&](krb5_creds* creds, krb5_get_init_creds_opt* options) {
        return krb5_get_init_creds_keytab(context_, creds, client_, keytab, 0, nullptr, options);
      },
      ks::StrCat("a ticket for ", NameOf(context_, client_), " from the keytab ",
                 request.keytab_file));
}

void KerberosTickets::FromPassword(const KerberosRequest& request) {
  client_ = ParsePrincipal(context_, request.principal, request.realm);
  // No prompter: an expired password fails here instead of waiting for someone to type.
  FirstTicket(
      [&](krb5_creds* creds, krb5_get_init_creds_opt* options) {
        return krb5_get_init_creds_password(context_, creds, client_, request.password.c_str(),
                                            nullptr, nullptr, 0, nullptr, options);
      },
      ks::StrCat("a ticket for ", NameOf(context_, client_), " from the password"));
}

// Copies an existing cache instead of using it directly, so the service ticket fetched later is
// stored in the login's cache and not in the source's.
void KerberosTickets::FromCache(const KerberosRequest& request) {
  krb5_ccache source = nullptr;
  const std::string shown = request.cred_cache.empty() ? "the default cache" : request.cred_cache;
  Check(context_,
        request.cred_cache.empty() ? krb5_cc_default(context_, &source)
                                   : krb5_cc_resolve(context_, request.cred_cache.c_str(), &source),
        ks::StrCat("opening the ticket cache ", shown));
  // Closing drops only this handle. Destroying it, as the destructor does with cache_, would
  // delete the tickets the user obtained.
  absl::Cleanup close_source = [this, source] { krb5_cc_close(context_, source); };
  Check(context_, krb5_cc_get_principal(context_, source, &client_),
        ks::StrCat("reading the ticket cache ", shown));
  if (!request.principal.empty()) {
    krb5_principal wanted = ParsePrincipal(context_, request.principal, request.realm);
    const bool same = krb5_principal_compare(context_, wanted, client_) != 0;
    const std::string wanted_name = NameOf(context_, wanted);
    krb5_free_principal(context_, wanted);
    if (!same) {
      Fail(ks::StrCat("the ticket cache ", shown, " holds the tickets of ",
                      NameOf(context_, client_), ", not of ", wanted_name));
    }
  }
  // A new memory cache has no owner yet and must be given one before credentials can be copied in.
  // For a keytab or password the library does this itself through the output cache option.
  Check(context_, krb5_cc_initialize(context_, cache_, client_),
        "filling the login's ticket cache");
  Check(context_, krb5_cc_copy_creds(context_, source, cache_), "filling the login's ticket cache");
}

void KerberosTickets::FetchServiceTicket(const KerberosRequest& request) {
  // GSSAPI reads a principal without a realm in the process's default realm: name it.
  service_ = request.service.find('@') != std::string::npos
                 ? request.service
                 : ks::StrCat(request.service, "@",
                              request.realm.empty() ? RealmOf(client_) : request.realm);
  krb5_principal server = nullptr;
  Check(context_, krb5_parse_name(context_, service_.c_str(), &server),
        ks::StrCat("reading the server's principal ", service_));
  absl::Cleanup free_server = [this, server] { krb5_free_principal(context_, server); };
  krb5_creds wanted{};
  // `wanted` only borrows both principals: client_ belongs to the object and `server` to the
  // cleanup above, so its contents must not be freed here.
  wanted.client = client_;
  wanted.server = server;
  krb5_creds* got = nullptr;
  // Stored in the login's cache, where GSSAPI finds it without asking a KDC itself.
  Check(context_, krb5_get_credentials(context_, 0, cache_, &wanted, &got),
        ks::StrCat("the service ticket for ", service_));
  // Only the stored copy matters; the returned one is not used.
  krb5_free_creds(context_, got);
}

// Create and destroy the object on the thread that connects, since the setting belongs to the
// calling thread. `tickets` must outlive it, because GSSAPI is given only the cache's name and the
// cache is destroyed with the tickets.
ThreadKerberosCache::ThreadKerberosCache(const KerberosTickets& tickets) {
  OM_uint32 minor = 0;
  const char* previous = nullptr;
  if (gss_krb5_ccache_name(&minor, tickets.cache_name().c_str(), &previous) != GSS_S_COMPLETE) {
    Fail(ks::StrCat("GSSAPI did not take the ticket cache ", tickets.cache_name()));
  }
  // The library's text lasts only until its next call.
  had_previous_ = previous != nullptr;
  if (had_previous_) previous_ = previous;
}

ThreadKerberosCache::~ThreadKerberosCache() {
  OM_uint32 minor = 0;
  // A null name returns the thread to GSSAPI's default cache, which is right when no name was set
  // before. The result is ignored because a destructor has no way to report it.
  gss_krb5_ccache_name(&minor, had_previous_ ? previous_.c_str() : nullptr, nullptr);
}

}  // namespace ks::live::connectors
