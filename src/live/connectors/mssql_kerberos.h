// File: live/connectors/mssql_kerberos.h
//
// Kerberos sign-in for the SQL Server driver without process-wide settings. The driver's
// GSSAPI would take its ticket cache from KRB5CCNAME and its realms from KRB5_CONFIG, both
// shared by every thread, so two sources naming their own krb5.conf, keytab or cache could
// sign in as each other. Instead each login gets a libkrb5 context on its source's krb5.conf,
// its tickets (from the keytab, from the password, or copied from the named cache) and the
// server's service ticket in a memory cache of its own; while it connects, the login's thread
// points GSSAPI at that cache only. The service ticket is fetched here because GSSAPI would
// look for the KDC through the process's krb5.conf, not the source's.
//
// Example:
//   KerberosRequest request = KerberosRequestFor(target);    // ks::InvalidArgument
//   auto tickets = KerberosTickets::Get(request);              // ks::Unavailable
//   {
//     ThreadKerberosCache use(*tickets);   // this thread's GSSAPI uses the login's cache
//     dbopen(...);                         // with tickets->service() as the server principal
//   }                                      // the thread's previous cache again
//
// Thread-safety: a KerberosTickets belongs to one login at a time; logins may run at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "live/connectors/mssql_dsn.h"

struct _krb5_context;
struct _krb5_ccache;
struct _krb5_creds;
struct _krb5_get_init_creds_opt;
struct krb5_principal_data;

namespace ks::live::connectors {

// Where a login's first ticket comes from, in this order of precedence.
enum class KerberosTicketSource {
  kKeytab,    // a keytab file names the principal's key
  kPassword,  // the principal's password
  kCache,     // a copy of the named cache, or of the default one (a ticket from kinit)
};

struct KerberosRequest {
  std::string config_file;  // the source's krb5.conf; empty: the system's
  std::string keytab_file;
  std::string cred_cache;
  std::string realm;      // the realm of a principal written without one, and the server's
  std::string principal;  // user or user@REALM; empty with a cache: the cache's own
  std::string password;   // a secret
  std::string service;    // the server's principal, as given or MSSQLSvc/host:port

  KerberosTicketSource source() const;
};

// The request the connection keys of `target` make. Throws ks::InvalidArgument when a keytab
// or a password comes without the principal it belongs to.
KerberosRequest KerberosRequestFor(const MssqlTarget& target);

// A login's own tickets in a memory cache, destroyed with the object.
class KerberosTickets {
 public:
  // Throws ks::Unavailable "the Kerberos sign-in failed: ..." with the library's reason.
  static std::unique_ptr<KerberosTickets> Get(const KerberosRequest& request);
  ~KerberosTickets();
  KerberosTickets(const KerberosTickets&) = delete;
  KerberosTickets& operator=(const KerberosTickets&) = delete;

  // "MEMORY:" and a name no other login has.
  const std::string& cache_name() const { return cache_name_; }
  // The server's principal with its realm, as the driver must ask GSSAPI for it.
  const std::string& service() const { return service_; }

 private:
  explicit KerberosTickets(_krb5_context* context) : context_(context) {}
  // Runs one request for the login's first ticket (a libkrb5 call giving its error code),
  // which lands in the login's cache.
  using FirstTicketCall = std::function<std::int32_t(_krb5_creds*, _krb5_get_init_creds_opt*)>;
  void OpenMemoryCache();
  void FirstTicket(const FirstTicketCall& call, std::string_view step);
  void FromKeytab(const KerberosRequest& request);
  void FromPassword(const KerberosRequest& request);
  void FromCache(const KerberosRequest& request);
  void FetchServiceTicket(const KerberosRequest& request);

  _krb5_context* const context_;
  _krb5_ccache* cache_ = nullptr;
  krb5_principal_data* client_ = nullptr;
  std::string cache_name_;
  std::string service_;
};

// Points this thread's GSSAPI at a login's cache for the object's life, then back at the
// cache it used before.
class ThreadKerberosCache {
 public:
  // Throws ks::Unavailable when GSSAPI refuses the cache name.
  explicit ThreadKerberosCache(const KerberosTickets& tickets);
  ~ThreadKerberosCache();
  ThreadKerberosCache(const ThreadKerberosCache&) = delete;
  ThreadKerberosCache& operator=(const ThreadKerberosCache&) = delete;

 private:
  bool had_previous_ = false;
  std::string previous_;
};

}  // namespace ks::live::connectors
