/*
 * Turns the text of GRANT statements into rated findings about what a login may do. ParseMyGrants
 * separates role grants from privileges on objects, ClassifyMyPrivilege rates one privilege on one
 * object as info, warn or block, and JudgeMyGrants merges equal ratings into report entries. All
 * the splitting rests on TopLevelIndex, which ignores separators inside quotes and parentheses, so
 * names and column lists cannot break a line in the wrong place. Names stay quoted until the
 * splitting is done, and privileges are upper-cased before they are rated.
 */
#include "live/connectors/mysql_grants.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <tuple>

#include "base/strings.h"
#include "base/text.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// The spaces on both sides belong to the separators: they keep a match from starting inside a
// longer word, such as the TO in "HISTORY".
constexpr std::string_view kTo = " TO ";
constexpr std::string_view kOn = " ON ";

// Keys must be upper case, because lookups are exact and ParseObjectGrant upper-cases what it
// stores. The SELECT entry covers ordinary objects only; ClassifyMyPrivilege handles server-wide
// and mysql schema reads before it looks here. The map is allocated once and never freed, so it
// stays usable while other static objects are destroyed.
const absl::flat_hash_map<std::string_view, MyPrivilege>& PrivilegeTable() {
  static const auto* const kTable = new absl::flat_hash_map<std::string_view, MyPrivilege>{
      {"SELECT", {"info", "the login can read"}},
      {"SHOW VIEW", {"info", "the login can read view definitions"}},
      {"REFERENCES",
       {"info",
        "the login can name these tables in a foreign key (it still needs CREATE or ALTER to add "
        "one)"}},
      {"SHOW_ROUTINE", {"info", "the login can read the definition of every stored routine"}},
      {"SHOW DATABASES", {"info", "the login can list every database on the server"}},
      {"REPLICATION CLIENT", {"info", "the login can read replication and binary log status"}},
      {"SENSITIVE_VARIABLES_OBSERVER", {"warn", "the login can read sensitive system variables"}},
      {"SYSTEM_USER",
       {"warn",
        "the login is a system account: ordinary administrators cannot kill its sessions or "
        "change it"}},
      {"PROCESS",
       {"warn",
        "the login sees the text of every running statement — including other applications' data "
        "written into them"}},
      {"REPLICATION SLAVE",
       {"warn", "the login can stream the binary log, i.e. every change made to every table"}},
      {"REPLICATION_APPLIER",
       {"warn", "the login can apply replicated events on a replication channel"}},
      {"CREATE TEMPORARY TABLES",
       {"warn",
        "the login can create temporary tables (private to its session; no shared data "
        "changes)"}},
      {"FLUSH_OPTIMIZER_COSTS", {"warn", "the login can reload the optimiser cost model"}},
      {"FLUSH_STATUS",
       {"warn", "the login can reset server status counters a DBA may be watching"}},
      {"FLUSH_USER_RESOURCES", {"warn", "the login can reset per-account resource counters"}},
      {"FLUSH_PRIVILEGES", {"warn", "the login can reload the grant tables"}},
      {"INSERT", {"block", "the login can add rows"}},
      {"UPDATE", {"block", "the login can change rows"}},
      {"DELETE", {"block", "the login can delete rows"}},
      {"CREATE", {"block", "the login can create databases and tables"}},
      {"DROP", {"block", "the login can drop tables and databases, and TRUNCATE them"}},
      {"ALTER", {"block", "the login can alter tables (and rename them)"}},
      {"INDEX",
       {"block",
        "the login can create and drop indexes; building one on a large table loads the "
        "server"}},
      {"CREATE VIEW", {"block", "the login can create views"}},
      {"TRIGGER", {"block", "the login can create triggers, which run on other people's writes"}},
      {"CREATE ROUTINE", {"block", "the login can create stored procedures and functions"}},
      {"ALTER ROUTINE", {"block", "the login can change or drop stored procedures and functions"}},
      {"EXECUTE",
       {"block",
        "the login can run stored procedures and functions, which may write with their definer's "
        "privileges"}},
      {"EVENT", {"block", "the login can schedule events that run statements later"}},
      {"FILE",
       {"block",
        "the login can read and write files on the database server (SELECT ... INTO OUTFILE, "
        "LOAD_FILE)"}},
      {"SUPER",
       {"block",
        "the login is a super user: it can kill sessions, change global settings and write on a "
        "read_only server"}},
      {"GRANT OPTION", {"block", "the login can pass its privileges on to other accounts"}},
      {"LOCK TABLES",
       {"block", "the login can lock tables, which makes every writer on them wait"}},
      {"ALL PRIVILEGES", {"block", "the login holds every privilege"}},
      {"ALL", {"block", "the login holds every privilege"}},
      {"CREATE USER", {"block", "the login can create, change and drop accounts"}},
      {"CREATE ROLE", {"block", "the login can create roles"}},
      {"DROP ROLE", {"block", "the login can drop roles"}},
      {"CREATE TABLESPACE", {"block", "the login can create and drop tablespaces"}},
      {"RELOAD",
       {"block",
        "the login can FLUSH TABLES WITH READ LOCK, which stops every write on the server"}},
      {"FLUSH_TABLES",
       {"block", "the login can FLUSH TABLES, which waits for and blocks running statements"}},
      {"SHUTDOWN", {"block", "the login can shut the server down"}},
      {"PROXY", {"block", "the login can act as another account"}},
      {"OPTIMIZE_LOCAL_TABLE", {"block", "the login can rebuild tables with OPTIMIZE LOCAL TABLE"}},
      {"SET_USER_ID", {"block", "the login can create objects that run as another account"}},
      {"SET_ANY_DEFINER", {"block", "the login can create objects that run as another account"}},
      {"ALLOW_NONEXISTENT_DEFINER",
       {"block", "the login can create objects with a definer that does not exist"}},
      {"BINLOG MONITOR",
       {"info", "the login can read binary log status (MariaDB's name for REPLICATION CLIENT)"}},
      {"SLAVE MONITOR", {"info", "the login can read replication status"}},
      {"REPLICA MONITOR", {"info", "the login can read replication status"}},
      {"SHOW CREATE ROUTINE",
       {"info", "the login can read the definition of every stored routine"}},
      {"DELETE HISTORY", {"block", "the login can delete the history of system-versioned tables"}},
      {"BINLOG REPLAY",
       {"block",
        "the login can replay binary log events (BINLOG statements), i.e. write any change"}},
      {"SET USER", {"block", "the login can create objects that run as another account"}},
  };
  return *kTable;
}

std::string Trimmed(std::string_view text) { return std::string(TrimAsciiSpace(text)); }

// Takes `prefix` off `text` when it starts with it.
void TakePrefix(std::string_view& text, std::string_view prefix) {
  if (absl::StartsWith(ToAbsl(text), ToAbsl(prefix))) text.remove_prefix(prefix.size());
}

// The grants of one "GRANT ... ON ... TO ..." line; `on` is the place of " ON " in `head`.
void ParseObjectGrant(std::string_view head, size_t on, std::string_view tail,
                      std::vector<MyGrant>& out) {
  std::string_view object_text = TrimAsciiSpace(head.substr(on + kOn.size()));
  // The keyword is removed while the name is still quoted. A table called `TABLE x` begins with a
  // backquote and is left whole; unquoting first would cut its name.
  for (std::string_view prefix : {"TABLE ", "FUNCTION ", "PROCEDURE "}) {
    TakePrefix(object_text, prefix);
  }
  const std::string object = UnquoteMyName(object_text);
  for (const std::string& part : SplitTopLevel(head.substr(0, on))) {
    std::string_view privilege = TrimAsciiSpace(part);
    std::string target = object;
    // A column-level privilege carries its own list, which moves to the object: "SELECT (`id`,
    // `name`)" on shop.t is stored as privilege "SELECT" with object "shop.t (id, name)". The list
    // is appended after the schema and table, so the test for the schema before the first dot
    // still works.
    if (const size_t open = privilege.find('('); open != std::string_view::npos) {
      std::string_view columns = TrimAsciiSpace(privilege.substr(open + 1));
      if (!columns.empty() && columns.back() == ')') columns.remove_suffix(1);
      std::vector<std::string> names;
      for (const std::string& column : SplitTopLevel(columns)) {
        names.push_back(UnquoteMyName(TrimAsciiSpace(column)));
      }
      target += " (" + absl::StrJoin(names, ", ") + ")";
      privilege = TrimAsciiSpace(privilege.substr(0, open));
    }
    out.push_back({absl::AsciiStrToUpper(ToAbsl(privilege)), std::move(target)});
  }
  // The option stands once at the end of the line but applies to the object as a whole, so it
  // becomes one extra grant without any column list, however many privileges the line names.
  if (absl::StrContains(ToAbsl(tail), "WITH GRANT OPTION")) {
    out.push_back({"GRANT OPTION", object});
  }
}

}  // namespace

// Returns the offset of the first separator outside quotes and parentheses, or npos. In "SELECT
// (a, b), INSERT" the comma at 9 lies at depth 1, so a search for "," returns 13. The separator
// must not begin with a quote or parenthesis, since those characters are consumed by the earlier
// branches.
size_t TopLevelIndex(std::string_view text, std::string_view separator) {
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      // Only the character that opened the quote closes it. A doubled quote inside a name closes
      // and at once reopens it, so the text after it still counts as quoted.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && text.substr(i, separator.size()) == separator) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The result has at least one part, and empty text gives one empty part. Parts keep their spaces,
// so "SELECT, INSERT" yields "SELECT" and " INSERT" and callers trim them. Restarting the search
// after each comma is sound because that comma was found at depth zero and outside quotes.
std::vector<std::string> SplitTopLevel(std::string_view text) {
  std::vector<std::string> parts;
  for (size_t comma; (comma = TopLevelIndex(text, ",")) != std::string_view::npos;) {
    parts.emplace_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  parts.emplace_back(text);
  return parts;
}

// Removes backquotes wherever they stand, so a qualified name is handled in one pass:
// `shop`.`orders` becomes shop.orders. Text without backquotes, such as *.*, comes back unchanged.
std::string UnquoteMyName(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      out += text[i];
    } else if (quoted && i + 1 < text.size() && text[i + 1] == '`') {
      // Inside quotes a doubled backquote stands for one literal backquote, so `a``b` gives a`b.
      // The extra step skips the second of the pair, which would otherwise end the quoting.
      out += '`';
      ++i;
    } else {
      quoted = !quoted;
    }
  }
  return out;
}

// Lines that do not start with "GRANT ", or have no top-level " TO ", are skipped without an
// error, so a caller cannot tell from the result that a line was ignored.
ParsedGrants ParseMyGrants(const std::vector<std::string>& lines) {
  ParsedGrants parsed;
  for (const std::string& raw : lines) {
    std::string_view line = TrimAsciiSpace(raw);
    if (!absl::StartsWith(ToAbsl(line), "GRANT ")) continue;
    line.remove_prefix(6);
    const size_t to = TopLevelIndex(line, kTo);
    if (to == std::string_view::npos) continue;
    // For "GRANT SELECT ON `shop`.* TO `app`@`%`" the head is "SELECT ON `shop`.*" and the tail
    // begins at " TO ". Looking for " ON " in the head alone keeps the account and any options
    // after it from being taken for an object.
    const std::string_view head = line.substr(0, to);
    const size_t on = TopLevelIndex(head, kOn);
    // A grant without an object is a grant of roles. Role names are kept as printed, quotes and
    // host included; MyRoleFinding removes the backquotes for display.
    if (on == std::string_view::npos) {
      for (const std::string& role : SplitTopLevel(head)) parsed.roles.push_back(Trimmed(role));
    } else {
      ParseObjectGrant(head, on, line.substr(to), parsed.grants);
    }
  }
  return parsed;
}

// The order of the tests decides the rating: SELECT on *.* or on the mysql schema must be caught
// before the table, which would rate it info. The privilege has to be in upper case, and the
// object unquoted.
std::optional<MyPrivilege> ClassifyMyPrivilege(std::string_view privilege,
                                               std::string_view object) {
  // USAGE means "no privileges", so there is nothing to report.
  if (privilege == "USAGE") return std::nullopt;
  if (privilege == "SELECT") {
    if (object == "*.*") {
      return MyPrivilege{"warn",
                         "the login can read every database on the server, not only the exposed "
                         "one — including the mysql schema's password hashes"};
    }
    // "mysql.user" and "mysql.*" both reduce to "mysql"; an object without a dot is compared
    // whole, because find returns npos.
    if (object.substr(0, object.find('.')) == "mysql") {
      return MyPrivilege{"warn",
                         "the login can read the mysql system schema, including password hashes"};
    }
  }
  if (auto it = PrivilegeTable().find(privilege); it != PrivilegeTable().end()) return it->second;
  // MySQL joins the words of its dynamic privileges with an underscore and MariaDB uses a space,
  // hence both endings.
  if (absl::EndsWith(ToAbsl(privilege), "_ADMIN") || absl::EndsWith(ToAbsl(privilege), " ADMIN")) {
    return MyPrivilege{"block", "an administrative privilege; a read-only login needs none"};
  }
  // An unknown name is reported as a warning rather than dropped, so privileges added by newer
  // servers still show up.
  return MyPrivilege{"warn", "a privilege this check does not know; review what it allows"};
}

// Grants are grouped by severity, privilege and detail together. SELECT on shop.a, shop.b and *.*
// therefore gives two findings: one info entry for the two tables and one warn entry for the whole
// server. Groups are reported in the order in which they first appear in `grants`.
void JudgeMyGrants(PrivilegeReport& report, const std::vector<MyGrant>& grants) {
  struct Key {
    std::string severity, privilege, detail;
    std::vector<std::string> objects;
  };
  std::vector<Key> keys;
  for (const MyGrant& grant : grants) {
    const std::optional<MyPrivilege> judged = ClassifyMyPrivilege(grant.privilege, grant.object);
    if (!judged) continue;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) {
      return std::tie(k.severity, k.privilege, k.detail) ==
             std::tie(judged->severity, grant.privilege, judged->detail);
    });
    if (it == keys.end()) {
      keys.push_back({judged->severity, grant.privilege, judged->detail, {}});
      // push_back may move the vector's storage and invalidate the iterator, so it is taken again
      // from the end.
      it = keys.end() - 1;
    }
    // The same privilege can reach the login more than once, for instance directly and through a
    // role; its object is listed a single time.
    if (std::find(it->objects.begin(), it->objects.end(), grant.object) == it->objects.end()) {
      it->objects.push_back(grant.object);
    }
  }
  for (const Key& key : keys) {
    report.Add({key.severity, key.privilege, Summarise(key.objects), key.detail});
  }
}

// The wording promises that the role's privileges are judged below, so the caller has to add this
// finding before it judges the grants that come with the role.
Finding MyRoleFinding(std::string_view role_as_printed) {
  return {"warn", "ROLE", UnquoteMyName(role_as_printed),
          "the login holds this role; the privileges it carries are judged below as the login's "
          "own"};
}

}  // namespace ks::live::connectors
