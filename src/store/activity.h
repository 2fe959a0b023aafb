// File: store/activity.h
//
// The activity record: one entry per question, model call, download, feedback
// or view, in table `activity`. Entries are only appended; each carries a
// SHA-256 over its own fields and the hash of the entry before it, so that an
// entry changed, added or removed outside the program breaks the chain there.
//
// AppendActivity stamps the time, chains the hash and inserts the row in one
// write transaction. CheckActivityChain walks the chain from the first entry
// (after the retention anchor) or from the last good checkpoint.
// RemoveActivityBefore is retention: it removes old entries, model calls and
// flags, and keeps the rest checkable by moving the anchor.
//
// A deleted user's entries lose their `user_id` (the schema clears it). The
// deletion is recorded (RecordUserDeletion) so that the check can still match
// those entries against the id they were hashed with, while a cleared id of a
// user who still exists counts as tampering.
//
// Thread-safe, like Store.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

// Settings rows that belong to the chain.
inline constexpr std::string_view kActivityAnchorKey = "activity.anchor";
inline constexpr std::string_view kActivityCheckedKey = "activity.checked";
inline constexpr std::string_view kActivityFullCheckKey = "activity.full_check";
inline constexpr std::string_view kActivityDeletedUsersKey = "activity.deleted_users";

struct ActivityEntry {
  int64_t id = 0;
  absl::Time at = absl::UnixEpoch();
  int64_t user_id = 0;  // 0: no user
  std::string username = {};
  std::string kind = {};  // "question", "ai_call", "download", "feedback" or "view"
  std::string trace = {};
  int64_t question_id = 0;  // 0: none
  std::string source_name = {};
  std::string text = {};
  nlohmann::json detail = nlohmann::json::object();
  std::string hash = {};
  // The detail's JSON text exactly as stored and hashed.
  std::string raw_detail = {};
};

// JSON form for the activity pages: user_id, trace, question_id,
// source_name and text are left out when empty or 0.
nlohmann::ordered_json ToJson(const ActivityEntry& entry);

struct ChainCheck {
  int64_t entries = 0;
  int64_t checked = 0;
  bool full = false;
  bool ok = true;
  int64_t broken_at = 0;  // 0: nothing broken
  std::optional<absl::Time> first = {};
  std::optional<absl::Time> last = {};
  std::optional<absl::Time> last_full = {};
  bool last_full_ok = false;
};

nlohmann::ordered_json ToJson(const ChainCheck& check);

struct ActivityFilter {
  int64_t user_id = 0;      // 0: everyone
  std::string source = {};  // empty: all
  std::string by = {};      // an answered_by value; empty: all
  std::optional<absl::Time> since = {};
  std::optional<absl::Time> until = {};
  std::string text = {};  // search words
  int limit = 0;          // 1 to 500; anything else means 100
  int offset = 0;
};

// The trust figures of an answer, from its question entry.
struct AnswerTrust {
  int64_t entry_id = 0;
  int64_t ai_calls = 0;
  int64_t sent_bytes = 0;
  bool cloud = false;
};

struct ActivityPage {
  std::vector<ActivityEntry> entries = {};
  int64_t total = 0;
};

// The chain hash of one entry: SHA-256, as 64 lowercase hex digits, of the
// compact JSON array [previous, time, user id, user name, kind, trace,
// question id, source name, text, detail text]. The time is written in UTC
// with up to nine fraction digits, trailing zeros dropped.
std::string ActivityHash(std::string_view previous, absl::Time at, int64_t user_id,
                         std::string_view username, std::string_view kind, std::string_view trace,
                         int64_t question_id, std::string_view source_name, std::string_view text,
                         std::string_view detail);

// Appends `entry` (id, at, hash and raw_detail are filled in here).
// A null detail is stored as "{}". Throws on a database failure; then nothing
// is written.
void AppendActivity(Store& store, ActivityEntry& entry);

// Checks the chain: from the first entry when `full`, else from the last good
// checkpoint (falling back to a full check when that no longer holds). A
// mismatch is a result, never an error.
ChainCheck CheckActivityChain(Store& store, bool full);

// One entry; NotFound when there is none.
ActivityEntry ActivityEntryById(Store& store, int64_t id);
// The entries of one trace in id order; empty for an empty trace id.
std::vector<ActivityEntry> ActivityTrace(Store& store, std::string_view trace);
// The entries with from <= at < to, in id order.
std::vector<ActivityEntry> ActivityRange(Store& store, absl::Time from, absl::Time to);
// Calls fn for each entry with from <= at < to in id order; an exception
// thrown by fn stops the walk and travels on.
void EachActivity(Store& store, absl::Time from, absl::Time to,
                  const std::function<void(const ActivityEntry&)>& fn);
// The oldest entry time below `before`; nothing when there is none.
std::optional<absl::Time> OldestActivity(Store& store, absl::Time before);
int64_t CountActivity(Store& store, absl::Time from, absl::Time to);
// The hash that precedes entry `id` in the chain: that of the entry with the
// highest id below it, else the anchor (empty when there is none).
std::string ActivityBefore(Store& store, int64_t id);
// One page of question entries, newest first, with the total that match.
ActivityPage ActivityQuestions(Store& store, const ActivityFilter& filter);

// Retention: removes the entries, model calls and flags older than `before`
// and sets the anchor to the hash of the newest removed entry. Returns the
// number of entries removed; with no entry older than `before` nothing at all
// is removed.
int64_t RemoveActivityBefore(Store& store, absl::Time before);

// Records, inside the caller's transaction, that `user_id` is about to be
// deleted, so that the chain check can still match the user's entries once
// the schema has cleared their user id. Does nothing when the user has no
// entries.
void RecordUserDeletion(Store& store, Conn& conn, int64_t user_id);

// LIKE pattern "%word%" with "\", "%" and "_" escaped by a backslash.
std::string LikeContains(std::string_view word);

}  // namespace ks::store
