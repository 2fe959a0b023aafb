// File: files/store/conversations.h
//
// Conversations of questions over loaded files (_meta_conversations) with
// their logged questions and answers (_meta_chat_history), and the figures
// drawn from them and from the datasets. Each owner keeps its 25 most recently
// updated conversations.
//
// Example:
//   int64_t id = CreateConversation(store, ctx, std::nullopt, user_id);
//   LogChat(store, ctx, {.conversation_id = id, .scope = "sales.csv", .question = "..."});
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::store {

struct ChatEntry {
  int64_t conversation_id = 0;
  std::string scope;
  std::string question;
  std::string sql;  // empty for none
  std::optional<int64_t> row_count;
  std::string error;  // empty when answered
  std::vector<std::string> columns;
  std::vector<std::vector<nlohmann::json>> rows;
  nlohmann::json chart;  // null for none
  std::optional<int64_t> duration_ms;
};

// Write lock. User id 0 means no owner. Drops the owner's conversations
// beyond the 25 most recently updated, with their messages.
int64_t CreateConversation(Store& store, const Context& ctx, const std::optional<std::string>& name,
                           int64_t user_id);
void RenameConversation(Store& store, const Context& ctx, int64_t id, const std::string& name);
// Names a conversation that has no name yet from the trimmed text, cut to 57
// characters and "..." when longer than 60.
void NameConversationIfUnset(Store& store, const Context& ctx, int64_t id, const std::string& text);
// The user's conversations (all of them when `all`), newest first, with
// owner_email and message_count. No user and not all gives none.
std::vector<RowMap> ListConversations(Store& store, const Context& ctx, int64_t user_id, bool all);
std::optional<RowMap> GetConversation(Store& store, const Context& ctx, int64_t id);
// Write lock. False when there is no such conversation.
bool DeleteConversation(Store& store, const Context& ctx, int64_t id);
// Write lock. Returns how many ids were given.
int64_t DeleteConversations(Store& store, const Context& ctx, const std::vector<int64_t>& ids);
// Write lock.
void DeleteAllConversations(Store& store, const Context& ctx, int64_t user_id);

// Write lock. Keeps at most the first 50 rows; moves the conversation's
// updated_at to the entry's time.
void LogChat(Store& store, const Context& ctx, const ChatEntry& entry);
std::vector<RowMap> ConversationMessages(Store& store, const Context& ctx, int64_t conversation_id);
// "sql", "question", "scope_label", "row_count" of the newest answered
// question with SQL; an empty object when there is none.
nlohmann::ordered_json LatestAnswer(Store& store, const Context& ctx, int64_t conversation_id);

// "files", "filenames", "rows_removed" and "measures" over the datasets that
// left rows out of their load.
nlohmann::ordered_json ExclusionsSummary(Store& store, const Context& ctx);
int64_t QuestionsAskedSince(Store& store, const Context& ctx, absl::Time since);
int64_t TotalRowCount(Store& store, const Context& ctx);
// The median time of the last 50 answered questions; none with fewer than 3.
std::optional<int64_t> MedianAnswerMs(Store& store, const Context& ctx);
// Rows of the given datasets; of all datasets when none is given.
int64_t RowsInScope(Store& store, const Context& ctx, const std::vector<int64_t>& ids);

}  // namespace ks::files::store
