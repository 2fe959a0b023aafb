// File: store/verified.h
//
// Verified answers (`verified_answers`): a question an administrator or an expert approved
// with the reading and the SQL that answer it. The learning engine matches new questions to
// them; the nightly check writes its verdict on them. Also the three small operations on
// other tables that the same flows need: the expert's answer on a review item, the open
// attention item about a checked thing, and the verified answer behind a conversation's
// last good answer.
//
// Every operation is one statement. Failures throw the store's errors; a missing row, or one
// in the wrong status, is NotFound ("not found"). Thread-safe.
//
// Example:
//   store::VerifiedAnswer v{.source_id = 1, .question = "Sales by region",
//                           .question_norm = "sales by region", .sql = "SELECT ..."};
//   store::AddVerified(store, v);                       // v.id, status "active", times set
//   auto active = store::VerifiedFor(store, 1, true);   // ascending id
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

// Longest texts kept, in bytes (cut on a character boundary).
inline constexpr size_t kMaxVerifiedQuestion = 4000;
inline constexpr size_t kMaxVerifiedAttention = 1000;

struct VerifiedAnswer {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string question = {};
  std::string question_norm = {};  // the caller normalises it
  std::string choices = {};        // JSON; "{}" when empty
  std::string sql = {};
  std::string expected = {};          // JSON; "{}" when empty
  std::vector<float> embedding = {};  // empty when not computed
  bool embedding_cut = false;         // the stored value had 1 to 3 trailing bytes (read only)
  std::string embedding_model = {};
  std::string status = {};  // "active" or "retired"
  int64_t usage_count = 0;
  absl::Time last_used_at = absl::UnixEpoch();  // the epoch when never used
  int64_t verified_by = 0;                      // 0 when unknown
  std::string verified_by_name = {};            // display name, else user name, else ""
  absl::Time verified_at = absl::UnixEpoch();
  int64_t from_review_id = 0;
  int64_t answer_id = 0;
  std::string params = {};  // JSON list of placeholders; "[]" when empty
  bool expert = false;
  std::string attention = {};  // why the last nightly check failed; "" = fine
  absl::Time checked_at = absl::UnixEpoch();
};

// Stored form of an embedding: 4 little-endian IEEE 754 bytes per value, nothing else.
std::string EncodeEmbedding(const std::vector<float>& values);
// One value per whole 4 bytes; 1 to 3 trailing bytes are ignored.
std::vector<float> DecodeEmbedding(std::string_view bytes);

// Inserts an "active" answer verified and checked now (question cut to kMaxVerifiedQuestion
// in the row only). Sets the record's id, status and the two times.
void AddVerified(Store& store, VerifiedAnswer& answer);
// The same inside a transaction the caller holds on `conn`, stamped `now`.
void AddVerifiedOn(Conn& conn, absl::Time now, VerifiedAnswer& answer);
// The answers of a source (0: every source), only "active" ones when asked, ascending id.
std::vector<VerifiedAnswer> VerifiedFor(Store& store, int64_t source_id, bool active_only);
// One answer of any status; NotFound when there is none.
VerifiedAnswer Verified(Store& store, int64_t id);
// Replaces the embedding and its model; an unknown id changes nothing and is no error.
void SetVerifiedEmbedding(Store& store, int64_t id, const std::vector<float>& embedding,
                          std::string_view model);
// Counts one use now.
void VerifiedUsed(Store& store, int64_t id);
// "active" -> "retired" by `user_id` (0: nobody); NotFound unless the row is active.
void RetireVerified(Store& store, int64_t id, int64_t user_id);
// "retired" -> "active"; NotFound unless the row is retired.
void RestoreVerified(Store& store, int64_t id);
// Stores the nightly check's verdict (cut to kMaxVerifiedAttention) checked now.
void SetVerifiedCheck(Store& store, int64_t id, std::string_view attention);
// "rows|largest id|latest retirement|active rows": changes on add, retire and restore only.
// A failed read gives the stamp of an empty table.
std::string VerifiedVersion(Store& store) noexcept;

// The verified answer behind the newest good answer of a conversation.
struct LastVerified {
  int64_t verified_id = 0;  // 0 when that answer did not come from a verified answer
  std::string question = {};
};
LastVerified LastVerifiedInConversation(Store& store, int64_t conversation_id);

// Stores an expert's answer (JSON; "{}" when empty) on a review item; a "correction" item
// becomes "expert". NotFound when there is no such item.
void SetReviewExpert(Store& store, int64_t review_id, std::string_view expert_json);
// The newest waiting attention item about `what` ("view" or "verified") number `id`; 0 when
// none.
int64_t OpenAttention(Store& store, std::string_view what, int64_t id);

}  // namespace ks::store
