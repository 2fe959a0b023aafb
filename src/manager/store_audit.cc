// The Manager's audit trail: appending rows and reading them back, newest first.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include "base/ascii.h"
#include "base/strings.h"
#include "base/text.h"
#include "manager/store.h"
#include "manager/store_write.h"
#include "store/pool.h"
#include "store/store.h"

namespace ks::manager {
namespace {

// A call for 1200 rows reads pages of 500, 500 and 200.
constexpr int64_t kPageRows = 500;

// The query of one page: the rows below `before` (0: from the newest) that pass the filters.
struct AuditQuery {
  std::string sql;
  // Holds just the word patterns, four per word. EachAuditRow binds the prefix, the id bound and
  // the page size around them.
  std::vector<std::string> args;
};

// Each word adds one AND group, so a row must match every word, though in different columns if
// need be. Two words give 4 + 8 + 1 = 13 placeholders. The words reach the database as bound
// values and never as SQL text.
AuditQuery Filter(std::string_view words) {
  AuditQuery q;
  // Comparing with substr instead of LIKE keeps the prefix case-sensitive and lets it hold % or _
  // unescaped.
  q.sql =
      "SELECT id, at, actor, action, target, detail, ip FROM audit WHERE substr(action, 1, ?) = ? "
      "AND (? = 0 OR id < ?)";
  // The split words are views into this string, so it must outlive the loop.
  const std::string lower = AsciiLower(words);
  for (absl::string_view word :
       absl::StrSplit(ToAbsl(lower), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty())) {
    q.sql +=
        " AND (lower(actor) LIKE ? ESCAPE '\\' OR lower(action) LIKE ? ESCAPE '\\' OR "
        "lower(target) LIKE ? ESCAPE '\\' OR lower(ip) LIKE ? ESCAPE '\\')";
    q.args.insert(q.args.end(), 4, ContainsPattern(ToStd(word)));
  }
  q.sql += " ORDER BY id DESC LIMIT ?";
  return q;
}

AuditEntry ReadEntry(const store::Stmt& st) {
  AuditEntry e;
  e.id = st.Int(0);
  e.at = store::ParseStoredTime(st.Text(1)).value_or(absl::UnixEpoch());
  e.actor = st.Text(2);
  e.action = st.Text(3);
  e.target = st.Text(4);
  // Text that does not parse yields a discarded value instead of a throw. The check below turns
  // that, and valid JSON such as an array, into null.
  e.detail = nlohmann::json::parse(st.Text(5), nullptr, /*allow_exceptions=*/false);
  if (!e.detail.is_object()) e.detail = nullptr;
  e.ip = st.Text(6);
  return e;
}

}  // namespace

// The word a_b becomes %a\_b%, so the underscore matches itself and not any character.
std::string ContainsPattern(std::string_view word) {
  std::string out = "%";
  for (char c : word) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

nlohmann::ordered_json AuditEntry::ToJson() const {
  return {{"id", id},         {"at", JsonTime(at)}, {"actor", actor}, {"action", action},
          {"target", target}, {"detail", detail},   {"ip", ip}};
}

AuditEntry Store::Audit(std::string_view actor, std::string_view action, std::string_view target,
                        const nlohmann::json& detail, std::string_view ip) {
  AuditEntry e;
  // Anything but an object is stored as {}, which keeps the column to objects.
  e.detail = detail.is_object() ? detail : nlohmann::json::object();
  e.actor = std::string(CutUtf8(actor, kActorBytes));
  e.action = std::string(action);
  e.target = std::string(target);
  e.ip = std::string(ip);
  e.at = clock_.Now();
  // The id is read inside the transaction because the last insert id belongs to the connection.
  e.id = WriteImmediate(*pool_, [&](store::Conn& c) {
    // Invalid UTF-8 in the detail is replaced when dumped, so it cannot make the audit write
    // throw.
    c.Run("INSERT INTO audit (at, actor, action, target, detail, ip) VALUES (?, ?, ?, ?, ?, ?)",
          store::FormatStoredTime(e.at), e.actor, e.action, e.target,
          e.detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), e.ip);
    return c.LastInsertId();
  });
  // Runs after the commit, so a sink that throws leaves the row stored.
  if (sink_) sink_(e);
  return e;
}

int64_t Store::EachAuditRow(std::string_view words, std::string_view prefix, int64_t limit,
                            const std::function<void(const AuditEntry&)>& each, int64_t below) {
  const AuditQuery q = Filter(words);
  int64_t seen = 0;
  int64_t before = below;
  while (seen < limit) {
    const int64_t want = std::min(kPageRows, limit - seen);
    std::vector<AuditEntry> page;
    {
      // The lease ends with this block, before `each` runs, so a slow callback holds no
      // connection.
      store::Pool::Lease conn = pool_->Acquire();
      store::Stmt st = conn->Prepare(q.sql);
      int i = 0;
      // The order of the binds must follow the placeholders in Filter.
      st.Bind(++i, static_cast<int64_t>(prefix.size()));
      st.Bind(++i, prefix);
      st.Bind(++i, before);
      st.Bind(++i, before);
      for (const std::string& a : q.args) st.Bind(++i, a);
      st.Bind(++i, want);
      while (st.Step()) page.push_back(ReadEntry(st));
    }
    for (const AuditEntry& e : page) each(e);
    seen += static_cast<int64_t>(page.size());
    // A short page means no older rows are left. Past this test the page has at least one row, so
    // back() is valid.
    if (static_cast<int64_t>(page.size()) < want) break;
    before = page.back().id;
  }
  return seen;
}

std::vector<AuditEntry> Store::AuditRows(std::string_view words, std::string_view prefix,
                                         int64_t limit) {
  std::vector<AuditEntry> out;
  EachAuditRow(words, prefix, limit, [&](const AuditEntry& e) { out.push_back(e); });
  return out;
}

}  // namespace ks::manager
