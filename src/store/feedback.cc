/*
 * Keeps people's verdicts on answers in the feedback table. AddFeedback adjusts the caller's
 * record, inserts it and then fills in its id and time. FeedbackFor turns rows back into records
 * through ReadFeedback, and ToJson prepares a record for output, with RawJson unpacking the two
 * columns that hold JSON text.
 */
#include "store/feedback.h"

#include "base/clock.h"
#include "base/strings.h"
#include "base/time.h"

namespace ks::store {
namespace {

// ReadFeedback reads these by position, so a column added or moved here must be matched by its
// indices.
constexpr std::string_view kColumns =
    "id, answer_id, user_id, verdict, what_wrong, picked, alternatives, comment, created_at";

Feedback ReadFeedback(const Stmt& stmt) {
  Feedback out;
  out.id = stmt.Int(0);
  out.answer_id = stmt.Int(1);
  // Undoes the NullIfZero of AddFeedback: no user is NULL in the table and 0 in the record.
  out.user_id = stmt.IsNull(2) ? 0 : stmt.Int(2);
  out.verdict = stmt.Text(3);
  out.what_wrong = stmt.Text(4);
  out.picked = stmt.Text(5);
  out.alternatives = stmt.Text(6);
  out.comment = stmt.Text(7);
  out.created_at = ParseStoredTime(stmt.Text(8)).value_or(absl::UnixEpoch());
  return out;
}

}  // namespace

nlohmann::ordered_json RawJson(std::string_view text, nlohmann::ordered_json fallback) {
  if (text.empty()) return fallback;
  auto value = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Broken text such as {"a":1 without its closing brace gives the fallback, while the text null
  // is valid JSON and comes back as a JSON null.
  return value.is_discarded() ? fallback : value;
}

nlohmann::ordered_json ToJson(const Feedback& feedback) {
  return {{"id", feedback.id},
          {"answer_id", feedback.answer_id},
          {"user_id", feedback.user_id},
          {"verdict", feedback.verdict},
          {"what_wrong", feedback.what_wrong},
          {"picked", RawJson(feedback.picked, nlohmann::ordered_json::object())},
          {"alternatives", RawJson(feedback.alternatives, nlohmann::ordered_json::array())},
          {"comment", feedback.comment},
          {"created_at", FormatRFC3339Nano(feedback.created_at)}};
}

void AddFeedback(Store& store, Feedback& feedback) {
  if (feedback.comment.size() > kMaxFeedbackComment) feedback.comment.resize(kMaxFeedbackComment);
  if (feedback.picked.empty()) feedback.picked = "{}";
  if (feedback.alternatives.empty()) feedback.alternatives = "[]";
  const absl::Time now = store.clock().Now();
  // The id and created_at are set only once the insert has succeeded. If Write throws, they keep
  // their old values, but the cut comment and the filled-in JSON defaults stay in the caller's
  // record.
  feedback.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO feedback (answer_id, user_id, verdict, what_wrong, picked, alternatives, "
        "comment, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        feedback.answer_id, NullIfZero(feedback.user_id), feedback.verdict, feedback.what_wrong,
        feedback.picked, feedback.alternatives, feedback.comment, FormatStoredTime(now));
    return conn.LastInsertId();
  });
  feedback.created_at = now;
}

std::vector<Feedback> FeedbackFor(Store& store, int64_t answer_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare(StrCat("SELECT ", kColumns, " FROM feedback WHERE answer_id = ? ORDER BY id"));
    stmt.Bind(1, answer_id);
    std::vector<Feedback> out;
    while (stmt.Step()) out.push_back(ReadFeedback(stmt));
    return out;
  });
}

// A user_id of 0 matches no row stored without a user, because those hold NULL and SQL equality is
// never true for NULL.
int64_t WithdrawPraise(Store& store, int64_t answer_id, int64_t user_id) {
  return store.Write([&](Conn& conn) {
    return conn.Run(
        "DELETE FROM feedback WHERE answer_id = ? AND user_id = ? "
        "AND verdict IN ('up', 'looks_right')",
        answer_id, user_id);
  });
}

}  // namespace ks::store
