/*
 * Writes audit rows and reads them back through a filter built at run time. AuditPage grows a
 * WHERE text and a list of arguments side by side, then uses both for the count and for the page,
 * so each added placeholder needs its argument in the same position. Audit commits its row first
 * and calls the sink afterwards.
 */
#include "store/audit.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include "base/json.h"
#include "base/time.h"
#include "store/activity.h"

namespace ks::store {

nlohmann::ordered_json ToJson(const AuditEntry& entry) {
  return {{"id", entry.id},         {"at", FormatRFC3339Nano(entry.at)},
          {"actor", entry.actor},   {"action", entry.action},
          {"target", entry.target}, {"detail", entry.detail},
          {"ip", entry.ip}};
}

void Audit(Store& store, std::string_view actor, std::string_view action, std::string_view target,
           const nlohmann::ordered_json& detail, std::string_view ip) {
  AuditEntry entry;
  entry.at = store.clock().Now();
  entry.actor = actor;
  entry.action = action;
  entry.target = target;
  // Pass an object: another JSON value is stored as given, but AuditPage returns it as an empty
  // object.
  if (!detail.is_null()) entry.detail = detail;
  entry.ip = ip;
  // Needs the ks:: prefix, since the ToJson overloads of this namespace hide that one.
  const std::string detail_text = ks::ToJson(entry.detail);
  entry.id = store.Write([&](Conn& conn) {
    conn.Run("INSERT INTO audit (at, actor, action, target, detail, ip) VALUES (?, ?, ?, ?, ?, ?)",
             FormatStoredTime(entry.at), entry.actor, entry.action, entry.target, detail_text,
             entry.ip);
    return conn.LastInsertId();
  });
  // Runs on the caller's thread with the new id set. An exception from the sink reaches the caller
  // although the row is already stored.
  if (store.audit_sink()) store.audit_sink()(entry);
}

AuditPageResult AuditPage(Store& store, const AuditFilter& filter) {
  std::string where = " WHERE 1";
  std::vector<std::string> args;
  if (!filter.action.empty()) {
    // The prefix is deliberately not escaped: "%" and "_" in it are wildcards.
    where += " AND action LIKE ?";
    args.push_back(filter.action + "%");
  }
  if (!filter.actor.empty()) {
    where += " AND actor = ?";
    args.push_back(filter.actor);
  }
  if (filter.since) {
    where += " AND at >= ?";
    args.push_back(FormatStoredTime(*filter.since));
  }
  if (filter.below_id > 0) {
    where += " AND id < ?";
    // Bound as text like the other arguments; SQLite converts it when comparing with an integer
    // column.
    args.push_back(std::to_string(filter.below_id));
  }
  const std::vector<std::string> words = absl::StrSplit(
      absl::AsciiStrToLower(filter.text), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty());
  for (const std::string& word : words) {
    where +=
        " AND (lower(actor) LIKE ? ESCAPE '\\' OR lower(action) LIKE ? ESCAPE '\\'"
        " OR lower(target) LIKE ? ESCAPE '\\' OR lower(detail) LIKE ? ESCAPE '\\')";
    // One argument per placeholder, so two words add eight.
    for (int i = 0; i < 4; ++i) args.push_back(LikeContains(word));
  }
  const int limit = filter.limit >= 1 && filter.limit <= 500 ? filter.limit : 100;
  // Returns the last index used, so that LIMIT and OFFSET follow: after three arguments they are 4
  // and 5.
  auto bind = [&](Stmt& stmt) {
    int index = 0;
    for (const std::string& arg : args) stmt.Bind(++index, arg);
    return index;
  };
  AuditPageResult page;
  // The count includes the below_id bound, so it shrinks from page to page. It is a separate read
  // and may differ from the page if a row arrives in between.
  if (filter.count_total)
    page.total = store.Read([&](Conn& conn) {
      Stmt count = conn.Prepare("SELECT COUNT(*) FROM audit" + where);
      bind(count);
      count.Step();
      return count.Int(0);
    });
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT id, at, actor, action, target, detail, ip FROM audit" + where +
                             " ORDER BY id DESC LIMIT ? OFFSET ?");
    const int next = bind(stmt);
    stmt.Bind(next + 1, limit);
    stmt.Bind(next + 2, filter.offset);
    while (stmt.Step()) {
      AuditEntry entry;
      entry.id = stmt.Int(0);
      entry.at = ParseStoredTime(stmt.Text(1)).value_or(absl::UnixEpoch());
      entry.actor = stmt.Text(2);
      entry.action = stmt.Text(3);
      entry.target = stmt.Text(4);
      // With exceptions on, one damaged row would fail the whole page.
      entry.detail =
          nlohmann::ordered_json::parse(stmt.Text(5), nullptr, /*allow_exceptions=*/false);
      if (!entry.detail.is_object()) entry.detail = nlohmann::ordered_json::object();
      entry.ip = stmt.Text(6);
      page.entries.push_back(std::move(entry));
    }
  });
  return page;
}

}  // namespace ks::store
