// Reading an Oracle source's target field in its seven forms.
#include "live/connectors/oracle_target.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::live::connectors {
namespace {

// Used when the form's port is 0 and when an EZConnect string names no port; a descriptor without
// a port keeps 0.
constexpr int kDefaultPort = 1521;
constexpr std::string_view kJdbcPrefix = "jdbc:oracle:thin:@";

// Matches the colon form that ends in a SID, as in db:1521:ORCL. The function-local static
// compiles the pattern once, and its initialization is thread-safe.
const RE2& JdbcSid() {
  static const RE2 re(R"(^([A-Za-z0-9_.\-]+):(\d+):([A-Za-z][A-Za-z0-9_$#]*)$)");
  return re;
}
// Anchored only at the start and used with a partial match: it needs a name, an equals sign and an
// opening parenthesis. "SALES = (DESCRIPTION=..." captures SALES.
const RE2& TnsEntry() {
  static const RE2 re(R"(^([A-Za-z0-9_.\-]+)\s*=\s*\()");
  return re;
}
// Captures scheme, host, port and service. A server type after the service, an instance name and a
// query part are accepted but dropped. The slash before the service is required, so a bare name
// never matches here and stays for PlainName.
const RE2& EzConnect() {
  static const RE2 re(
      R"(^(?i:(tcps?)://)?(?://)?(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9_.\-]+)(?::(\d+))?/([A-Za-z0-9_$#.\-]+)(?::[A-Za-z]+)?(?:/[A-Za-z0-9_$#.\-]+)?(?:\?.*)?$)");
  return re;
}
const RE2& PlainName() {
  static const RE2 re(R"(^[A-Za-z][A-Za-z0-9_$#.\-]*$)");
  return re;
}
const RE2& DescriptorStart() {
  static const RE2 re(R"((?i)^\(\s*DESCRIPTION(_LIST)?\s*=)");
  return re;
}
// Finds innermost pairs only, since a value may hold neither parentheses nor blanks. In
// (ADDRESS=(HOST=db)(PORT=1521)) it skips the outer group and yields HOST and PORT.
const RE2& DescriptorItem() {
  static const RE2 re(R"((?i)\(\s*(SERVICE_NAME|SID|HOST|PORT|PROTOCOL)\s*=\s*([^()\s]+)\s*\))");
  return re;
}

std::string Lower(std::string_view s) { return absl::AsciiStrToLower(ToAbsl(s)); }

// A blank is remembered and written only before the next visible character, so leading and
// trailing white space vanish: " a \n b " becomes "a b".
std::string CollapseSpace(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// Returns 0 for an empty text, a non-digit or too many digits. The limit is tested before each
// further digit, so the value never exceeds 1000009 and cannot overflow an int.
int PortOf(std::string_view digits) {
  int port = 0;
  for (char c : digits) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c)) || port > 100000) return 0;
    port = port * 10 + (c - '0');
  }
  return port;
}

std::string Unbracketed(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// "host:port", an IPv6 host between brackets.
std::string AddressText(const std::string& host, int port) {
  const std::string shown = host.find(':') != std::string::npos ? StrCat("[", host, "]") : host;
  return StrCat(shown, ":", port);
}

std::string WalletTnsNames(const std::map<std::string, std::string>& params) {
  try {
    return OracleWallet(params).tnsnames;
  } catch (const InvalidArgument&) {  // a damaged wallet lends no aliases; the check reports it
    return "";
  }
}

}  // namespace

// The map is walked in key order, so of two keys that differ only in case or outer blanks the
// first in that order wins. The value is returned untrimmed; callers trim where it matters.
std::string ParamValue(const std::map<std::string, std::string>& params, std::string_view name) {
  for (const auto& [key, value] : params) {
    if (absl::EqualsIgnoreCase(ToAbsl(TrimSpace(key)), ToAbsl(name))) return value;
  }
  return "";
}

OracleTarget OracleDescriptorTarget(std::string_view descriptor, std::string_view from) {
  OracleTarget t;
  t.kind = "descriptor";
  t.descriptor = CollapseSpace(descriptor);
  t.from = std::string(from);
  if (!RE2::PartialMatch(t.descriptor, DescriptorStart())) {
    throw InvalidArgument("a connect descriptor starts with (DESCRIPTION= or (DESCRIPTION_LIST=");
  }
  // Only the totals are compared, not the nesting.
  if (std::count(t.descriptor.begin(), t.descriptor.end(), '(') !=
      std::count(t.descriptor.begin(), t.descriptor.end(), ')')) {
    throw InvalidArgument("the connect descriptor's parentheses do not match");
  }
  // `rest` is a view into t.descriptor and moves forward with each match, so the descriptor must
  // not be modified inside the loop.
  re2::StringPiece rest(t.descriptor);
  std::string key;
  std::string value;
  while (RE2::FindAndConsume(&rest, DescriptorItem(), &key, &value)) {
    while (!value.empty() && value.front() == '"') value.erase(0, 1);
    while (!value.empty() && value.back() == '"') value.pop_back();
    const std::string upper = absl::AsciiStrToUpper(key);
    // With several addresses the first host and first non-zero port are kept, while one TCPS
    // address anywhere sets tls. For the service name and the SID the last one found stands.
    if (upper == "HOST" && t.host.empty()) t.host = value;
    if (upper == "PORT" && t.port == 0) t.port = PortOf(value);
    if (upper == "PROTOCOL" && absl::EqualsIgnoreCase(value, "TCPS")) t.tls = true;
    if (upper == "SERVICE_NAME") t.service = value;
    if (upper == "SID") t.sid = value;
  }
  if (t.host.empty())
    throw InvalidArgument("the connect descriptor has no (HOST=...) in an ADDRESS");
  if (t.service.empty() && t.sid.empty()) {
    throw InvalidArgument(
        "the connect descriptor has neither (SERVICE_NAME=...) nor (SID=...) in CONNECT_DATA");
  }
  return t;
}

// Comments are cut from each line and the lines joined by blanks, so an entry spread over several
// lines reads as one. The scan then goes entry by entry: names up to the equals sign, then the
// balanced parentheses after it.
std::string TnsLookup(std::string_view tnsnames, std::string_view alias) {
  std::string text;
  for (absl::string_view line : absl::StrSplit(ToAbsl(tnsnames), '\n')) {
    StrAppend(&text, ToStd(line.substr(0, line.find('#'))), " ");
  }
  size_t at = 0;
  while (true) {
    const size_t equals = text.find('=', at);
    if (equals == std::string::npos) return "";
    const size_t open = text.find('(', equals);
    if (open == std::string::npos) return "";
    int depth = 0;
    size_t close = open;
    // Stops at the parenthesis that closes the first one. If the text ends before that, `close`
    // equals text.size(), and such an entry is never returned.
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    // One entry may carry several names: "SALES, SALES2 = (...)" answers to either, with blanks
    // trimmed and letter case ignored.
    for (absl::string_view name : absl::StrSplit(text.substr(at, equals - at), ',')) {
      if (close < text.size() &&
          absl::EqualsIgnoreCase(absl::StripAsciiWhitespace(name), ToAbsl(alias))) {
        return text.substr(open, close - open + 1);
      }
    }
    if (close >= text.size()) return "";
    at = close + 1;
  }
}

// The order of the tests matters: wrappers (the JDBC prefix, then a tnsnames entry's name) are
// peeled off first, and what remains is tried as descriptor, EZConnect string and plain name.
// `label` remembers the outermost wrapper, so `from` names what the user typed.
OracleTarget ParseOracleTarget(const Config& cfg) {
  std::string text(TrimSpace(cfg.database));
  const std::string connect_by = Lower(TrimSpace(ParamValue(cfg.params, "kso_connect_by")));
  OracleTarget t;
  t.host = std::string(TrimSpace(cfg.host));
  t.port = cfg.port == 0 ? kDefaultPort : cfg.port;
  if (text.empty()) throw InvalidArgument("no service name, SID or connect descriptor was given");
  std::string label;
  if (text.size() > kJdbcPrefix.size() &&
      absl::EqualsIgnoreCase(text.substr(0, kJdbcPrefix.size()), ToAbsl(kJdbcPrefix))) {
    const std::string rest(TrimSpace(std::string_view(text).substr(kJdbcPrefix.size())));
    std::string host;
    std::string port;
    std::string sid;
    if (RE2::FullMatch(rest, JdbcSid(), &host, &port, &sid)) {
      return {.kind = "sid",
              .host = host,
              .port = PortOf(port),
              .sid = sid,
              .from = "a JDBC URL (host:port:SID)"};
    }
    // Other JDBC URLs go on without their prefix: jdbc:oracle:thin:@//db:1521/sales is read below
    // as an EZConnect string but reported as a JDBC URL.
    text = rest;
    label = "a JDBC URL";
  }
  if (std::string alias; RE2::PartialMatch(text, TnsEntry(), &alias)) {
    text = std::string(TrimSpace(std::string_view(text).substr(text.find('('))));
    if (label.empty()) label = StrCat("the tnsnames.ora entry ", alias);
  }
  if (text.starts_with("(")) {
    return OracleDescriptorTarget(text, label.empty() ? "a connect descriptor" : label);
  }
  // RE2 leaves groups that took no part empty, so "db/sales" gets the default port and no TLS. The
  // form's own host and port are not used for this form.
  std::string scheme;
  std::string host;
  std::string port;
  std::string service;
  if (RE2::FullMatch(text, EzConnect(), &scheme, &host, &port, &service)) {
    return {.kind = "service",
            .host = Unbracketed(host),
            .port = port.empty() ? kDefaultPort : PortOf(port),
            .service = service,
            .tls = absl::EqualsIgnoreCase(scheme, "tcps"),
            .from = label.empty() ? "an EZConnect string" : label};
  }
  if (RE2::FullMatch(text, PlainName())) {
    // A wallet alias is tried before the name is taken as a service, so an alias of the same
    // spelling wins and the form's host and port go unused. Choosing "sid" skips the lookup.
    if (connect_by != "sid") {
      const std::string tnsnames = WalletTnsNames(cfg.params);
      if (std::string entry = TnsLookup(tnsnames, text); !tnsnames.empty() && !entry.empty()) {
        return OracleDescriptorTarget(
            entry, StrCat("the tnsnames.ora alias ", text, " from the uploaded wallet"));
      }
    }
    // Comes after the wallet lookup so that an alias is still accepted when a descriptor was asked
    // for.
    if (connect_by == "descriptor") {
      throw InvalidArgument(StrCat(
          Quote(text),
          " is not a connect descriptor: one starts with (DESCRIPTION=, or give an EZConnect "
          "string host:port/service, or a tnsnames.ora alias from an uploaded wallet"));
    }
    // Checked only here because the forms handled above bring their own host.
    if (t.host.empty()) throw InvalidArgument(std::string(kOracleHostRequired));
    if (connect_by == "sid") {
      t.kind = "sid";
      t.sid = text;
      t.from = "a SID";
    } else {
      t.kind = "service";
      t.service = text;
      t.from = "service name";
    }
    return t;
  }
  throw InvalidArgument(StrCat(Quote(text),
                               " is not a service name, SID, EZConnect string (host:port/service) "
                               "or connect descriptor ((DESCRIPTION=...))"));
}

// The wallet and CA readers are called for their exceptions alone and their results dropped. A
// wallet that does not decode, which ParseOracleTarget tolerates, is refused here.
std::string CheckOracleConnect(const Config& cfg) {
  const OracleTarget t = ParseOracleTarget(cfg);
  const OracleWalletParts wallet = OracleWallet(cfg.params);
  if (!wallet.wallet.empty()) {
    OracleWalletClientCerts(wallet.wallet, ParamValue(cfg.params, "WALLET PASSWORD"));
  }
  if (const std::string ca(TrimSpace(ParamValue(cfg.params, "kso_tls_ca"))); !ca.empty()) {
    OracleTrustedRoots(ca);
  }
  // A descriptor may name both; the service name is then the one shown.
  const std::string what = !t.sid.empty() && t.service.empty() ? StrCat("SID ", t.sid)
                                                               : StrCat("service name ", t.service);
  std::string line = StrCat(what, " on ", AddressText(t.host, t.port), ", from ", t.from);
  if (t.tls) line += ", over TLS (TCPS)";
  return line;
}

// Parses the target anew on each call and throws the same InvalidArgument as ParseOracleTarget,
// but does not open the wallet or read the CA certificate.
OracleEndpoint OracleAddress(const Config& cfg) {
  const OracleTarget t = ParseOracleTarget(cfg);
  return {t.host, t.port, t.tls};
}

std::unique_ptr<Connector> OpenOracle(const Config&) {
  throw FailedPrecondition(std::string(kNoOracleDriver));
}

}  // namespace ks::live::connectors
