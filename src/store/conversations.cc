/*
 * Stores and reads conversations, their questions and the answers to them, and turns each into
 * JSON. Rows link downwards: a question may name a conversation, and an answer names its question,
 * so opening a conversation reads its questions first and then the latest answer of each through
 * AnswerById. Inserts go through WriteWithReserve and fill the new id and time into the caller's
 * struct, so a question must be added before its answers can refer to it. Rows are read by column
 * position, which ties each SELECT list to the function that scans it.
 */
#include "store/conversations.h"

#include <absl/strings/str_split.h>

#include <variant>

#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"
#include "logging/text_util.h"
#include "store/activity.h"
#include "store/disk_reserve.h"

namespace ks::store {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxQuestionBytes = 4000;
constexpr size_t kMaxErrorDetailBytes = 2000;
constexpr int kDefaultLimit = 50;
constexpr int kMaxListLimit = 200;
// Bounds the questions shown in one opened conversation; it is separate from kMaxListLimit, which
// bounds a page of the conversation list.
constexpr int kMaxOpenedQuestions = 200;

// Only 0 becomes NULL; any other value, negative ones included, is bound as it is.
std::optional<int64_t> IdOrNull(int64_t id) { return id == 0 ? std::nullopt : std::optional(id); }

// Used both when storing and when writing JSON, because an Answer that was never read from the
// database may still hold empty text. Without it, Raw would send that as an empty string where an
// object or a list is expected.
std::string JsonOr(const std::string& raw, const char* empty) { return raw.empty() ? empty : raw; }

// Text that does not parse gives the Unix epoch instead of an error, so one bad time cannot make a
// whole list unreadable.
absl::Time TimeOf(const std::string& text) { return ParseStoredTime(text).value_or(absl::Time()); }

// Trims first, so leading spaces do not use up any of the 200 bytes.
std::string Title(std::string_view title) {
  return std::string(CutUtf8(TrimSpace(title), kMaxTitleBytes));
}

// Raw JSON text as a JSON value; text that does not parse goes out as a string.
nlohmann::ordered_json Raw(const std::string& text) {
  // The `false` turns exceptions off: bad input comes back as a discarded value, which the next
  // line tests. The ordered type keeps the keys in the order they were stored.
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
  return value.is_discarded() ? nlohmann::ordered_json(text) : value;
}

// ScanConversation reads these by position, so a change in order here has to be made there too,
// and in the SELECT of ConversationList, which spells out the same five columns with a table
// alias.
constexpr char kConversationColumns[] = "id, user_id, title, created_at, updated_at";

// Needs a statement whose last Step returned a row, with the conversation columns at 0 to 4.
// Further columns may follow, as the question count does in ConversationList.
Conversation ScanConversation(Stmt& stmt) {
  return {.id = stmt.Int(0),
          .user_id = stmt.Int(1),
          .title = stmt.Text(2),
          .created_at = TimeOf(stmt.Text(3)),
          .updated_at = TimeOf(stmt.Text(4))};
}

constexpr char kQuestionColumns[] =
    "q.id, q.conversation_id, q.user_id, q.source_id, q.text, q.asked_by, q.created_at";

// `first` is the position of q.id in the row; the other six columns must follow it in the order of
// kQuestionColumns.
Question ScanQuestion(Stmt& stmt, int first) {
  return {.id = stmt.Int(first),
          .conversation_id = stmt.Int(first + 1),
          .user_id = stmt.Int(first + 2),
          .source_id = stmt.Int(first + 3),
          .text = stmt.Text(first + 4),
          .asked_by = stmt.Text(first + 5),
          .created_at = TimeOf(stmt.Text(first + 6))};
}

}  // namespace

nlohmann::ordered_json ToJson(const Conversation& conversation) {
  return {{"id", conversation.id},
          {"user_id", conversation.user_id},
          {"title", conversation.title},
          {"created_at", FormatStoredTime(conversation.created_at)},
          {"updated_at", FormatStoredTime(conversation.updated_at)}};
}

// Starts from the conversation's own JSON, so a field added there shows up in list rows as well.
nlohmann::ordered_json ToJson(const ConversationRow& row) {
  nlohmann::ordered_json out = ToJson(row.conversation);
  out["questions"] = row.questions;
  return out;
}

nlohmann::ordered_json ToJson(const Question& question) {
  return {{"id", question.id},
          {"conversation_id", question.conversation_id},
          {"user_id", question.user_id},
          {"source_id", question.source_id},
          {"text", question.text},
          {"asked_by", question.asked_by},
          {"created_at", FormatStoredTime(question.created_at)}};
}

// References, errors, the result key, the model and the expert are left out when 0 or empty, so a
// reader must treat a missing key as "none". Counts, flags and timings are written even when 0 or
// false.
nlohmann::ordered_json ToJson(const Answer& answer) {
  nlohmann::ordered_json out;
  out["id"] = answer.id;
  out["question_id"] = answer.question_id;
  if (answer.parent_answer_id != 0) out["parent_answer_id"] = answer.parent_answer_id;
  out["source_id"] = answer.source_id;
  // JsonOr has to run before Raw, since empty text does not parse as JSON.
  out["choices"] = Raw(JsonOr(answer.choices, "{}"));
  out["sql"] = answer.sql;
  out["ran_sql"] = answer.ran_sql;
  out["headline"] = answer.headline;
  out["explanation"] = answer.explanation;
  out["chart"] = Raw(JsonOr(answer.chart, "{}"));
  out["summary_chips"] = Raw(JsonOr(answer.summary_chips, "[]"));
  out["next_questions"] = Raw(JsonOr(answer.next_questions, "[]"));
  out["status"] = answer.status;
  if (!answer.error_code.empty()) out["error_code"] = answer.error_code;
  if (!answer.error_detail.empty()) out["error_detail"] = answer.error_detail;
  if (answer.verified_answer_id != 0) out["verified_answer_id"] = answer.verified_answer_id;
  out["not_reviewed"] = answer.not_reviewed;
  if (!answer.result_key.empty()) out["result_key"] = answer.result_key;
  out["row_count"] = answer.row_count;
  out["truncated"] = answer.truncated;
  if (!answer.model.empty()) out["model"] = answer.model;
  out["llm_ms"] = answer.llm_millis;
  out["query_ms"] = answer.query_millis;
  out["created_at"] = FormatStoredTime(answer.created_at);
  if (answer.expert_by != 0) out["expert_by"] = answer.expert_by;
  if (!answer.expert_name.empty()) out["expert_name"] = answer.expert_name;
  return out;
}

nlohmann::ordered_json ToJson(const ConversationItem& item) {
  // Both branches of the conditional need the same type, hence the explicit JSON null for a
  // question without an answer.
  return {{"question", ToJson(item.question)},
          {"answer", item.answer ? ToJson(*item.answer) : nlohmann::ordered_json(nullptr)},
          {"answers", item.answers}};
}

int64_t CreateConversation(Store& store, int64_t user_id, std::string_view title) {
  // Read once and bound twice, so a new conversation starts with equal created and updated times.
  const std::string now = store.Now();
  // A new question opens its conversation: on a full disk it may take the disk reserve too.
  return WriteWithReserve(store, [&](Conn& conn) {
    conn.Run(
        "INSERT INTO conversations (user_id, title, created_at, updated_at) VALUES (?, ?, ?, ?)",
        user_id, Title(title), now, now);
    return conn.LastInsertId();
  });
}

Conversation GetConversation(Store& store, int64_t id, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string("SELECT ") + kConversationColumns +
                             " FROM conversations WHERE id = ? AND user_id = ?");
    stmt.BindAll(id, user_id);
    if (!stmt.Step()) throw NotFound("not found");
    return ScanConversation(stmt);
  });
}

std::vector<Conversation> Conversations(Store& store, int64_t user_id, int limit) {
  // Only values below 1 are replaced; a large limit is passed on as given, unlike in
  // ConversationList.
  if (limit < 1) limit = kDefaultLimit;
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string("SELECT ") + kConversationColumns +
                             " FROM conversations WHERE user_id = ?"
                             " ORDER BY updated_at DESC, id DESC LIMIT ?");
    stmt.BindAll(user_id, limit);
    std::vector<Conversation> out;
    while (stmt.Step()) out.push_back(ScanConversation(stmt));
    return out;
  });
}

std::pair<std::vector<ConversationRow>, int64_t> ConversationList(Store& store, int64_t user_id,
                                                                  std::string_view search,
                                                                  int limit, int offset) {
  // The condition and `args` grow together: each `?` added to the text needs its value appended in
  // the same order. Both the count and the page use this pair, so they filter alike.
  std::string where = " WHERE c.user_id = ?";
  std::vector<std::variant<int64_t, std::string>> args{user_id};
  // The database's lower() folds A to Z only; the words are folded fully here.
  const std::vector<std::string> words = absl::StrSplit(
      logging::internal::Lower(search), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty());
  // Each word adds its own condition, so the words may match in different places: for "north
  // sales", one may be in the title and the other in a question. EXISTS keeps a conversation to
  // one row however many of its questions match.
  for (const std::string& word : words) {
    where +=
        " AND (lower(c.title) LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM questions q"
        " WHERE q.conversation_id = c.id AND lower(q.text) LIKE ? ESCAPE '\\'))";
    // Pushed twice because each word's condition has two placeholders, one for the title and one
    // for the question text. LikeContains must escape with the backslash that the ESCAPE clauses
    // name.
    args.emplace_back(LikeContains(word));
    args.emplace_back(LikeContains(word));
  }
  if (limit < 1 || limit > kMaxListLimit) limit = kDefaultLimit;
  if (offset < 0) offset = 0;
  // Binds the shared arguments from position 1 and returns the last position used, so that a
  // caller can bind its own parameters after them. The visit picks the Bind that fits each value's
  // type.
  auto bind = [&](Stmt& stmt) {
    int index = 0;
    for (const auto& arg : args) std::visit([&](const auto& v) { stmt.Bind(++index, v); }, arg);
    return index;
  };
  // Counts all matches, without limit or offset, so the total stays the same from page to page.
  int64_t total = store.Read([&](Conn& conn) {
    Stmt count = conn.Prepare("SELECT COUNT(*) FROM conversations c" + where);
    bind(count);
    // A COUNT without GROUP BY gives exactly one row, so the result of Step needs no test.
    count.Step();
    return count.Int(0);
  });
  std::vector<ConversationRow> page = store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT c.id, c.user_id, c.title, c.created_at, c.updated_at,"
        " (SELECT COUNT(*) FROM questions q WHERE q.conversation_id = c.id)"
        " FROM conversations c" +
        where + " ORDER BY c.updated_at DESC, c.id DESC LIMIT ? OFFSET ?");
    // With two search words `next` is 5 (the user id and two patterns per word), so the limit goes
    // to position 6 and the offset to 7.
    const int next = bind(stmt);
    stmt.Bind(next + 1, limit);
    stmt.Bind(next + 2, offset);
    std::vector<ConversationRow> rows;
    while (stmt.Step()) rows.push_back({ScanConversation(stmt), stmt.Int(5)});
    return rows;
  });
  return {std::move(page), total};
}

void RenameConversation(Store& store, int64_t id, int64_t user_id, std::string_view title) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("UPDATE conversations SET title = ? WHERE id = ? AND user_id = ?", Title(title),
                    id, user_id);
  });
  // SQLite counts a row set to its present value as changed, so a same-title rename passes.
  if (changed == 0) throw NotFound("not found");
}

int64_t DeleteConversations(Store& store, int64_t id, int64_t user_id) {
  // An id of 0 or less means all of the user's conversations, so a caller must not pass 0 for an
  // id it failed to read. Having none to delete is no error in this case: the result is 0.
  if (id <= 0) {
    return store.Write([&](Conn& conn) {
      return conn.Run("DELETE FROM conversations WHERE user_id = ?", user_id);
    });
  }
  const int64_t deleted = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM conversations WHERE id = ? AND user_id = ?", id, user_id);
  });
  if (deleted == 0) throw NotFound("not found");
  return deleted;
}

void AddQuestion(Store& store, Question& question) {
  const std::string now = store.Now();
  // Asking must keep working on a full disk: the question may take the disk reserve.
  question.id = WriteWithReserve(store, [&](Conn& conn) {
    conn.Run(
        "INSERT INTO questions (conversation_id, user_id, source_id, text, asked_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        IdOrNull(question.conversation_id), IdOrNull(question.user_id),
        IdOrNull(question.source_id), CutUtf8(question.text, kMaxQuestionBytes), question.asked_by,
        now);
    return conn.LastInsertId();
  });
  // Gives the caller the text as stored, so that what it shows next equals what a later read
  // returns.
  question.text = std::string(CutUtf8(question.text, kMaxQuestionBytes));
  // Goes through the stored text instead of the clock, so the time has the same precision as one
  // read back by QuestionById.
  question.created_at = TimeOf(now);
  // Such a question was stored with a NULL conversation, so there is none to stamp.
  if (question.conversation_id == 0) return;
  try {
    store.Read([&](Conn& conn) {
      conn.Run("UPDATE conversations SET updated_at = ? WHERE id = ?", now,
               question.conversation_id);
    });
  } catch (const std::exception&) {
    // The stamp only orders the list; the question itself is stored.
  }
}

// Not limited to one user, unlike GetConversation; the returned user_id tells whose question it
// is, with 0 for unknown.
Question QuestionById(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string("SELECT ") + kQuestionColumns +
                             " FROM questions q WHERE q.id = ?");
    stmt.Bind(1, id);
    if (!stmt.Step()) throw NotFound("not found");
    return ScanQuestion(stmt, 0);
  });
}

void AddAnswer(Store& store, Answer& answer) {
  const std::string now = store.Now();
  answer.id = WriteWithReserve(store, [&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "INSERT INTO answers (question_id, parent_answer_id, source_id, choices, sql, ran_sql, "
        "headline, explanation, chart, summary_chips, next_questions, status, error_code, "
        "error_detail, verified_answer_id, not_reviewed, result_key, row_count, truncated, "
        "model, llm_ms, query_ms, created_at, expert_by) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The 24 values must follow the column list above exactly, as nothing but position ties them
    // together. `question_id` is bound without IdOrNull because an answer always belongs to a
    // question. The defaults and the cut apply to the stored row only; the caller's struct keeps
    // its own texts.
    stmt.BindAll(answer.question_id, IdOrNull(answer.parent_answer_id), IdOrNull(answer.source_id),
                 JsonOr(answer.choices, "{}"), answer.sql, answer.ran_sql, answer.headline,
                 answer.explanation, JsonOr(answer.chart, "{}"), JsonOr(answer.summary_chips, "[]"),
                 JsonOr(answer.next_questions, "[]"), answer.status, answer.error_code,
                 CutUtf8(answer.error_detail, kMaxErrorDetailBytes),
                 IdOrNull(answer.verified_answer_id), answer.not_reviewed, answer.result_key,
                 answer.row_count, answer.truncated, answer.model, answer.llm_millis,
                 answer.query_millis, now, IdOrNull(answer.expert_by));
    stmt.Run();
    return conn.LastInsertId();
  });
  answer.created_at = TimeOf(now);
}

std::pair<Answer, int64_t> AnswerById(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    // The inner join supplies the asker's id and means that an answer is found only together with
    // its question. The left join keeps answers that have no expert. The expert's name falls back
    // in steps: an empty display name becomes NULL and gives way to the username, and with no user
    // row the result is empty text.
    Stmt stmt = conn.Prepare(
        "SELECT a.id, a.question_id, a.parent_answer_id, a.source_id, a.choices, a.sql, "
        "a.ran_sql, a.headline, a.explanation, a.chart, a.summary_chips, a.next_questions, "
        "a.status, a.error_code, a.error_detail, a.verified_answer_id, a.not_reviewed, "
        "a.result_key, a.row_count, a.truncated, a.model, a.llm_ms, a.query_ms, a.created_at, "
        "a.expert_by, COALESCE(NULLIF(u.display_name, ''), u.username, ''), q.user_id "
        "FROM answers a JOIN questions q ON q.id = a.question_id "
        "LEFT JOIN users u ON u.id = a.expert_by WHERE a.id = ?");
    stmt.Bind(1, id);
    if (!stmt.Step()) throw NotFound("not found");
    Answer answer{.id = stmt.Int(0),
                  .question_id = stmt.Int(1),
                  .parent_answer_id = stmt.Int(2),
                  .source_id = stmt.Int(3),
                  .choices = stmt.Text(4),
                  .sql = stmt.Text(5),
                  .ran_sql = stmt.Text(6),
                  .headline = stmt.Text(7),
                  .explanation = stmt.Text(8),
                  .chart = stmt.Text(9),
                  .summary_chips = stmt.Text(10),
                  .next_questions = stmt.Text(11),
                  .status = stmt.Text(12),
                  .error_code = stmt.Text(13),
                  .error_detail = stmt.Text(14),
                  .verified_answer_id = stmt.Int(15),
                  .not_reviewed = stmt.Int(16) != 0,
                  .result_key = stmt.Text(17),
                  .row_count = stmt.Int(18),
                  .truncated = stmt.Int(19) != 0,
                  .model = stmt.Text(20),
                  .llm_millis = stmt.Int(21),
                  .query_millis = stmt.Int(22),
                  .created_at = TimeOf(stmt.Text(23)),
                  .expert_by = stmt.Int(24),
                  .expert_name = stmt.Text(25)};
    // Column 26 is the asker from the questions table, which is not a field of Answer and so
    // travels beside it.
    return std::pair(std::move(answer), stmt.Int(26));
  });
}

std::vector<ConversationItem> ConversationItems(Store& store, int64_t conversation_id) {
  // Carries the latest answer's id from the first read to the second step, as ConversationItem has
  // no place for it.
  struct Latest {
    ConversationItem item;
    int64_t answer_id = 0;
  };
  // Read every row and close the result set before reading the answers.
  std::vector<Latest> rows = store.Read([&](Conn& conn) {
    // The inner query sorts newest first so that its LIMIT keeps the newest questions; the outer
    // one puts those back in ascending id order. COUNT(a.id) skips the NULL row that the left join
    // makes for a question without answers, where COUNT(*) would give 1. A question with answers 7
    // and 12 yields 12 and 2; one with none yields 0 and 0.
    Stmt stmt = conn.Prepare(
        "SELECT * FROM (SELECT q.id, q.conversation_id, q.user_id, q.source_id, q.text, "
        "q.asked_by, q.created_at, COALESCE(MAX(a.id), 0), COUNT(a.id) "
        "FROM questions q LEFT JOIN answers a ON a.question_id = q.id "
        "WHERE q.conversation_id = ? GROUP BY q.id ORDER BY q.id DESC LIMIT ?) ORDER BY 1");
    stmt.BindAll(conversation_id, kMaxOpenedQuestions);
    std::vector<Latest> out;
    while (stmt.Step()) {
      out.push_back({.item = {.question = ScanQuestion(stmt, 0), .answers = stmt.Int(8)},
                     .answer_id = stmt.Int(7)});
    }
    return out;
  });
  std::vector<ConversationItem> items;
  items.reserve(rows.size());
  for (Latest& row : rows) {
    // An id of 0 means that the question has no answers, and `answer` stays empty. Otherwise this
    // is one more read per question, up to 200 for a full conversation. The asker's id that
    // AnswerById also returns is dropped.
    if (row.answer_id != 0) row.item.answer = AnswerById(store, row.answer_id).first;
    items.push_back(std::move(row.item));
  }
  return items;
}

// A result of 0 can mean an empty conversation or a failed read, so it must not be taken as proof
// that there are no questions.
int64_t ConversationQuestions(Store& store, int64_t conversation_id) noexcept {
  try {
    return store.Read([&](Conn& conn) {
      return conn
          .QueryInt("SELECT COUNT(*) FROM questions WHERE conversation_id = ?", conversation_id)
          .value_or(0);
    });
  } catch (const std::exception&) {
    return 0;  // noexcept: a count for display; a failed read shows none
  }
}

}  // namespace ks::store
