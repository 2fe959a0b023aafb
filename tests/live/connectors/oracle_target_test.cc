// Oracle targets in their seven forms, the wallet's aliases, certificates and refusals, the
// form's check line and address, and the opener of a build without an Oracle driver.
#include "live/connectors/oracle_target.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "support/temp_dir.h"
#include "vault/base64.h"

namespace ks::live::connectors {
namespace {

// The database field carries the target in whichever form it was typed. An empty host and port 0
// mean "not given"; a plain service name then gets port 1521.
Config Form(std::string database, std::string host = "", int port = 0,
            std::map<std::string, std::string> params = {}) {
  Config cfg;
  cfg.engine = "oracle";
  cfg.database = std::move(database);
  cfg.host = std::move(host);
  cfg.port = port;
  cfg.params = std::move(params);
  return cfg;
}

// Turns the outcome into a string, so a target accepted by mistake shows up as "<accepted>" in the
// comparison. Exceptions of other types pass through and fail the test.
std::string Refusal(const Config& cfg) {
  try {
    ParseOracleTarget(cfg);
  } catch (const InvalidArgument& e) {
    return e.what();
  }
  return "<accepted>";
}

// Covers what a lookup must cope with: comments, two names sharing one entry, an entry over
// several lines and a compact one on a single line.
constexpr char kTns[] = R"(# the wallet's names
SALES_HIGH, SALES =
  (DESCRIPTION =
    (ADDRESS = (PROTOCOL = TCPS)(HOST = adb.example.com)(PORT = 1522))
    (CONNECT_DATA = (SERVICE_NAME = sales_high.adb)))   # trailing note
other = (DESCRIPTION=(ADDRESS=(HOST=o)(PORT=1))(CONNECT_DATA=(SID=X)))
)";

// The stored form is the wallet in Base64, optionally followed by "|" and the tnsnames.ora text in
// Base64. The bar is not in the Base64 alphabet, so the split is unambiguous.
std::string WalletParam(std::string_view wallet, std::string_view tnsnames = "") {
  std::string value = vault::Base64Encode(wallet);
  if (!tnsnames.empty()) value += "|" + vault::Base64Encode(tnsnames);
  return value;
}

TEST(OracleTarget, ReadsEveryForm) {
  struct Case {
    Config cfg;
    OracleTarget want;
  };
  // Odd case and blanks on purpose: both the key and the value must still be recognised.
  const std::map<std::string, std::string> sid = {{" KSO_CONNECT_BY ", "SID"}};
  // The wallet bytes are just "w", which no PKCS#12 reader would open. Parsing a target needs only
  // the names, not the certificates.
  const std::map<std::string, std::string> wallet = {{"kso_wallet", WalletParam("w", kTns)}};
  // An EZConnect string ignores the form's host and port: db3 without a port gets 1521, not the
  // form's 1600. A descriptor without PORT keeps 0. With several addresses the first supplies host
  // and port, but a single TCPS address anywhere sets tls. Line breaks and indentation in a
  // descriptor shrink to one blank. Brackets around an IPv6 host are removed.
  const Case cases[] = {
      {Form("ORCLPDB", "db1", 0),
       {.kind = "service",
        .host = "db1",
        .port = 1521,
        .service = "ORCLPDB",
        .from = "service name"}},
      {Form("ORCL", "db1", 1600, sid),
       {.kind = "sid", .host = "db1", .port = 1600, .sid = "ORCL", .from = "a SID"}},
      {Form("db2.example:1530/sales.example", "ignored", 1600),
       {.kind = "service",
        .host = "db2.example",
        .port = 1530,
        .service = "sales.example",
        .from = "an EZConnect string"}},
      {Form("tcps://db3/sales", "", 1600),
       {.kind = "service",
        .host = "db3",
        .port = 1521,
        .service = "sales",
        .tls = true,
        .from = "an EZConnect string"}},
      {Form("[2001:db8::1]:1522/s"),
       {.kind = "service",
        .host = "2001:db8::1",
        .port = 1522,
        .service = "s",
        .from = "an EZConnect string"}},
      {Form("JDBC:ORACLE:THIN:@db4:1521:ORCL"),
       {.kind = "sid",
        .host = "db4",
        .port = 1521,
        .sid = "ORCL",
        .from = "a JDBC URL (host:port:SID)"}},
      {Form("jdbc:oracle:thin:@//db5:1525/svc"),
       {.kind = "service", .host = "db5", .port = 1525, .service = "svc", .from = "a JDBC URL"}},
      {Form("prod =\n  (DESCRIPTION =\n    (ADDRESS=(PROTOCOL=tcp)(HOST=h1)(PORT=1521))\n"
            "    (ADDRESS=(PROTOCOL=TCPS)(HOST=h2)(PORT=2484))\n"
            "    (CONNECT_DATA=(SERVICE_NAME=\"p.example\")))"),
       {.kind = "descriptor",
        .host = "h1",
        .port = 1521,
        .service = "p.example",
        .descriptor = "(DESCRIPTION = (ADDRESS=(PROTOCOL=tcp)(HOST=h1)(PORT=1521)) "
                      "(ADDRESS=(PROTOCOL=TCPS)(HOST=h2)(PORT=2484)) "
                      "(CONNECT_DATA=(SERVICE_NAME=\"p.example\")))",
        .tls = true,
        .from = "the tnsnames.ora entry prod"}},
      {Form("(DESCRIPTION=(ADDRESS=(HOST=h3))(CONNECT_DATA=(SID=S3)))"),
       {.kind = "descriptor",
        .host = "h3",
        .port = 0,
        .sid = "S3",
        .descriptor = "(DESCRIPTION=(ADDRESS=(HOST=h3))(CONNECT_DATA=(SID=S3)))",
        .from = "a connect descriptor"}},
      // A wallet alias wins over the form's host; a name not in the wallet is a service name.
      {Form("sales", "formhost", 0, wallet),
       {.kind = "descriptor",
        .host = "adb.example.com",
        .port = 1522,
        .service = "sales_high.adb",
        .descriptor = "(DESCRIPTION = (ADDRESS = (PROTOCOL = TCPS)(HOST = adb.example.com)(PORT "
                      "= 1522)) (CONNECT_DATA = (SERVICE_NAME = sales_high.adb)))",
        .tls = true,
        .from = "the tnsnames.ora alias sales from the uploaded wallet"}},
      {Form("unknown", "formhost", 0, wallet),
       {.kind = "service",
        .host = "formhost",
        .port = 1521,
        .service = "unknown",
        .from = "service name"}},
  };
  for (const Case& c : cases) {
    // Names the target in each failure message of this round, as the checks below do not.
    SCOPED_TRACE(c.cfg.database);
    const OracleTarget got = ParseOracleTarget(c.cfg);
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.host, c.want.host);
    EXPECT_EQ(got.port, c.want.port);
    EXPECT_EQ(got.service, c.want.service);
    EXPECT_EQ(got.sid, c.want.sid);
    EXPECT_EQ(got.tls, c.want.tls);
    EXPECT_EQ(got.from, c.want.from);
    // Compared only where the case sets one; the other fields are compared even when left at their
    // defaults, so a SID target must also have an empty service.
    if (!c.want.descriptor.empty()) {
      EXPECT_EQ(got.descriptor, c.want.descriptor);
    }
  }
  // With "sid" the wallet is not consulted.
  std::map<std::string, std::string> sid_and_wallet = wallet;
  // "sales" is an alias in this wallet and would otherwise become a descriptor.
  sid_and_wallet["kso_connect_by"] = "sid";
  EXPECT_EQ(ParseOracleTarget(Form("sales", "formhost", 0, sid_and_wallet)).kind, "sid");
}

// Whole sentences are compared because the person filling in the form reads them. The order of
// checks shows too: the descriptor lacking both a host and a service is refused for the host. The
// unbalanced one opens six parentheses and closes five. A field of blanks counts as empty.
TEST(OracleTarget, RefusesWithTheFormsSentences) {
  // Begins with a blank because the quoted input is put in front of it.
  const std::string not_a_target =
      " is not a service name, SID, EZConnect string (host:port/service) or connect descriptor "
      "((DESCRIPTION=...))";
  struct Case {
    Config cfg;
    std::string want;
  } cases[] = {
      {Form("  "), "no service name, SID or connect descriptor was given"},
      {Form("ORCLPDB"), std::string(kOracleHostRequired)},
      {Form("ORCL", "", 0, {{"kso_connect_by", "sid"}}), std::string(kOracleHostRequired)},
      {Form("jdbc:oracle:thin:@"), "\"jdbc:oracle:thin:@\"" + not_a_target},
      {Form("two words", "h"), "\"two words\"" + not_a_target},
      {Form("ORCL", "h", 0, {{"kso_connect_by", "descriptor"}}),
       "\"ORCL\" is not a connect descriptor: one starts with (DESCRIPTION=, or give an EZConnect "
       "string host:port/service, or a tnsnames.ora alias from an uploaded wallet"},
      {Form("(ADDRESS=(HOST=h))"),
       "a connect descriptor starts with (DESCRIPTION= or (DESCRIPTION_LIST="},
      {Form("(DESCRIPTION=((ADDRESS=(HOST=h))(CONNECT_DATA=(SID=S)))"),
       "the connect descriptor's parentheses do not match"},
      {Form("(DESCRIPTION=(ADDRESS=(PORT=1))(CONNECT_DATA=))"),
       "the connect descriptor has no (HOST=...) in an ADDRESS"},
      {Form("(DESCRIPTION=(ADDRESS=(HOST=h)))"),
       "the connect descriptor has neither (SERVICE_NAME=...) nor (SID=...) in CONNECT_DATA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.cfg), c.want) << c.cfg.database;
}

TEST(OracleTarget, TnsLookupAndParamValue) {
  EXPECT_EQ(TnsLookup(kTns, "OTHER"),
            "(DESCRIPTION=(ADDRESS=(HOST=o)(PORT=1))(CONNECT_DATA=(SID=X)))");
  // Either name before the "=" finds the shared entry, in any letter case. The 14 characters are
  // exactly "(DESCRIPTION =".
  EXPECT_EQ(TnsLookup(kTns, "sales_high").substr(0, 14), "(DESCRIPTION =");
  EXPECT_EQ(TnsLookup(kTns, "missing"), "");
  // An entry cut off before its last parenthesis counts as not found, so no half descriptor is
  // handed on.
  EXPECT_EQ(TnsLookup("cut = (DESCRIPTION=(ADDRESS=(HOST=h)", "cut"), "") << "never closed";
  // The key is matched without regard to case or blanks, but the value comes back untouched;
  // trimming " sid " is left to the caller.
  EXPECT_EQ(ParamValue({{" Kso_Connect_By ", " sid "}}, "kso_connect_by"), " sid ");
  EXPECT_EQ(ParamValue({{"a", "1"}}, "b"), "");
}

TEST(OracleWallet, DecodesAndRefusesDamage) {
  const OracleWalletParts parts = OracleWallet({{"KSO_WALLET", WalletParam("bytes", "names")}});
  EXPECT_EQ(parts.wallet, "bytes");
  EXPECT_EQ(parts.tnsnames, "names");
  // No wallet parameter means empty parts, not an error; only a value that cannot be decoded
  // throws.
  EXPECT_TRUE(OracleWallet({}).wallet.empty());
  try {
    OracleWallet({{"kso_wallet", "not*base64!"}});
    FAIL() << "a damaged wallet was read";
  } catch (const InvalidArgument& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("the stored wallet is damaged: ")) << e.what();
  }
  // A damaged wallet lends no aliases: the plain name is read as a service name.
  EXPECT_EQ(ParseOracleTarget(Form("sales", "h", 0, {{"kso_wallet", "!!"}})).from, "service name");
}

// Runs a shell command in `dir`, failing the test when it fails.
void RunIn(const ks::testing::TempDir& dir, const std::string& command) {
  // The quotes keep a directory name with blanks in one piece. The command's output is discarded,
  // so a failure shows only the command itself.
  const std::string line = "cd '" + dir.path().string() + "' && " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// Binary mode keeps the PKCS#12 bytes unchanged. A file that cannot be opened gives an empty
// string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(OracleWallet, OpensAPkcs12WalletAndRefusesWhatItCannotOpen) {
  ks::testing::TempDir dir;
  // Makes a self-signed certificate with an unencrypted key, so the export that follows needs no
  // password for reading it. The test needs the openssl command on the machine.
  RunIn(dir,
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
        "-subj /CN=ks-client");
  RunIn(dir,
        "openssl pkcs12 -export -in cert.pem -inkey key.pem -out ewallet.p12 -passout "
        "pass:wallet-pass-1");
  const std::string p12 = Slurp(dir / "ewallet.p12");
  // An ASSERT inside RunIn leaves only that helper, so this check is what stops the test when no
  // wallet was produced.
  ASSERT_FALSE(p12.empty());

  const std::vector<OracleClientCert> certs = OracleWalletClientCerts(p12, "wallet-pass-1");
  ASSERT_EQ(certs.size(), 1u);
  char name[256] = {};
  X509_NAME_oneline(X509_get_subject_name(certs[0].cert.get()), name, sizeof name);
  EXPECT_STREQ(name, "/CN=ks-client");

  auto refusal = [](std::string_view wallet, std::string_view password) -> std::string {
    try {
      OracleWalletClientCerts(wallet, password);
    } catch (const InvalidArgument& e) {
      return e.what();
    }
    return "<opened>";
  };
  EXPECT_EQ(refusal(p12, "wrong"),
            "the uploaded wallet cannot be read: the password does not open the PFX file");
  // An auto-login wallet is recognised by its leading bytes and gets a refusal naming cwallet.sso,
  // not the general one. The blank after \x36 matters: without it the "a" of "auto" would be read
  // as another hex digit.
  EXPECT_TRUE(refusal("\xA1\xF8\x4E\x36 auto-login", "").find("auto-login wallet (cwallet.sso)") !=
              std::string::npos);
  // Only the start is compared; the rest of the sentence is left open.
  EXPECT_TRUE(refusal("junk", "").starts_with("the uploaded wallet cannot be read: "));

  // On the form: the check line, and a wrong wallet password refused there.
  Config cfg = Form("tcps://adb.example.com:1522/sales_high", "", 0,
                    {{"kso_wallet", WalletParam(p12)}, {"WALLET PASSWORD", "wallet-pass-1"}});
  EXPECT_EQ(CheckOracleConnect(cfg),
            "service name sales_high on adb.example.com:1522, from an EZConnect string, over TLS "
            "(TCPS)");
  // The target itself is still valid, so this refusal shows that the form's check also opens the
  // wallet and does not just parse the address.
  cfg.params["WALLET PASSWORD"] = "nope";
  EXPECT_THROW(CheckOracleConnect(cfg), InvalidArgument);

  const std::string pem = Slurp(dir / "cert.pem");
  // The same self-signed certificate serves as a CA file: one PEM block, one root.
  EXPECT_EQ(OracleTrustedRoots(pem).size(), 1u);
  try {
    OracleTrustedRoots("MIIB...not pem");
    FAIL() << "a CA that is not PEM was read";
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "the CA certificate is not PEM (-----BEGIN CERTIFICATE-----)");
  }
}

// An IPv6 host gets its brackets back for display, and the TLS part is absent when no address uses
// TCPS. OpenOracle is given a well-formed target, so what it refuses is the lack of a driver and
// not the input.
TEST(OracleTarget, CheckLineAddressAndOpener) {
  EXPECT_EQ(
      CheckOracleConnect(Form("(DESCRIPTION=(ADDRESS=(HOST=::1)(PORT=1))(CONNECT_DATA=(SID=S)))")),
      "SID S on [::1]:1, from a connect descriptor");
  const OracleEndpoint address = OracleAddress(Form("tcps://db9:2484/s"));
  EXPECT_EQ(address.host, "db9");
  EXPECT_EQ(address.port, 2484);
  EXPECT_TRUE(address.tls);
  try {
    OpenOracle(Form("s", "h"));
    FAIL() << "an Oracle source opened";
  } catch (const FailedPrecondition& e) {
    EXPECT_EQ(e.what(), kNoOracleDriver);
  }
}

}  // namespace
}  // namespace ks::live::connectors
