// File: store/conversations.h
//
// Every question asked and every answer given, grouped into each person's conversations
// (tables `conversations`, `questions` and `answers` of app.db). A question is stored however
// it was asked; each answer to it is a row of its own, so a changed chip or a fix adds a new
// answer to the same question. Answers keep the reading, the SQL, the texts, the chart, the
// chips and the timings, never the result rows (`result_key` points into the result area).
//
// Stored conventions: times as the store's `Now` text; an id of 0 in a nullable reference is
// NULL and NULL reads back as 0; JSON columns are written from raw JSON text ("{}" or "[]"
// when empty) and read back byte for byte; a title is cut to 200 bytes, a question to 4000
// and an error detail to 2000.
//
// Thread-safe: each operation is one statement (or two independent ones) on the store.
//
// Example:
//   const int64_t conversation = CreateConversation(store, user.id, "sales by region");
//   Question question{.conversation_id = conversation, .user_id = user.id, .text = "..."};
//   AddQuestion(store, question);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct Conversation {
  int64_t id = 0;
  int64_t user_id = 0;
  std::string title = {};
  absl::Time created_at = {};
  absl::Time updated_at = {};  // stamped by every question added
};

// One line of the conversation list.
struct ConversationRow {
  Conversation conversation = {};
  int64_t questions = 0;
};

struct Question {
  int64_t id = 0;
  int64_t conversation_id = 0;  // 0: in no conversation
  int64_t user_id = 0;          // 0: unknown or deleted
  int64_t source_id = 0;        // 0: asked of no one source
  std::string text = {};
  std::string asked_by = {};
  absl::Time created_at = {};
};

struct Answer {
  int64_t id = 0;
  int64_t question_id = 0;
  int64_t parent_answer_id = 0;
  int64_t source_id = 0;
  std::string choices = {};  // raw JSON
  std::string sql = {};
  std::string ran_sql = {};
  std::string headline = {};
  std::string explanation = {};
  std::string chart = {};           // raw JSON
  std::string summary_chips = {};   // raw JSON
  std::string next_questions = {};  // raw JSON
  std::string status = {};          // "ok", "refused", "failed" or "unanswerable"
  std::string error_code = {};
  std::string error_detail = {};
  int64_t verified_answer_id = 0;
  bool not_reviewed = false;
  std::string result_key = {};
  int64_t row_count = 0;
  bool truncated = false;
  std::string model = {};
  int64_t llm_millis = 0;
  int64_t query_millis = 0;
  absl::Time created_at = {};
  int64_t expert_by = 0;
  std::string expert_name = {};  // read by AnswerById only, never stored
};

// One question of an opened conversation with its latest answer.
struct ConversationItem {
  Question question = {};
  std::optional<Answer> answer = {};  // the highest answer id; none without answers
  int64_t answers = 0;
};

nlohmann::ordered_json ToJson(const Conversation& conversation);
nlohmann::ordered_json ToJson(const ConversationRow& row);
nlohmann::ordered_json ToJson(const Question& question);
nlohmann::ordered_json ToJson(const Answer& answer);
nlohmann::ordered_json ToJson(const ConversationItem& item);

// A new conversation of the user, titled with `title` trimmed and cut to 200 bytes.
int64_t CreateConversation(Store& store, int64_t user_id, std::string_view title);

// The user's conversation; NotFound when there is none (also when it is someone else's).
Conversation GetConversation(Store& store, int64_t id, int64_t user_id);

// The user's conversations, newest first; a limit below 1 means 50.
std::vector<Conversation> Conversations(Store& store, int64_t user_id, int limit);

// One page of the user's conversations whose title or some question holds every word of
// `search` (ignoring case), newest first, and the total that match. A limit outside 1 to 200
// means 50; a negative offset 0.
std::pair<std::vector<ConversationRow>, int64_t> ConversationList(Store& store, int64_t user_id,
                                                                  std::string_view search,
                                                                  int limit, int offset);

// Sets the title of the user's conversation (updated_at unchanged); NotFound when none.
void RenameConversation(Store& store, int64_t id, int64_t user_id, std::string_view title);

// Deletes the user's conversation `id`, or all of theirs when id <= 0; returns how many went.
// NotFound when a given id matched nothing.
int64_t DeleteConversations(Store& store, int64_t id, int64_t user_id);

// Inserts the question, sets its id and created_at, and stamps its conversation (best effort).
void AddQuestion(Store& store, Question& question);

// The question; NotFound when there is none.
Question QuestionById(Store& store, int64_t id);

// Inserts the answer with all its stored fields and sets its id and created_at. A status
// outside the four allowed is refused by the database.
void AddAnswer(Store& store, Answer& answer);

// The answer and the id of the user who asked its question (0 when unknown); NotFound when
// there is none.
std::pair<Answer, int64_t> AnswerById(Store& store, int64_t id);

// The newest 200 questions of the conversation, oldest first, each with its latest answer.
std::vector<ConversationItem> ConversationItems(Store& store, int64_t conversation_id);

// The number of questions in the conversation; 0 on any failure.
int64_t ConversationQuestions(Store& store, int64_t conversation_id) noexcept;

}  // namespace ks::store
