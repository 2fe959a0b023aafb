// The network endpoints a configured live source contacts, for the network map.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>

#include "base/strings.h"
#include "live/connectors/oracle_target.h"
#include "plugins/live/plugin.h"
#include "plugins/live/sign_in.h"

namespace ks::plugins::live {
namespace {

// The Microsoft Entra ID sign-in host of the public cloud, and the Azure instance metadata
// service's link-local address.
constexpr char kEntraHost[] = "login.microsoftonline.com";
constexpr char kMetadataHost[] = "169.254.169.254";

// The driver parameter that controls encryption for the engine. Empty means there is none to
// report, as for Oracle, whose text Endpoints takes from the resolved address.
std::string EncryptionParamOf(std::string_view engine) {
  if (engine == "postgres") return "sslmode";
  if (engine == "mysql") return "tls";
  if (engine == "mssql") return "encrypt";
  return "";
}

// A value among the driver parameters wins over the form's choice, and a blank one counts as not
// set. With "require" chosen in the form and no sslmode parameter, a postgres source shows
// "sslmode=require"; with neither, the text says the driver's default applies.
std::string EncryptionOf(std::string_view engine, std::string_view form_choice,
                         const connectors::Config& cc) {
  const std::string param = EncryptionParamOf(engine);
  if (param.empty()) return "";
  std::string value;
  if (auto found = cc.params.find(param); found != cc.params.end()) {
    value = std::string(absl::StripAsciiWhitespace(found->second));
  }
  if (value.empty()) value = std::string(form_choice);
  return value.empty() ? ks::StrCat("driver default (", param, " not set)")
                       : ks::StrCat(param, "=", value);
}

}  // namespace

// The database is always endpoints[0]: the Oracle and SQL Server steps below correct that entry in
// place and append others after it, so nothing may be inserted before it.
std::vector<plugin::Endpoint> LivePlugin::Endpoints(const plugin::Config& config) const {
  connectors::Config cc;
  std::string mode = "sql";  // no sign-in kind when the settings do not convert
  try {
    cc = ConnectorConfig(kind_, config);
    // Runs after the conversion, so when ConnectorConfig throws, mode is still "sql" and no
    // sign-in endpoint is listed.
    if (kind_.engine == "mssql") mode = SignInModeOf(config.Setting("auth"));
  } catch (const InvalidArgument&) {
    // The map asks without the secrets (and a form may be half filled): the address is still
    // the one the settings name.
    cc = {};
    cc.host = std::string(absl::StripAsciiWhitespace(config.Setting("host")));
    cc.database = std::string(absl::StripAsciiWhitespace(config.Setting("database")));
    // Text that is no number, or a negative one, becomes 0, which the next step replaces with the
    // kind's own port.
    if (!absl::SimpleAtoi(config.Setting("port"), &cc.port) || cc.port < 0) cc.port = 0;
    if (kind_.engine == "oracle") cc.params["kso_connect_by"] = config.Setting("connect_by");
  }
  // Applies to both paths above: a port of 0 means none was given.
  if (cc.port == 0) cc.port = kind_.port;
  const std::string choice(absl::StripAsciiWhitespace(config.Setting("encryption")));
  std::vector<plugin::Endpoint> endpoints;
  endpoints.push_back({.host = cc.host,
                       .port = cc.port,
                       .proto = "tcp",
                       .service = std::string(kind_.name),
                       .purpose = "the database",
                       .encryption = EncryptionOf(kind_.engine, choice, cc)});
  if (kind_.engine == "oracle" && !cc.database.empty()) {
    // The target field may name the server itself (EZConnect, a descriptor, a wallet alias).
    try {
      // Works out the server from the connect target. The three fields are assigned only after the
      // call succeeds, so a refused target leaves the entry as it was.
      const connectors::OracleEndpoint target = connectors::OracleAddress(cc);
      endpoints[0].host = target.host;
      endpoints[0].port = target.port;
      endpoints[0].encryption = target.tls ? "TLS (TCPS)" : "plain (TCP)";
    } catch (const InvalidArgument&) {  // a target the form refuses: the settings' host stays
    }
  }
  if (kind_.engine == "mssql") {
    // Splits a named instance: "db1\SALES" gives server "db1" and instance "SALES".
    if (const size_t slash = cc.host.find('\\'); slash != std::string::npos) {
      const std::string server = cc.host.substr(0, slash);
      const std::string instance = cc.host.substr(slash + 1);
      endpoints[0].host = server;
      // 0 stands for a port not known beforehand; the note says where it comes from.
      endpoints[0].port = 0;
      endpoints[0].note = ks::StrCat("the named instance ", instance,
                                     "'s port, which SQL Server Browser gives (a fixed port is "
                                     "easier to open: set it in the form)");
      endpoints.push_back(
          {.host = server,
           .port = 1434,
           .proto = "udp",
           .service = "SQL Server Browser",
           .purpose = ks::StrCat("finds the port of the named instance ", instance)});
    }
    const std::string realm(absl::StripAsciiWhitespace(config.Setting("realm")));
    // Must be tested before the "entra-" prefix, which this mode also has; otherwise it would be
    // listed with the public sign-in host instead of the metadata address.
    if (mode == "entra-managed-identity") {
      endpoints.push_back({.host = kMetadataHost,
                           .port = 80,
                           .proto = "tcp",
                           .service = "HTTP",
                           .purpose = "the managed identity's token (Azure instance metadata, "
                                      "inside the VM)"});
    } else if (absl::StartsWith(mode, "entra-")) {
      endpoints.push_back(
          {.host = kEntraHost,
           .port = 443,
           .proto = "tcp",
           .service = "HTTPS",
           .purpose = ks::StrCat("Microsoft Entra ID sign-in (", ConnectorAuthLabel(mode), ")"),
           .encryption = "TLS"});
    } else if (mode == "kerberos" || mode == "windows") {
      std::string note = realm.empty() ? "the domain controllers (KDCs) of your domain"
                                       : ks::StrCat("the KDCs of the realm ", realm);
      if (mode == "kerberos") note += ", as krb5.conf names them";
      // No host is set, because the settings name a realm at most and not its controllers; the
      // note describes them instead.
      endpoints.push_back({.port = 88,
                           .proto = "tcp+udp",
                           .service = "Kerberos",
                           .purpose = ks::StrCat(ConnectorAuthLabel(mode), " ticket"),
                           .note = std::move(note)});
    }
  }
  return endpoints;
}

}  // namespace ks::plugins::live
