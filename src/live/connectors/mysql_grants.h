// File: live/connectors/mysql_grants.h
//
// Reading MySQL and MariaDB grants as SHOW GRANTS prints them, and judging each granted
// privilege: whether it lets the login change anything (block), deserves a look (warn) or only
// reads (info). The grammar is the servers' shared one:
//
//   GRANT <privilege>[ (<columns>)], ... ON [TABLE|FUNCTION|PROCEDURE] <object> TO <account>
//         [WITH GRANT OPTION]
//   GRANT <role>, ... TO <account>
//
// Lines of any other form (revocations, lower-case text, lines without " TO ") are skipped.
// Stateless and thread-safe.
//
// Example:
//   ParsedGrants parsed = ParseMyGrants({"GRANT SELECT, INSERT ON `shop`.* TO `u`@`%`"});
//   PrivilegeReport report;
//   JudgeMyGrants(report, parsed.grants);  // info SELECT, block INSERT: "write_capable"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/connectors/types.h"

namespace ks::live::connectors {

// One granted privilege.
struct MyGrant {
  std::string privilege;  // upper case, as granted: "SELECT", "BINLOG ADMIN"
  std::string object;     // backticks removed: "*.*", "shop.orders", "shop.orders (id, total)"

  bool operator==(const MyGrant&) const = default;
};

struct ParsedGrants {
  std::vector<MyGrant> grants;
  std::vector<std::string> roles;  // granted roles as printed, quoting kept
};

ParsedGrants ParseMyGrants(const std::vector<std::string>& lines);

// The judgement of one privilege; nullopt when the grant does not count (USAGE).
struct MyPrivilege {
  std::string severity;  // "block", "warn" or "info"
  std::string detail;
};
std::optional<MyPrivilege> ClassifyMyPrivilege(std::string_view privilege, std::string_view object);

// Adds one finding per (severity, privilege, detail), in first-seen order, with the objects of
// its grants summarised; a block finding makes the report "write_capable".
void JudgeMyGrants(PrivilegeReport& report, const std::vector<MyGrant>& grants);

// The finding for a role the login holds.
Finding MyRoleFinding(std::string_view role_as_printed);

// The first place of `separator` outside quotes (', ", `) and parentheses; npos when none.
size_t TopLevelIndex(std::string_view text, std::string_view separator);
// `text` split at each top-level comma; parts are not trimmed; "" gives one empty part.
std::vector<std::string> SplitTopLevel(std::string_view text);
// Backtick quoting removed (a doubled backtick inside stands for one); other quotes kept.
std::string UnquoteMyName(std::string_view text);

}  // namespace ks::live::connectors
