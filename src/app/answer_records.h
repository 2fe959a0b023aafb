// File: app/answer_records.h
//
// The rows of the own-SQL path in app.db: conversations, questions and answers, with the
// fields that running a query writes. Each function is one statement (or one transaction)
// on the store; failures throw the store's errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/store.h"

namespace ks::app {

struct QuestionRecord {
  int64_t id = 0;
  int64_t conversation_id = 0;  // 0 for none
  int64_t user_id = 0;
  int64_t source_id = 0;
  std::string text = {};
  std::string asked_by = {};  // "typed", "sql", ...
};

struct AnswerRecord {
  int64_t id = 0;
  int64_t question_id = 0;
  int64_t source_id = 0;
  std::string choices = "{}";
  std::string sql = {};
  std::string ran_sql = {};
  std::string chart = "{}";
  std::string status = {};  // "ok", "refused", "failed"
  std::string error_code = {};
  std::string error_detail = {};
  std::string result_key = {};
  int64_t row_count = 0;
  bool truncated = false;
  int64_t query_millis = 0;
};

// A new conversation of `user_id`, titled with the trimmed title cut to 200 bytes.
int64_t CreateConversation(store::Store& store, int64_t user_id, std::string_view title);

// Whether conversation `id` exists and belongs to `user_id`.
bool OwnsConversation(store::Store& store, int64_t id, int64_t user_id);

// Inserts the question (text cut to 4000 bytes), sets its id and touches its conversation.
void AddQuestion(store::Store& store, QuestionRecord& question);

// Inserts the answer (error detail cut to 2000 bytes) and sets its id.
void AddAnswer(store::Store& store, AnswerRecord& answer);

}  // namespace ks::app
