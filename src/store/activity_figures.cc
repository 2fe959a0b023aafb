#include "store/activity_figures.h"

#include <algorithm>

namespace ks::store {
namespace {

constexpr char kQuestionsOfPeriod[] =
    "FROM activity WHERE kind = 'question' AND at >= ? AND at < ?";

std::pair<int64_t, int64_t> TwoSums(Store& store, std::string_view sums, absl::Time from,
                                    absl::Time to) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT " + std::string(sums) + " " + kQuestionsOfPeriod);
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    stmt.Step();
    return std::pair<int64_t, int64_t>(stmt.Int(0), stmt.Int(1));
  });
}

}  // namespace

std::map<std::string, int64_t> QuestionCounts(Store& store, absl::Time from, absl::Time to) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string("SELECT COALESCE(answered_by, ''), COUNT(*) ") +
                             kQuestionsOfPeriod + " GROUP BY 1");
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    std::map<std::string, int64_t> counts;
    while (stmt.Step()) counts[stmt.Text(0)] += stmt.Int(1);
    return counts;
  });
}

std::pair<int64_t, int64_t> QuestionsWithAI(Store& store, absl::Time from, absl::Time to) {
  return TwoSums(store, "COALESCE(SUM(ai_calls_n > 0), 0), COALESCE(SUM(sent_to_cloud = 1), 0)",
                 from, to);
}

std::pair<int64_t, int64_t> ValueCheck(Store& store, absl::Time from, absl::Time to) {
  return TwoSums(store, "COALESCE(SUM(values_checked), 0), COALESCE(SUM(values_found), 0)", from,
                 to);
}

std::vector<ActivityEntry> ActivityQuestionEvents(Store& store, int64_t question_id,
                                                  int64_t after) {
  std::vector<ActivityEntry> out;
  const std::vector<int64_t> ids = store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT id FROM activity WHERE question_id = ? AND kind IN ('download', 'feedback') "
        "AND id > ? ORDER BY id LIMIT 50");
    stmt.BindAll(question_id, after);
    std::vector<int64_t> found;
    while (stmt.Step()) found.push_back(stmt.Int(0));
    return found;
  });
  for (int64_t id : ids) out.push_back(ActivityEntryByID(store, id));
  return out;
}

std::map<int64_t, AnswerTrust> TrustOfAnswers(Store& store, const std::vector<int64_t>& ids) {
  std::map<int64_t, AnswerTrust> trust;
  if (ids.empty()) return trust;
  const size_t count = std::min<size_t>(ids.size(), 500);
  std::string marks;
  for (size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ",?";
  store.Read([&](Conn& conn) {
    // "+kind" keeps the lookup on the answer_id index.
    Stmt stmt = conn.Prepare(
        "SELECT answer_id, id, ai_calls_n, sent_bytes, sent_to_cloud FROM activity "
        "WHERE answer_id IN (" +
        marks + ") AND +kind = 'question' ORDER BY id");
    for (size_t i = 0; i < count; ++i) stmt.Bind(static_cast<int>(i + 1), ids[i]);
    while (stmt.Step()) {
      trust[stmt.Int(0)] = {stmt.Int(1), stmt.Int(2), stmt.Int(3), stmt.Int(4) != 0};
    }
  });
  return trust;
}

DownloadPage Downloads(Store& store, int64_t user_id, int limit, int offset) {
  if (limit < 1 || limit > 500) limit = 100;
  offset = std::max(offset, 0);
  const std::string where =
      " FROM activity a WHERE a.kind = 'download' AND (?1 <= 0 OR a.user_id = ?1)";
  DownloadPage page;
  page.total = store.Read(
      [&](Conn& conn) { return conn.QueryInt("SELECT COUNT(*)" + where, user_id).value_or(0); });
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT a.id, a.at, a.username, a.question_id, CASE WHEN a.text != '' THEN a.text ELSE "
        "COALESCE((SELECT q.text FROM activity q WHERE q.question_id = a.question_id AND "
        "q.kind = 'question' AND q.text != '' LIMIT 1), '') END, a.detail" +
        where + " ORDER BY a.id DESC LIMIT ?2 OFFSET ?3");
    stmt.BindAll(user_id, limit, offset);
    while (stmt.Step()) {
      page.entries.push_back(
          {stmt.Int(0), ParseStoredTime(stmt.Text(1)).value_or(absl::UnixEpoch()), stmt.Text(2),
           stmt.IsNull(3) ? 0 : stmt.Int(3), stmt.Text(4), stmt.Text(5)});
    }
  });
  return page;
}

}  // namespace ks::store
