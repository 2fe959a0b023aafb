// The masking of hosts and logins in texts that come from logs: a database's or a network
// layer's message names the server and the account it tried, which the report must not carry.
#include <re2/re2.h>

#include <memory>
#include <vector>

#include "logging/redact.h"
#include "manager/report.h"

namespace ks::manager {
namespace {

struct Rule {
  Rule(const char* p, const char* r) : pattern(p), replacement(r) {}
  const RE2 pattern;
  const char* replacement;
};

const std::vector<std::unique_ptr<Rule>>& Rules() {
  static const auto* rules = [] {
    auto* list = new std::vector<std::unique_ptr<Rule>>();
    auto add = [&](const char* pattern, const char* replacement) {
      list->push_back(std::make_unique<Rule>(pattern, replacement));
    };
    // The user part of a URL, with its password: scheme://[REDACTED]@host.
    add(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^/\s@]+@)", "\\1[REDACTED]@");
    // Pairs naming a host, a database or an account: host=db1, User Id=sa, server: x.
    add(R"((?i)\b(host|hostaddr|hostname|server|data source|address|addr|dbname|database|)"
        R"(user|user id|uid|username|login)(\s*[=:]\s*))"
        R"(("[^"]*"|'[^']*'|[^\s;,&)]+))",
        "\\1\\2[REDACTED]");
    // Quoted values: "db.internal", 'sales'.
    add(R"("[^"\n]+")", "\"[REDACTED]\"");
    add(R"('[^'\n]+')", "'[REDACTED]'");
    // Addresses, with their port: 10.0.0.5:5432, [2001:db8::1]:5432, db.internal.example:5432.
    add(R"(\[[0-9A-Fa-f:.]+\](:\d{1,5})?)", "[REDACTED]");
    add(R"(\b\d{1,3}(\.\d{1,3}){3}(:\d{1,5})?\b)", "[REDACTED]");
    add(R"(\b[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+:\d{1,5}\b)", "[REDACTED]");
    return list;
  }();
  return *rules;
}

}  // namespace

std::string ScrubHostsAndLogins(std::string_view text) {
  std::string out = logging::RedactText(text);
  for (const auto& rule : Rules()) RE2::GlobalReplace(&out, rule->pattern, rule->replacement);
  return out;
}

}  // namespace ks::manager
