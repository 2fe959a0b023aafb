#include "logging/redact.h"

#include <re2/re2.h>

#include <array>
#include <vector>

#include "logging/text_util.h"

namespace ks::logging {
namespace {

using internal::Groups;
using internal::kRedacted;
using internal::OffsetIn;
using internal::View;

constexpr std::array<std::string_view, 19> kCredentialFragments = {
    "password",   "passwd",          "passphrase",    "passcode",      "secret",
    "apikey",     "credential",      "privatekey",    "vaultkey",      "keyhash",
    "accesskey",  "encryptionkey",   "authorization", "authorisation", "cookie",
    "accountkey", "sharedaccesskey", "masterkey",     "signingkey"};

constexpr std::array<std::string_view, 11> kHarmlessPassWords = {
    "bypass",    "compass", "overpass", "underpass", "surpass", "trespass",
    "firstpass", "onepass", "twopass",  "multipass", "maxtoken"};

// Words that name how the credential after them is given ("Authorization:
// Token abc"): the word itself is no secret and stays.
constexpr std::array<std::string_view, 10> kAuthSchemes = {
    "bearer", "basic", "token",  "digest",           "negotiate",
    "ntlm",   "hoba",  "mutual", "aws4-hmac-sha256", "apikey"};

// A value after a separator: quoted, braced as in ODBC connection strings
// (where "}}" stands for "}", and a stray "}" is taken in rather than let the
// rest of the secret through), or bare up to a blank or a delimiter.
constexpr std::string_view kSecretValue =
    R"re(("[^"]*"|'[^']*'|\{(?:[^}\r\n]|\}\})*\}(?:[^\s"',;&{}]*\})?|[^\s"',;&}]+))re";

std::string WithValue(std::string_view name_and_separator) {
  return std::string(name_and_separator) + std::string(kSecretValue);
}

struct Rules {
  // Private key blocks, to their end line or, cut short, to the end of the text.
  RE2 key_block{
      R"((-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----)(?s:.*?)(-----END (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----|\z))"};
  RE2 named{WithValue(
      R"re((?i)\b((?:[a-z0-9]+[_-]?)*(?:password|passwd|passphrase|pwd|secret|token|api[_-]?key|apikey|[a-z0-9]+_pass)"?\s*[=:]\s*"?))re")};
  // An authorization header: the scheme word stays, everything it carries
  // goes (Digest and AWS4 parameter lists included, quoted parts and all).
  RE2 auth_header{
      R"re((?i)\b((?:proxy-)?authori[sz]ation"?\s*[=:]\s*"?[A-Za-z][A-Za-z0-9_-]*\s+)(?:[^\r\n"\\]|\\.|"[^"\r\n]*")+)re"};
  RE2 auth_scheme{R"((?i)\b(bearer|basic|negotiate|ntlm)\s+[A-Za-z0-9._~+/=-]{8,})"};
  RE2 digest_response{R"re((?i)(\bdigest\s[^\r\n]*?\bresponse\s*=\s*)("[^"]*"|[^\s,"]+))re"};
  // Tokens whose shape gives them away wherever they stand: cloud and
  // payment keys, chat and code-hosting tokens, encrypted tokens, JWTs.
  RE2 known_token{
      R"(\b(?:sk-[A-Za-z0-9_\-]{12,}|AIza[A-Za-z0-9_\-]{30,}|(?:AKIA|ASIA)[A-Z0-9]{16}\b|gAAAAA[A-Za-z0-9_\-]{40,}={0,2})"
      R"(|(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{10,}|xox[abposre]-[A-Za-z0-9-]{10,}|xapp-[A-Za-z0-9-]{10,})"
      R"(|gh[pousr]_[A-Za-z0-9]{30,}|github_pat_[A-Za-z0-9_]{30,}|glpat-[A-Za-z0-9_\-]{20,}|npm_[A-Za-z0-9]{30,})"
      R"(|hf_[A-Za-z0-9]{30,}|SG\.[A-Za-z0-9_\-]{16,}\.[A-Za-z0-9_\-]{16,})"
      R"(|eyJ[A-Za-z0-9_\-]{8,}\.eyJ[A-Za-z0-9_\-]{8,}(?:\.[A-Za-z0-9_\-]*)?))"};
  // The user-info of an address; the user may be empty ("redis://:pw@host").
  RE2 url_password{R"((://[^/\s:@]*:)[^\s]*@)"};
  RE2 dsn_password{R"(([A-Za-z0-9_.\-$]+:)\S+?(@(?:(?:tcp|tcp4|tcp6|udp|unix)\(|/)))"};
  RE2 oracle_quoted{R"re((^|[\s"'=(,;:])([A-Za-z][A-Za-z0-9_$#]*/)\\?"[^"]*\\?"@)re"};
  RE2 oracle_plain{R"re((^|[\s"'=(,;:])([A-Za-z][A-Za-z0-9_$#]*/)[^\s/@"']+@)re"};
  RE2 oracle_tools{
      R"re((?i)(\b(?:sqlplus|rman|expdp|impdp|dgmgrl|sqlldr|exp|imp)(?:\s+-\S+)*\s+[A-Za-z][A-Za-z0-9_$#]*/)("[^"]*"|[^\s@"/]+))re"};
  RE2 mysql_tools{
      R"((?i)(\b(?:mysql|mysqldump|mysqladmin|mysqlimport|mysqlcheck|mysqlsh|mariadb|mariadb-dump)\b[^\n]*?\s-p)([^\s]+))"};
  // Command lines whose short flags carry a password ("sshpass -p pw",
  // "redis-cli -a pw") or a user and password ("curl -u user:pw").
  RE2 tool_flags{
      R"re((?i)(\b(?:sshpass\b[^\n]*?\s-p|redis-cli\b[^\n]*?\s-a|(?:curl|wget)\b[^\n]*?\s(?:-u|-U|--user|--proxy-user)(?:\s+|=)['"]?[^\s:'"]*:)\s*)('[^']*'|"[^"]*"|[^\s'"]+))re"};
  // Paths whose last segments are the secret: share links and webhooks.
  RE2 secret_path{
      R"((/api/shares/|/s/|(?i:hooks\.slack\.com/(?:services|workflows|triggers)/|discord(?:app)?\.com/api/webhooks/))[A-Za-z0-9_-][A-Za-z0-9/_-]{15,})"};
  RE2 name_value{WithValue(R"re((^|[^A-Za-z0-9_\-])([A-Za-z][A-Za-z0-9_\-]*)("?\s*[=:]\s*"?))re")};
  RE2 flag_value{R"re((^|\s)(--?[A-Za-z][A-Za-z0-9_\-]*)(\s+|=)("[^"]*"|'[^']*'|[^\s"']+))re"};
  // Every rule of RedactText in its order, for one first pass over a text.
  internal::PatternSet rule_set{
      {key_block.pattern(), named.pattern(), auth_header.pattern(), auth_scheme.pattern(),
       digest_response.pattern(), known_token.pattern(), url_password.pattern(),
       dsn_password.pattern(), oracle_quoted.pattern(), oracle_plain.pattern(),
       oracle_tools.pattern(), mysql_tools.pattern(), tool_flags.pattern(), secret_path.pattern(),
       name_value.pattern(), flag_value.pattern()}};
  RE2 sensitive_key{
      R"((?:api|private|vault|access|encryption)[_-]?key|key[_-]?hash|^pwd$|(?:^|[_-])pass$)"};
};

const Rules& R() {
  static const Rules* rules = new Rules;
  return *rules;
}

bool Has(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (internal::AsciiLower(a[k]) != internal::AsciiLower(b[k])) return false;
  }
  return true;
}

// A value that is only an authorization scheme word, on its own or before a
// credential already redacted ("Token [REDACTED]").
bool IsAuthScheme(std::string_view value) {
  const size_t blank = value.find(' ');
  const std::string_view word = value.substr(0, blank);
  if (blank != std::string_view::npos && value.substr(blank + 1) != kRedacted) return false;
  for (std::string_view scheme : kAuthSchemes) {
    if (EqualFold(word, scheme)) return true;
  }
  return false;
}

// A value after a separator that ends in a double quote runs to the closing
// quote, blanks included. Returns the offset of that closing quote, or npos.
size_t ClosingQuote(std::string_view in, const re2::StringPiece& sep) {
  if (sep.empty() || sep[sep.size() - 1] != '"') return std::string_view::npos;
  return in.find('"', OffsetIn(in, sep) + sep.size());
}

void AppendRedactedValue(std::string_view value, std::string& out) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    out.push_back('"');
    out.append(kRedacted);
    out.push_back('"');
  } else {
    out.append(kRedacted);
  }
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The offset of the first name inside in[from, to) that CredName accepts and
// that a separator follows (an optional double quote, blanks, then "=" or
// ":"), or npos. A value kept whole by redactNamed may hold such a name
// ("failed: cookie=..."), which the scan would otherwise step over. Stops at
// the first one, so each stretch of text is looked at a bounded number of
// times.
size_t NamedSecretInside(std::string_view in, size_t from, size_t to) {
  for (size_t p = from; p < to; ++p) {
    const char c = in[p];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || (p > 0 && IsNameChar(in[p - 1])))
      continue;
    size_t q = p;
    while (q < in.size() && IsNameChar(in[q])) ++q;
    size_t sep = q;
    if (sep < in.size() && in[sep] == '"') ++sep;
    while (sep < in.size() && IsBlank(in[sep])) ++sep;
    if (sep < in.size() && (in[sep] == '=' || in[sep] == ':') && CredName(in.substr(p, q - p)))
      return p;
    p = q;
  }
  return std::string_view::npos;
}

// Rule 1: a secret's name, a separator and its value.
bool RedactNamedSecrets(std::string* text) {
  return internal::ReplaceEach(R().named, text,
                               [](std::string_view in, const Groups& g, std::string& out) {
                                 out.append(View(g[1]));
                                 const size_t quote = ClosingQuote(in, g[1]);
                                 if (quote != std::string_view::npos) {
                                   out.append(kRedacted);
                                   out.push_back('"');
                                   return quote + 1;
                                 }
                                 AppendRedactedValue(View(g[2]), out);
                                 return OffsetIn(in, g[0]) + g[0].size();
                               });
}

// The first pass of redactNamed: any name that CredName accepts.
bool RedactCredentialNames(std::string* text) {
  return internal::ReplaceEach(
      R().name_value, text, [](std::string_view in, const Groups& g, std::string& out) {
        const size_t match_end = OffsetIn(in, g[0]) + g[0].size();
        const size_t quote = ClosingQuote(in, g[3]);
        std::string_view value = View(g[4]);
        if (quote != std::string_view::npos) {
          const size_t begin = OffsetIn(in, g[3]) + g[3].size();
          value = in.substr(begin, quote - begin);
        } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
          value = value.substr(1, value.size() - 2);
        }
        const bool keep = !CredName(View(g[2])) || value == kRedacted ||
                          value.substr(0, 2) == "//" || IsAuthScheme(value);
        if (keep) {
          // A name that names nothing may still carry a secret's name in its
          // value: scan again from just before that name.
          const size_t value_start = OffsetIn(in, g[4]);
          const size_t inner = CredName(View(g[2])) ? std::string_view::npos
                                                    : NamedSecretInside(in, value_start, match_end);
          if (inner != std::string_view::npos) {
            const size_t start = OffsetIn(in, g[0]);
            out.append(in.substr(start, inner - 1 - start));
            return inner - 1;
          }
          out.append(View(g[0]));
          return match_end;
        }
        out.append(View(g[1]));
        out.append(View(g[2]));
        out.append(View(g[3]));
        if (quote != std::string_view::npos) {
          out.append(kRedacted);
          out.push_back('"');
          return quote + 1;
        }
        AppendRedactedValue(View(g[4]), out);
        return match_end;
      });
}

// The second pass of redactNamed: command-line flags naming a credential.
bool RedactCredentialFlags(std::string* text) {
  return internal::ReplaceEach(
      R().flag_value, text, [](std::string_view in, const Groups& g, std::string& out) {
        const std::string_view value = View(g[4]);
        const size_t start = OffsetIn(in, g[0]);
        const size_t end = start + g[0].size();
        if (!CredName(View(g[2])) || value == kRedacted || value.front() == '-') {
          if (value.front() == '-' && IsBlank(in[OffsetIn(in, g[4]) - 1])) {
            // The value is the next flag: scan again from the blank before it.
            const size_t blank = OffsetIn(in, g[4]) - 1;
            out.append(in.substr(start, blank - start));
            return blank;
          }
          out.append(View(g[0]));
          return end;
        }
        out.append(View(g[1]));
        out.append(View(g[2]));
        out.append(View(g[3]));
        out.append(kRedacted);
        return end;
      });
}

template <class Json>
bool RedactValue(Json& value) {
  if (value.is_object()) {
    bool changed = false;
    for (auto it = value.begin(); it != value.end(); ++it) {
      Json& member = it.value();
      if (IsSensitiveKey(it.key()) && !member.is_null() && !member.is_boolean() &&
          !member.is_number()) {
        if (member.is_string() && member.template get_ref<const std::string&>() == kRedacted)
          continue;
        member = std::string(kRedacted);
        changed = true;
        continue;
      }
      changed = RedactValue(member) || changed;
    }
    return changed;
  }
  if (value.is_array()) {
    bool changed = false;
    for (Json& element : value) changed = RedactValue(element) || changed;
    return changed;
  }
  if (value.is_string()) {
    const std::string& text = value.template get_ref<const std::string&>();
    std::string redacted = RedactText(text);
    if (redacted == text) return false;
    value = std::move(redacted);
    return true;
  }
  return false;
}

}  // namespace

std::string RedactText(std::string_view text) {
  std::string t(text);
  if (t.empty()) return t;
  const Rules& r = R();
  // One pass tells which rules can find anything; after a rule changed the
  // text the pass runs again, so each rule sees what it would see when all
  // run one after the other.
  std::vector<bool> hits;
  r.rule_set.Which(t, &hits);
  auto replace = [&t](const RE2& re, std::string_view rewrite) {
    return RE2::GlobalReplace(&t, re, re2::StringPiece(rewrite.data(), rewrite.size())) > 0;
  };
  for (size_t rule = 0; rule < hits.size(); ++rule) {
    if (!hits[rule]) continue;
    bool changed = false;
    switch (rule) {
      case 0:
        changed = replace(r.key_block, "\\1[REDACTED]\\2");
        break;
      case 1:
        changed = RedactNamedSecrets(&t);
        break;
      case 2:
        changed = replace(r.auth_header, "\\1[REDACTED]");
        break;
      case 3:
        changed = replace(r.auth_scheme, "\\1 [REDACTED]");
        break;
      case 4:
        changed = replace(r.digest_response, "\\1[REDACTED]");
        break;
      case 5:
        changed = replace(r.known_token, "[REDACTED]");
        break;
      case 6:
        changed = replace(r.url_password, "\\1[REDACTED]@");
        break;
      case 7:
        changed = replace(r.dsn_password, "\\1[REDACTED]\\2");
        break;
      case 8:
        changed = replace(r.oracle_quoted, "\\1\\2[REDACTED]@");
        break;
      case 9:
        changed = replace(r.oracle_plain, "\\1\\2[REDACTED]@");
        break;
      case 10:
        changed = replace(r.oracle_tools, "\\1[REDACTED]");
        break;
      case 11:
        changed = replace(r.mysql_tools, "\\1[REDACTED]");
        break;
      case 12:
        changed = replace(r.tool_flags, "\\1[REDACTED]");
        break;
      case 13:
        changed = replace(r.secret_path, "\\1[REDACTED]");
        break;
      case 14:
        changed = RedactCredentialNames(&t);
        break;
      case 15:
        changed = RedactCredentialFlags(&t);
        break;
      default:
        break;
    }
    if (changed) r.rule_set.Which(t, &hits);
  }
  return t;
}

bool CredName(std::string_view name) {
  while (!name.empty() && name.front() == '-') name.remove_prefix(1);
  std::string n;
  for (char c : internal::Lower(name)) {
    if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '-' || c == '.' || c == '_')
      continue;
    n.push_back(c);
  }
  if (n.empty()) return false;
  for (std::string_view fragment : kCredentialFragments) {
    if (Has(n, fragment)) return true;
  }
  const std::string_view v(n);
  // "sig" and "...Signature" carry request signatures (shared access
  // signatures, signed URLs), which work as credentials until they expire.
  if (v == "sig" || v.ends_with("signature")) return true;
  const bool credential_end =
      v.ends_with("pass") || v.ends_with("pwd") || v.ends_with("pw") || v.ends_with("token");
  if (!credential_end) return false;
  for (std::string_view harmless : kHarmlessPassWords) {
    if (v == harmless) return false;
  }
  return true;
}

bool IsSensitiveKey(std::string_view name) {
  if (CredName(name)) return true;
  const std::string n = internal::Lower(name);
  for (std::string_view word : {"password", "passwd", "passphrase", "secret", "token", "apikey",
                                "cookie", "credential", "authorization", "authorisation"}) {
    if (Has(n, word)) return true;
  }
  return RE2::PartialMatch(n, R().sensitive_key);
}

bool RedactJsonValue(nlohmann::json& value) { return RedactValue(value); }
bool RedactJsonValue(nlohmann::ordered_json& value) { return RedactValue(value); }

nlohmann::json& RedactJson(nlohmann::json& value) {
  RedactValue(value);
  return value;
}

nlohmann::ordered_json& RedactJson(nlohmann::ordered_json& value) {
  RedactValue(value);
  return value;
}

bool MightHoldSecret(std::string_view text) {
  if (RedactText(text) != text) return true;
  const std::string lower = internal::Lower(text);
  for (std::string_view word :
       {"pass", "secret", "token", "key", "authori", "cookie", "credential"}) {
    if (Has(lower, word)) return true;
  }
  return false;
}

}  // namespace ks::logging
