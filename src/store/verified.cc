/*
 * Keeps the verified answers of each source in SQLite, with their embeddings, use counts and
 * retirement, plus a few queries on conversations and review items. Writers turn zero ids and
 * empty embeddings into NULL, and the shared row reader turns NULL back into zero or an empty
 * vector, so callers never handle NULL. An answer is added as active, and can then be retired and
 * restored by updates that check the present status. VerifiedVersion condenses the table into a
 * short stamp that callers compare to notice such changes.
 */
#include "store/verified.h"

#include <bit>
#include <cstring>

#include "base/clock.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::store {
namespace {

// Replaces only the empty text, so that the JSON columns written through it hold a document; other
// text passes as it is.
std::string OrEmptyJson(std::string_view json, std::string_view empty) {
  return std::string(json.empty() ? empty : json);
}

// The counterpart of NullIfZero in the writers: 0 stands for "none" in memory, NULL in the table.
int64_t IntOrZero(const Stmt& stmt, int column) {
  return stmt.IsNull(column) ? 0 : stmt.Int(column);
}

// A time that cannot be parsed becomes the Unix epoch, so callers see that value rather than an
// absent one.
absl::Time TimeOf(const Stmt& stmt, int column) {
  return ParseStoredTime(stmt.Text(column)).value_or(absl::UnixEpoch());
}

// The one column list of both readers, in ReadVerified's order.
constexpr std::string_view kSelect =
    "SELECT v.id, v.source_id, v.question, v.question_norm, v.choices, v.sql, v.expected, "
    "v.embedding, v.embedding_model, v.status, v.usage_count, v.last_used_at, "
    "COALESCE(v.verified_by, 0), COALESCE(NULLIF(u.display_name, ''), u.username, ''), "
    "v.verified_at, v.from_review_id, v.answer_id, v.params, v.expert, v.attention, "
    "v.checked_at FROM verified_answers v LEFT JOIN users u ON u.id = v.verified_by";

// Columns are read strictly in the order of kSelect, each line moving one further. A column added
// to one of them must be added at the same place in the other, or all later fields shift.
VerifiedAnswer ReadVerified(const Stmt& stmt) {
  VerifiedAnswer out;
  int column = 0;
  out.id = stmt.Int(column++);
  out.source_id = stmt.Int(column++);
  out.question = stmt.Text(column++);
  out.question_norm = stmt.Text(column++);
  out.choices = stmt.Text(column++);
  out.sql = stmt.Text(column++);
  out.expected = stmt.Text(column++);
  // The column is needed twice, for the NULL test and for the blob, so it is advanced separately
  // afterwards.
  const std::string blob = stmt.IsNull(column) ? "" : stmt.Blob(column);
  ++column;
  out.embedding = DecodeEmbedding(blob);
  // Marks a blob that does not end on a whole float: 10 bytes decode to two values with 2 bytes
  // left over, so this is true. A NULL or empty blob is not cut.
  out.embedding_cut = blob.size() % 4 != 0;
  out.embedding_model = stmt.Text(column++);
  out.status = stmt.Text(column++);
  out.usage_count = IntOrZero(stmt, column++);
  out.last_used_at = TimeOf(stmt, column++);
  out.verified_by = IntOrZero(stmt, column++);
  // The query picks the display name, or the user name when that is empty. With no matching user
  // the LEFT JOIN still returns the answer, with an empty name.
  out.verified_by_name = stmt.Text(column++);
  out.verified_at = TimeOf(stmt, column++);
  out.from_review_id = IntOrZero(stmt, column++);
  out.answer_id = IntOrZero(stmt, column++);
  out.params = stmt.Text(column++);
  out.expert = IntOrZero(stmt, column++) != 0;
  out.attention = stmt.Text(column++);
  out.checked_at = TimeOf(stmt, column++);
  return out;
}

}  // namespace

// Writes each float as four bytes, lowest first, by shifting rather than copying memory, so the
// blob is the same on any byte order. 1.0 has the bits 0x3F800000 and becomes 00 00 80 3F.
std::string EncodeEmbedding(const std::vector<float>& values) {
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (float value : values) {
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
  }
  return bytes;
}

std::vector<float> DecodeEmbedding(std::string_view bytes) {
  std::vector<float> values;
  values.reserve(bytes.size() / 4);
  // Written as at + 4 <= size because size - 4 would wrap around for a blob shorter than 4 bytes.
  // Leftover bytes at the end are ignored.
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    uint32_t bits = 0;
    for (int byte = 0; byte < 4; ++byte) {
      // The cast to unsigned char matters where char is signed: 0x80 would otherwise widen to
      // 0xFFFFFF80 and set all the higher bits too.
      bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + byte])) << (8 * byte);
    }
    values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

void AddVerified(Store& store, VerifiedAnswer& answer) {
  const absl::Time now = store.clock().Now();
  store.Write([&](Conn& conn) { AddVerifiedOn(conn, now, answer); });
}

// For callers already inside a write, who can add the answer together with other changes. `now`
// comes from them, so several rows can share one time.
void AddVerifiedOn(Conn& conn, absl::Time now, VerifiedAnswer& answer) {
  const std::string stamp = FormatStoredTime(now);
  const std::string embedding = EncodeEmbedding(answer.embedding);
  Stmt stmt = conn.Prepare(
      "INSERT INTO verified_answers (source_id, question, question_norm, choices, sql, "
      "expected, embedding, embedding_model, status, verified_by, verified_at, "
      "from_review_id, answer_id, params, expert, checked_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?, ?, ?, ?, ?)");
  // The binds must follow the order of the placeholders. Status is a literal in the SQL and takes
  // no number.
  int index = 0;
  stmt.Bind(++index, answer.source_id);
  // Only the stored text is cut; answer.question keeps its full length, so a later read may return
  // a shorter one.
  stmt.Bind(++index, CutUtf8(answer.question, kMaxVerifiedQuestion));
  stmt.Bind(++index, answer.question_norm);
  stmt.Bind(++index, OrEmptyJson(answer.choices, "{}"));
  stmt.Bind(++index, answer.sql);
  stmt.Bind(++index, OrEmptyJson(answer.expected, "{}"));
  // An answer without an embedding gets NULL rather than an empty blob; reading it back gives an
  // empty vector.
  if (embedding.empty()) {
    stmt.Bind(++index, Null{});
  } else {
    stmt.BindBlob(++index, embedding);
  }
  stmt.Bind(++index, answer.embedding_model);
  stmt.Bind(++index, NullIfZero(answer.verified_by));
  stmt.Bind(++index, stamp);
  stmt.Bind(++index, NullIfZero(answer.from_review_id));
  stmt.Bind(++index, NullIfZero(answer.answer_id));
  stmt.Bind(++index, OrEmptyJson(answer.params, "[]"));
  stmt.Bind(++index, answer.expert);
  stmt.Bind(++index, stamp);
  stmt.Run();
  // Written back so the caller's value matches the new row. If the surrounding transaction is
  // rolled back later, these fields stay set although the row is gone.
  answer.id = conn.LastInsertId();
  answer.status = "active";
  answer.verified_at = now;
  answer.checked_at = now;
}

std::vector<VerifiedAnswer> VerifiedFor(Store& store, int64_t source_id, bool active_only) {
  return store.Read([&](Conn& conn) {
    // "WHERE 1" is true for each row, so every condition can be added with AND. Source 0 means all
    // sources.
    std::string where = " WHERE 1";
    if (source_id != 0) where += " AND v.source_id = ?";
    if (active_only) where += " AND v.status = 'active'";
    Stmt stmt = conn.Prepare(StrCat(kSelect, where, " ORDER BY v.id"));
    // The status is a literal, so the source is the only placeholder and is number 1 whenever it
    // is there.
    if (source_id != 0) stmt.Bind(1, source_id);
    std::vector<VerifiedAnswer> out;
    while (stmt.Step()) out.push_back(ReadVerified(stmt));
    return out;
  });
}

VerifiedAnswer Verified(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(StrCat(kSelect, " WHERE v.id = ?"));
    stmt.Bind(1, id);
    if (!stmt.Step()) ThrowNotFound();
    return ReadVerified(stmt);
  });
}

void SetVerifiedEmbedding(Store& store, int64_t id, const std::vector<float>& embedding,
                          std::string_view model) {
  const std::string bytes = EncodeEmbedding(embedding);
  // Vector and model name change in one statement, so an embedding is never stored beside the name
  // of another model. An unknown id changes nothing and raises nothing.
  store.Write([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare("UPDATE verified_answers SET embedding = ?, embedding_model = ? WHERE id = ?");
    if (bytes.empty()) {
      stmt.Bind(1, Null{});
    } else {
      stmt.BindBlob(1, bytes);
    }
    stmt.Bind(2, model);
    stmt.Bind(3, id);
    stmt.Run();
  });
}

void VerifiedUsed(Store& store, int64_t id) {
  store.Write([&](Conn& conn) {
    // The database does the addition, so two uses at the same time both count; reading and writing
    // back a number could lose one.
    conn.Run(
        "UPDATE verified_answers SET usage_count = usage_count + 1, last_used_at = ? "
        "WHERE id = ?",
        store.Now(), id);
  });
}

void RetireVerified(Store& store, int64_t id, int64_t user_id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    // The status test lets a second call match no row, so it cannot overwrite who retired the
    // answer first and when. NotFound therefore means either no such answer or one not active.
    return conn.Run(
        "UPDATE verified_answers SET status = 'retired', retired_at = ?, retired_by = ? "
        "WHERE id = ? AND status = 'active'",
        store.Now(), NullIfZero(user_id), id);
  });
  if (changed == 0) ThrowNotFound();
}

void RestoreVerified(Store& store, int64_t id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    // The reverse of RetireVerified: it matches only retired rows and clears both retirement
    // columns, leaving use count and verification as they were.
    return conn.Run(
        "UPDATE verified_answers SET status = 'active', retired_at = NULL, retired_by = NULL "
        "WHERE id = ? AND status = 'retired'",
        id);
  });
  if (changed == 0) ThrowNotFound();
}

// Replaces the earlier text and always renews checked_at, so an empty `attention` records a check
// that leaves no remark.
void SetVerifiedCheck(Store& store, int64_t id, std::string_view attention) {
  store.Write([&](Conn& conn) {
    conn.Run("UPDATE verified_answers SET attention = ?, checked_at = ? WHERE id = ?",
             CutUtf8(attention, kMaxVerifiedAttention), store.Now(), id);
  });
}

std::string VerifiedVersion(Store& store) noexcept {
  try {
    return store.Read([&](Conn& conn) {
      // Adding, retiring and restoring each move a part of the stamp: with three active answers,
      // ids 1 to 3 and none ever retired, "3|3||3" turns into "3|3|<time>|2" once one is retired.
      // A new embedding, use count or attention text does not show.
      Stmt stmt = conn.Prepare(
          "SELECT COUNT(*), COALESCE(MAX(id), 0), COALESCE(MAX(retired_at), ''), "
          "COALESCE(SUM(status = 'active'), 0) FROM verified_answers");
      // An aggregate without GROUP BY returns one row even for an empty table, so the result of
      // Step needs no test.
      stmt.Step();
      return StrCat(stmt.Int(0), "|", stmt.Int(1), "|", stmt.Text(2), "|", stmt.Int(3));
    });
  } catch (...) {
    // A stamp that cannot be read is the empty table's: callers only compare stamps.
    return "0|0||0";
  }
}

LastVerified LastVerifiedInConversation(Store& store, int64_t conversation_id) {
  return store.Read([&](Conn& conn) {
    // Looks at the newest successful answer alone. If that one did not come from a verified
    // answer, verified_id is 0 and the question is still filled in; the search does not go back to
    // older ones.
    Stmt stmt = conn.Prepare(
        "SELECT COALESCE(a.verified_answer_id, 0), q.text FROM answers a "
        "JOIN questions q ON q.id = a.question_id "
        "WHERE q.conversation_id = ? AND a.status = 'ok' ORDER BY a.id DESC LIMIT 1");
    stmt.Bind(1, conversation_id);
    LastVerified out;
    if (stmt.Step()) {
      out.verified_id = stmt.Int(0);
      out.question = stmt.Text(1);
    }
    return out;
  });
}

void SetReviewExpert(Store& store, int64_t review_id, std::string_view expert_json) {
  const int64_t changed = store.Write([&](Conn& conn) {
    // Only a 'correction' changes its kind, to 'expert'. Any other kind is kept, so a repeated
    // call just replaces the expert JSON.
    return conn.Run(
        "UPDATE review_items SET expert = ?, "
        "kind = CASE WHEN kind = 'correction' THEN 'expert' ELSE kind END WHERE id = ?",
        OrEmptyJson(expert_json, "{}"), review_id);
  });
  if (changed == 0) ThrowNotFound();
}

int64_t OpenAttention(Store& store, std::string_view what, int64_t id) {
  return store.Read([&](Conn& conn) {
    // json_extract raises an error on malformed JSON, which the json_valid test is there to keep
    // out. The id is bound as a number and matches a JSON number, not the text "7". The newest
    // waiting item wins, and 0 means none.
    return conn
        .QueryInt(
            "SELECT id FROM review_items WHERE kind = 'attention' AND status = 'waiting' "
            "AND json_valid(assumed) AND json_extract(assumed, '$.what') = ? "
            "AND json_extract(assumed, '$.id') = ? ORDER BY id DESC LIMIT 1",
            what, id)
        .value_or(0);
  });
}

}  // namespace ks::store
