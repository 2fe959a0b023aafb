/*
 * Appends entries to audit_logs and reads them back in filtered pages. A write takes the store's
 * lock, picks the next id and inserts the row; the syslog event follows after the lock's scope
 * ends, carrying the same id and time. A read builds one filter and uses it for both the total and
 * the page, so the two agree on what matches.
 */
#include "files/store/audit.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include "files/store/times.h"
#include "syslogfwd/forwarder.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

json NullIfEmpty(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

}  // namespace

void Audit(Store& store, const Context& ctx, int64_t user_id, const std::string& actor,
           const std::string& action, const std::string& resource, const std::string& details) {
  ctx.Check();
  std::string at = NowIso();
  int64_t id;
  {
    auto write = store.Lock();
    Conn conn = store.Connect();
    // The lock must span this read and the insert, or two writers could pick the same id. An empty
    // table gives 0 + 1 = 1.
    id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM audit_logs");
    conn.Exec(
        "INSERT INTO audit_logs (id, user_id, actor_label, action, resource, details, timestamp) "
        "VALUES (?, ?, ?, ?, "
        "?, ?, ?)",
        {id, user_id == 0 ? json(nullptr) : json(user_id), actor, action, NullIfEmpty(resource),
         NullIfEmpty(details), at});
  }
  syslogfwd::Event(syslogfwd::Severity::kNotice, "audit",
                   {{"trail", "files"},
                    {"id", id},
                    {"at", at},
                    {"actor", actor},
                    {"action", action},
                    {"target", resource},
                    {"detail", details}});
}

AuditPage AuditLogs(Store& store, const Context& ctx, int64_t limit, int64_t offset,
                    const std::string& action, const std::string& actor) {
  std::vector<std::string> clauses;
  Args args;
  if (!action.empty()) {
    clauses.push_back("action ILIKE ?");
    args.push_back(absl::StrCat("%", action, "%"));
  }
  if (!actor.empty()) {
    clauses.push_back("actor_label ILIKE ?");
    args.push_back(absl::StrCat("%", actor, "%"));
  }
  std::string filter =
      clauses.empty() ? "" : absl::StrCat("WHERE ", absl::StrJoin(clauses, " AND "));
  AuditPage page;
  page.total = store.Int(ctx, absl::StrCat("SELECT COUNT(*) FROM audit_logs ", filter), args);
  // Added only after the count has run, because the count has no LIMIT and OFFSET marks to bind
  // them to.
  args.push_back(limit);
  args.push_back(offset);
  page.rows = store.QueryJ(
      ctx, absl::StrCat("SELECT * FROM audit_logs ", filter, " ORDER BY id DESC LIMIT ? OFFSET ?"),
      args);
  return page;
}

}  // namespace ks::files::store
