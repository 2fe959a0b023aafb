/*
 * Passes the app's conversation, question and answer records on to the store, copying each record
 * into a store row and bringing the new row's id back.
 */
#include "app/answer_records.h"

#include "base/errors.h"
#include "store/conversations.h"

namespace ks::app {

int64_t CreateConversation(store::Store& store, int64_t user_id, std::string_view title) {
  return store::CreateConversation(store, user_id, title);
}

bool OwnsConversation(store::Store& store, int64_t id, int64_t user_id) {
  // The store looks up id and owner together, so a missing conversation and another user's both
  // end as false. Other store failures pass through and are not read as "not owned".
  try {
    store::GetConversation(store, id, user_id);
    return true;
  } catch (const NotFound&) {
    return false;
  }
}

void AddQuestion(store::Store& store, QuestionRecord& question) {
  store::Question row{.conversation_id = question.conversation_id,
                      .user_id = question.user_id,
                      .source_id = question.source_id,
                      .text = question.text,
                      .asked_by = question.asked_by};
  store::AddQuestion(store, row);
  // Reached only if the insert did not throw, so a failed one leaves the caller's id as it was.
  // Nothing but the id is copied back.
  question.id = row.id;
}

void AddAnswer(store::Store& store, AnswerRecord& answer) {
  // The record's own id is not copied into the row.
  store::Answer row{.question_id = answer.question_id,
                    .source_id = answer.source_id,
                    .choices = answer.choices,
                    .sql = answer.sql,
                    .ran_sql = answer.ran_sql,
                    .chart = answer.chart,
                    .status = answer.status,
                    .error_code = answer.error_code,
                    .error_detail = answer.error_detail,
                    .result_key = answer.result_key,
                    .row_count = answer.row_count,
                    .truncated = answer.truncated,
                    .query_millis = answer.query_millis};
  store::AddAnswer(store, row);
  answer.id = row.id;
}

}  // namespace ks::app
