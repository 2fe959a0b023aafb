// File: live/connectors/oracle_target.h
//
// Where an Oracle source points: the form's one field "Service name, SID or connect string"
// read in any of its seven forms (a service name, a SID, an EZConnect string, a connect
// descriptor, a pasted tnsnames.ora entry, a JDBC thin URL, or an alias from the tnsnames.ora
// that came with the wallet), completed by the form's host and port for the plain forms. Also
// the wallet and CA certificate the source hands over for TCPS, read and checked without
// connecting, so that a form is refused on save rather than at its first question.
//
// Pure functions of their arguments; safe to call from any thread at once.
//
// Example:
//   OracleTarget t = ParseOracleTarget(cfg);    // throws InvalidArgument with the form's sentence
//   std::string line = CheckOracleConnect(cfg); // "service name ORCLPDB on db:1521, from ..."
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "certs/ossl.h"
#include "live/connectors/connector.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

inline constexpr std::string_view kOracleHostRequired =
    "the host is required with a service name or SID (or give an EZConnect string, a connect "
    "descriptor, or a tnsnames.ora alias from an uploaded wallet)";

// The sentence every attempt to open an Oracle source ends with in this build.
inline constexpr std::string_view kNoOracleDriver =
    "this build has no Oracle driver: Oracle sources can be saved and checked, not opened";

struct OracleTarget {
  std::string kind;  // "service", "sid" or "descriptor"
  std::string host;  // an IPv6 address without brackets
  int port = 0;      // 0 when a descriptor names none
  std::string service;
  std::string sid;
  std::string descriptor;  // white space runs made one blank
  bool tls = false;        // TCPS
  std::string from;        // how the target was given, in words
};

// The target of `cfg.database` (with `cfg.host`, `cfg.port` and the "kso_connect_by" and
// "kso_wallet" parameters). Throws InvalidArgument with the sentence the form shows.
OracleTarget ParseOracleTarget(const Config& cfg);

// A target of kind "descriptor" from a connect descriptor; throws InvalidArgument.
OracleTarget OracleDescriptorTarget(std::string_view descriptor, std::string_view from);

// The descriptor of `alias` in a tnsnames.ora text (comments skipped, entries over several lines,
// several names per entry); empty when there is none.
std::string TnsLookup(std::string_view tnsnames, std::string_view alias);

// The value of the parameter whose trimmed name equals `name`, letter case ignored; "" when none.
std::string ParamValue(const std::map<std::string, std::string>& params, std::string_view name);

// The uploaded wallet and the tnsnames.ora text sent with it, from "kso_wallet" (standard Base64
// of the wallet, optionally "|" and Base64 of a tnsnames.ora). Both empty without a wallet.
// Throws InvalidArgument "the stored wallet is damaged: ..." for a value that does not decode.
struct OracleWalletParts {
  std::string wallet;
  std::string tnsnames;
};
OracleWalletParts OracleWallet(const std::map<std::string, std::string>& params);

// The client certificate and key of a PKCS#12 wallet (ewallet.p12) opened with its password.
// An auto-login wallet (cwallet.sso) is refused: its format is not published, so the PKCS#12
// wallet and its password are asked for. Throws InvalidArgument "the uploaded wallet cannot be
// read: ...".
struct OracleClientCert {
  certs::CertPtr cert;
  certs::KeyPtr key;
};
std::vector<OracleClientCert> OracleWalletClientCerts(std::string_view wallet,
                                                      std::string_view password);

// The CA certificates of "kso_tls_ca"; throws InvalidArgument "the CA certificate is not PEM
// (-----BEGIN CERTIFICATE-----)" when none can be read.
std::vector<certs::CertPtr> OracleTrustedRoots(std::string_view pem);

// One line saying what the source connects to ("service name S on host:1521, from an EZConnect
// string, over TLS (TCPS)") after the target, the wallet and the CA certificate were read.
// Throws InvalidArgument with the first problem found.
std::string CheckOracleConnect(const Config& cfg);

// The network endpoint of the source.
struct OracleEndpoint {
  std::string host;
  int port = 0;
  bool tls = false;
};
OracleEndpoint OracleAddress(const Config& cfg);

// The opener registered for Oracle sources: this build has no Oracle client, so it refuses with
// kNoOracleDriver (FailedPrecondition) and nothing is loaded or started.
std::unique_ptr<Connector> OpenOracle(const Config& cfg);

}  // namespace ks::live::connectors
