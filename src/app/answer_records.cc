#include "app/answer_records.h"

#include <optional>

#include "base/text.h"

namespace ks::app {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxQuestionBytes = 4000;
constexpr size_t kMaxErrorDetailBytes = 2000;

std::optional<int64_t> IdOrNull(int64_t id) { return id == 0 ? std::nullopt : std::optional(id); }

}  // namespace

int64_t CreateConversation(store::Store& store, int64_t user_id, std::string_view title) {
  const std::string now = store.Now();
  const std::string cut(CutUtf8(TrimSpace(title), kMaxTitleBytes));
  return store.Write([&](store::Conn& conn) {
    conn.Run(
        "INSERT INTO conversations (user_id, title, created_at, updated_at) VALUES (?, ?, ?, ?)",
        user_id, cut, now, now);
    return conn.LastInsertId();
  });
}

bool OwnsConversation(store::Store& store, int64_t id, int64_t user_id) {
  return store.Read([&](store::Conn& conn) {
    return conn.QueryInt("SELECT id FROM conversations WHERE id = ? AND user_id = ?", id, user_id)
        .has_value();
  });
}

void AddQuestion(store::Store& store, QuestionRecord& question) {
  const std::string now = store.Now();
  question.id = store.Write([&](store::Conn& conn) {
    conn.Run(
        "INSERT INTO questions (conversation_id, user_id, source_id, text, asked_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        IdOrNull(question.conversation_id), IdOrNull(question.user_id),
        IdOrNull(question.source_id), CutUtf8(question.text, kMaxQuestionBytes), question.asked_by,
        now);
    const int64_t id = conn.LastInsertId();
    if (question.conversation_id != 0) {
      conn.Run("UPDATE conversations SET updated_at = ? WHERE id = ?", now,
               question.conversation_id);
    }
    return id;
  });
}

void AddAnswer(store::Store& store, AnswerRecord& answer) {
  const std::string now = store.Now();
  answer.id = store.Write([&](store::Conn& conn) {
    conn.Run(
        "INSERT INTO answers (question_id, source_id, choices, sql, ran_sql, chart, status, "
        "error_code, error_detail, result_key, row_count, truncated, query_ms, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        answer.question_id, IdOrNull(answer.source_id),
        answer.choices.empty() ? std::string("{}") : answer.choices, answer.sql, answer.ran_sql,
        answer.chart.empty() ? std::string("{}") : answer.chart, answer.status, answer.error_code,
        CutUtf8(answer.error_detail, kMaxErrorDetailBytes), answer.result_key, answer.row_count,
        answer.truncated, answer.query_millis, now);
    return conn.LastInsertId();
  });
}

}  // namespace ks::app
