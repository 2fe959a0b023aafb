// An Oracle source's wallet and CA certificate: decoded from the stored parameters and read with
// OpenSSL, so that a wallet that will not open is refused when the form is saved.
#include <absl/strings/ascii.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "certs/certs.h"
#include "live/connectors/oracle_target.h"
#include "vault/base64.h"

namespace ks::live::connectors {
namespace {

// The first bytes of an auto-login wallet (cwallet.sso).
constexpr std::string_view kAutoLoginMagic = "\xA1\xF8\x4E";

std::string Decoded(std::string_view part) {
  std::optional<std::string> bytes = vault::Base64Decode(TrimSpace(part));
  if (!bytes) {
    throw InvalidArgument("the stored wallet is damaged: the value is not standard Base64");
  }
  return *std::move(bytes);
}

}  // namespace

OracleWalletParts OracleWallet(const std::map<std::string, std::string>& params) {
  const std::string value(TrimSpace(ParamValue(params, "kso_wallet")));
  if (value.empty()) return {};
  const size_t bar = value.find('|');
  OracleWalletParts parts;
  parts.wallet = Decoded(std::string_view(value).substr(0, bar));
  if (bar != std::string::npos) parts.tnsnames = Decoded(std::string_view(value).substr(bar + 1));
  return parts;
}

std::vector<OracleClientCert> OracleWalletClientCerts(std::string_view wallet,
                                                      std::string_view password) {
  if (wallet.empty()) return {};
  if (wallet.starts_with(kAutoLoginMagic)) {
    throw InvalidArgument(
        "the uploaded wallet cannot be read: an auto-login wallet (cwallet.sso) cannot be opened "
        "here; upload the PKCS#12 wallet (ewallet.p12) and give its password");
  }
  certs::Bundle bundle;
  try {
    bundle = certs::FromPfx(wallet, password);
  } catch (const certs::InputError& e) {
    throw InvalidArgument(StrCat("the uploaded wallet cannot be read: ", e.message()));
  }
  std::vector<OracleClientCert> out;
  if (bundle.leaf && bundle.key) out.push_back({std::move(bundle.leaf), std::move(bundle.key)});
  return out;
}

std::vector<certs::CertPtr> OracleTrustedRoots(std::string_view pem) {
  std::vector<certs::CertPtr> roots;
  if (pem.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
    try {
      roots = certs::ParseCertificates("tls_ca", pem);
    } catch (const certs::InputError&) {  // unreadable blocks are the refusal below
      roots.clear();
    }
  }
  if (roots.empty()) {
    throw InvalidArgument("the CA certificate is not PEM (-----BEGIN CERTIFICATE-----)");
  }
  return roots;
}

}  // namespace ks::live::connectors
