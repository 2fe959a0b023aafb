// What the Oracle session shows of how it was reached: the target form, a proxy user, TLS or
// native encryption, a cluster, the character set, the time zone and a cloud service.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "live/connectors/base.h"
#include "live/connectors/oracle_probe.h"

namespace ks::live::connectors {
namespace {

// NVL turns a missing value into a blank because Oracle treats an empty string as NULL. Each
// column thus comes back as text, and Trimmed later makes the blank an empty string, which the
// readers below take as "not known".
constexpr std::string_view kSessionFacts =
    "SELECT NVL(SYS_CONTEXT('USERENV', 'NETWORK_PROTOCOL'), ' '),\n"
    "\t\tNVL(SYS_CONTEXT('USERENV', 'PROXY_USER'), ' '), "
    "NVL(SYS_CONTEXT('USERENV', 'INSTANCE_NAME'), ' ') FROM dual";
constexpr std::string_view kConnectBanners =
    "SELECT network_service_banner FROM v$session_connect_info\n"
    "\t\tWHERE sid = SYS_CONTEXT('USERENV', 'SID')";
// The leading blank separates the algorithm from the fixed words. In "AES256 Encryption service
// adapter for Linux" the match starts at 6, so the text before it is "AES256".
constexpr std::string_view kNneAdapter = " Encryption service adapter";

std::string Trimmed(std::string_view text) {
  return std::string(absl::StripAsciiWhitespace(ks::ToAbsl(text)));
}

// What one statement tells about the session. An empty field means the server gave nothing for it
// or the row could not be read, and callers treat both alike.
struct SessionFacts {
  std::string protocol;  // lower case
  std::string proxy_user;
  std::string instance;
};

SessionFacts ReadSessionFacts(DriverConnection& conn, const Context& ctx) {
  const auto rows = RowsOrNone(conn, ctx, kSessionFacts);
  // The fields below index columns 0 to 2, so a shorter row is treated like no row at all.
  if (!rows || rows->empty() || rows->front().size() < 3) return {};
  const std::vector<Value>& row = rows->front();
  return {.protocol = absl::AsciiStrToLower(Trimmed(Text(row[0]))),
          .proxy_user = Trimmed(Text(row[1])),
          .instance = Trimmed(Text(row[2]))};
}

// A missing or blank parameter counts as verifying. Besides that only TRUE, ENABLE and ENABLED do,
// in any letter case; "false" or "off" turns the result to false.
bool VerifiesCertificates(const Config& cfg) {
  const std::string verify = Trimmed(ParamValue(cfg.params, "SSL VERIFY"));
  return verify.empty() || absl::EqualsIgnoreCase(verify, "TRUE") ||
         absl::EqualsIgnoreCase(verify, "ENABLE") || absl::EqualsIgnoreCase(verify, "ENABLED");
}

// Needs info.env to be set. The encryption fact is written up to three times and the last write
// stands: an unverified certificate outranks the uploaded wallet, which outranks plain TCPS. The
// encrypted flag is left to the caller.
void TlsEncryption(const Config& cfg, ServerInfo& info) {
  Environment& env = *info.env;
  info.notes.emplace_back("the connection is encrypted with TLS (TCPS)");
  env.encryption = Fact{"tcps", "Encrypted: TLS (TCPS)"};
  if (!ParamValue(cfg.params, "kso_wallet").empty()) {
    env.encryption = Fact{"tcps-wallet", "Encrypted: TLS (TCPS) with the uploaded wallet"};
  }
  if (!VerifiesCertificates(cfg)) {
    info.notes.emplace_back(
        "the server's TLS certificate is not verified (SSL VERIFY=false): anyone between here "
        "and the database could read the traffic; upload a wallet or the CA certificate instead");
    env.encryption =
        Fact{"tcps-noverify", "Encrypted: TLS (TCPS); certificate not checked (SSL VERIFY=false)"};
  }
}

// Oracle Native Network Encryption, seen in the banners of the session's network services.
void NativeEncryption(DriverConnection& conn, const Context& ctx, bool tcps, ServerInfo& info) {
  const auto rows = RowsOrNone(conn, ctx, kConnectBanners);
  // Unreadable banners prove nothing either way, so the "not encrypted" note is withheld too.
  if (!rows) return;
  bool found = false;
  for (const std::vector<Value>& row : *rows) {
    const std::string banner = row.empty() ? "" : Text(row[0]);
    const size_t at = banner.find(kNneAdapter);
    // A match at 0 has no algorithm name in front of it and is skipped like a banner without the
    // words.
    if (at == std::string::npos || at == 0) continue;
    const std::string algorithm = Trimmed(std::string_view(banner).substr(0, at));
    info.notes.push_back(ks::StrCat(
        "the connection is encrypted with Oracle Native Network Encryption (", algorithm, ")"));
    // This replaces the "none" fact that the caller writes for a plain protocol such as tcp, so
    // this function has to run after that step.
    info.env->encrypted = true;
    info.env->encryption =
        Fact{"nne", ks::StrCat("Encrypted: Oracle Native Network Encryption (", algorithm, ")")};
    found = true;
  }
  // TLS already protects the session, so a missing native banner is worth a note only without it.
  if (!found && !tcps) {
    info.notes.emplace_back(
        "the connection is not encrypted: ask whoever manages the database for a TCPS (TLS) "
        "listener");
  }
}

void Cluster(DriverConnection& conn, const Context& ctx, const std::string& instance,
             ServerInfo& info) {
  const auto count = ValueOrNone(conn, ctx, "SELECT COUNT(*) FROM v$active_instances");
  // A count of 0 or 1 means no cluster to report, and an unreadable count adds nothing.
  if (!count || Int(*count) <= 1) return;
  const int64_t instances = Int(*count);
  info.notes.push_back(absl::StrFormat(
      "Real Application Clusters: %d instances open, this session is on %s; connect through the "
      "SCAN name and a service, not one node",
      instances, instance));
  info.env->topology.push_back(
      {"rac", absl::StrFormat("Real Application Clusters: %d instances; this session is on %s",
                              instances, instance)});
}

void CharsetZoneAndCloud(DriverConnection& conn, const Context& ctx, ServerInfo& info) {
  Environment& env = *info.env;
  if (const auto charset = ValueOrNone(
          conn, ctx,
          "SELECT value FROM nls_database_parameters WHERE parameter = 'NLS_CHARACTERSET'")) {
    env.charset = Text(*charset);
    // The character set is recorded in each case, but the two Unicode sets get no note.
    // WE8ISO8859P1, for example, gets both the fact and the note.
    if (!env.charset.empty() && env.charset != "AL32UTF8" && env.charset != "UTF8") {
      info.notes.push_back(ks::StrCat("database character set ", env.charset,
                                      ": text outside it cannot be stored, and the answers show "
                                      "what is stored"));
    }
  }
  if (const auto zone = ValueOrNone(conn, ctx, "SELECT DBTIMEZONE FROM dual")) {
    env.time_zone = Text(*zone);
  }
  const auto cloud =
      ValueOrNone(conn, ctx, "SELECT SYS_CONTEXT('USERENV', 'CLOUD_SERVICE') FROM dual");
  // A failed statement and a blank answer both end as an empty string, so neither marks the
  // database as hosted in the cloud.
  if (const std::string service = cloud ? Trimmed(Text(*cloud)) : ""; !service.empty()) {
    const std::string text = ks::StrCat("Oracle Autonomous Database (", service, ")");
    info.notes.push_back(text);
    env.hosting = Fact{"autonomous", text};
  }
}

}  // namespace

void ProbeOracleSession(DriverConnection& conn, const Context& ctx, const Config& cfg,
                        const OracleTarget& target, ServerInfo& info) {
  // The caller must have set info.env; the helpers called below dereference it as well.
  Environment& env = *info.env;
  if (!target.from.empty()) {
    // "service name" is the exact wording ParseOracleTarget puts in `from` for a plain name. Both
    // places must change together, or the ordinary case starts to produce a note.
    if (target.from != "service name") info.notes.push_back("connected with " + target.from);
    env.connect_with = Fact{OracleConnectId(target.from), target.from};
  }
  const SessionFacts facts = ReadSessionFacts(conn, ctx);
  if (!facts.proxy_user.empty()) {
    info.notes.push_back(ks::StrCat("connected through proxy user ", facts.proxy_user,
                                    ": the privileges checked are the target login's"));
    env.sign_in = Fact{"proxy", ks::StrCat("Proxy user ", facts.proxy_user)};
  }
  // An empty protocol, as after a failed read, takes neither branch below, so the encryption facts
  // stay untouched instead of claiming a plain connection.
  const bool tcps = facts.protocol == "tcps";
  if (tcps) {
    TlsEncryption(cfg, info);
  } else if (!facts.protocol.empty()) {
    env.encrypted = false;
    env.encryption = Fact{"none", ks::StrCat("Not encrypted (", facts.protocol, ")")};
  }
  NativeEncryption(conn, ctx, tcps, info);
  Cluster(conn, ctx, facts.instance, info);
  CharsetZoneAndCloud(conn, ctx, info);
  // TlsEncryption does not set the flag, so a TCPS session gets it here unless native encryption
  // has already done so.
  if (tcps && !env.encrypted) env.encrypted = true;
}

}  // namespace ks::live::connectors
