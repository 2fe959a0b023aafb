/*
 * Reads the learning counts with two SELECTs on one connection and hands them out as JSON.
 */
#include "store/learning_counts.h"

namespace ks::store {

nlohmann::ordered_json ToJson(const LearningCounts& counts) {
  return {{"marked_wrong", counts.marked_wrong},
          {"answered", counts.answered},
          {"right_first_time", counts.right_first_time},
          {"from_verified", counts.from_verified}};
}

// The created_at columns hold text, so the range test compares strings and relies on the stored
// form sorting in time order.
LearningCounts LearningCountsBetween(Store& store, absl::Time from, absl::Time to) {
  const std::string start = FormatStoredTime(from);
  const std::string end = FormatStoredTime(to);
  return store.Read([&](Conn& conn) {
    LearningCounts counts;
    // This counts verdicts by the time they were given, while the next query goes by the time of
    // the answer, so marked_wrong need not equal answered minus right_first_time.
    counts.marked_wrong =
        conn.QueryInt(
                "SELECT COUNT(*) FROM feedback WHERE verdict = 'down' AND created_at >= ? "
                "AND created_at < ?",
                start, end)
            .value_or(0);
    // NOT EXISTS gives 1 or 0 per answer and looks at verdicts of any date, so a later "down"
    // still lowers a past range. Three answers, one with two "down" verdicts, give answered 3 and
    // right_first_time 2. SUM over no rows is NULL, hence the COALESCE.
    Stmt stmt = conn.Prepare(
        "SELECT COUNT(*), "
        "COALESCE(SUM(NOT EXISTS (SELECT 1 FROM feedback f WHERE f.answer_id = a.id "
        "AND f.verdict = 'down')), 0), "
        "COALESCE(SUM(a.verified_answer_id IS NOT NULL), 0) "
        "FROM answers a JOIN questions q ON q.id = a.question_id "
        "WHERE a.status = 'ok' AND a.parent_answer_id IS NULL "
        "AND q.asked_by IN ('typed', 'tap', 'build', 'shortcut') "
        "AND a.created_at >= ? AND a.created_at < ?");
    stmt.BindAll(start, end);
    if (stmt.Step()) {
      counts.answered = stmt.Int(0);
      counts.right_first_time = stmt.Int(1);
      counts.from_verified = stmt.Int(2);
    }
    return counts;
  });
}

}  // namespace ks::store
