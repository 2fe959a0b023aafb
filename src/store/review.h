// File: store/review.h
//
// The review queue (`review_items`): a person's correction of a wrong answer, a request that
// an expert write the query, or an attention item of the nightly checks. Items are filed
// "waiting", may be refreshed while they wait, and are approved or dismissed by an
// administrator (a dismissed one can be reopened); a person sees and withdraws their own
// waiting corrections.
//
// The three JSON fields (`tapped`, `assumed`, `fix`) are kept as text and passed through
// unread, except the `answer_id` of a fix, which finds the item to refresh. Every change is one
// statement that tests the item's status, so two deciders of one item cannot both succeed.
// Failures throw the store's errors; a missing row, or one in the wrong status or of another
// person, is NotFound ("not found"). Thread-safe.
//
// Example:
//   store::ReviewItem item{.feedback_id = f.id, .answer_id = 7, .source_id = 1,
//                          .tapped = R"({"verdict":"down"})"};
//   store::AddReviewItem(store, item);                      // waiting, user of the feedback
//   auto waiting = store::WaitingReviewForFix(store, 9, 2);  // a fix naming answer 9
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

// Longest decision note kept, in bytes.
inline constexpr size_t kMaxReviewNote = 2000;

struct ReviewItem {
  int64_t id = 0;
  int64_t feedback_id = 0;  // 0 when none
  int64_t answer_id = 0;    // 0 when none
  int64_t source_id = 0;    // 0 when none
  std::string status = {};  // "waiting", "approved" or "dismissed"
  std::string tapped = {};  // raw JSON
  std::string assumed = {};
  std::string fix = {};
  absl::Time created_at;
  std::string kind = {};  // "correction", "expert" or "attention"
};

// {"id", "feedback_id", "answer_id", "source_id", "status", "tapped", "assumed", "fix",
// "created_at", "kind"}, the JSON fields as the JSON they hold.
nlohmann::ordered_json ToJson(const ReviewItem& item);

// Files a waiting item (an empty kind is "correction"; empty JSON fields "{}"; ids of 0 as
// NULL); its user is the user of its feedback row, read inside the same statement. Sets the
// id, status and creation time.
void AddReviewItem(Store& store, ReviewItem& item);

// The newest items of `status` (every status when empty), at most `limit` (100 when below 1).
std::vector<ReviewItem> ReviewItems(Store& store, std::string_view status, int limit);

// The newest waiting "correction" or "expert" item of `user_id` whose fix names `answer_id` as
// its answer: the person's own correction that produced that answer. Nothing when none.
std::optional<ReviewItem> WaitingReviewForFix(Store& store, int64_t answer_id, int64_t user_id);

// Refreshes a waiting item: the new feedback id, tapped and fix (empty as "{}"), `assumed`
// merged with `assumed_patch` (an RFC 7396 merge patch; empty changes nothing), and `kind`
// unless the item is "expert". NotFound when no waiting item has that id.
void RetapReviewItem(Store& store, int64_t id, int64_t feedback_id, std::string_view kind,
                     std::string_view tapped, std::string_view fix, std::string_view assumed_patch);

// One item with what the queue's list and detail show.
struct ReviewDetail {
  ReviewItem item;
  std::string safety_replay = "{}";
  std::string note = {};
  std::string published = "{}";
  std::string decided_by = {};  // display name, else user name, else empty
  std::optional<absl::Time> decided_at;
  int64_t user_id = 0;  // the item's own user, else its feedback's, else 0
  std::string user_name = {};
  std::string source_name = {};
  std::string expert = "{}";
};

// The item's keys at the top level, then "safety_replay", "note", "published", "decided_by",
// "decided_at" (the zero time while undecided), "user_id", "user_name", "source_name",
// "expert".
nlohmann::ordered_json ToJson(const ReviewDetail& detail);

struct ReviewFilter {
  std::string status = {};  // "" every status, "done" approved or dismissed, else exactly it
  int64_t source_id = 0;    // 0 every source
  int limit = 0;            // 1 to 500; anything else means 100
  int offset = 0;
};

struct ReviewPage {
  std::vector<ReviewDetail> items;  // newest first
  int64_t total = 0;                // every item that passes the filter
};

ReviewPage ReviewList(Store& store, const ReviewFilter& filter);
// NotFound when there is no such item.
ReviewDetail Review(Store& store, int64_t id);

// Sets the fix and the safety replay ("{}" when empty), whatever the status.
void SaveReplay(Store& store, int64_t id, std::string_view fix, std::string_view replay);
// Decides a waiting item: "approved" or "dismissed", by `decided_by` (0: nobody), with the
// note cut to kMaxReviewNote bytes, the fix when not empty and what was published. NotFound
// unless the item waits.
void DecideReview(Store& store, int64_t id, std::string_view decision, int64_t decided_by,
                  std::string_view note, std::string_view fix, std::string_view published);
// The same two inside a transaction the caller holds on `conn`; `now` as Store::Now writes it.
// DecideReviewOn returns whether the item was still waiting (and is now decided).
void SaveReplayOn(Conn& conn, int64_t id, std::string_view fix, std::string_view replay);
bool DecideReviewOn(Conn& conn, std::string_view now, int64_t id, std::string_view decision,
                    int64_t decided_by, std::string_view note, std::string_view fix,
                    std::string_view published);
// Puts a dismissed item back to waiting. NotFound unless it is dismissed.
void ReopenReview(Store& store, int64_t id);
// Waiting items of every kind and source; 0 when the read fails.
int64_t WaitingCount(Store& store);

// A typed question with its latest good top-level answer, for the replay of a fix.
struct RecentQuestion {
  int64_t question_id = 0;
  std::string text = {};     // as asked
  std::string choices = {};  // JSON text of the answer's choices
  std::string sql = {};
  int64_t answer_id = 0;
};
// The source's typed questions asked at or after `since`, newest first, each with its newest
// answer that ran ("ok") and has no parent; questions without one are left out. Typings that
// differ only in letter case and spacing appear once, as the newest. Stops at `maximum` kept
// (no limit when 0 or less).
std::vector<RecentQuestion> RecentQuestions(Store& store, int64_t source_id, absl::Time since,
                                            int maximum);
// The average model time, in whole milliseconds, of the source's newest 100 answers that used a
// model; 0 when there is none or the read fails (it only feeds an estimate).
int64_t TypicalModelMillis(Store& store, int64_t source_id);

// A waiting item of a person on one source, for the answer road.
struct PendingCorrection {
  int64_t review_id = 0;
  std::string assumed = {};
  std::string fix = {};
  absl::Time created_at;
  std::string kind = {};
  std::string expert = {};
};
// The user's waiting items on the source, every kind, newest first, at most 200.
std::vector<PendingCorrection> PendingCorrections(Store& store, int64_t user_id, int64_t source_id);

// A person's own waiting correction, as the browser lists it.
struct MyCorrection {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string question = {};  // the "question" of the item's assumed object
  absl::Time created_at;
};
nlohmann::ordered_json ToJson(const MyCorrection& correction);
// The user's own waiting items of kind "correction", newest first, at most 500.
std::vector<MyCorrection> MyCorrections(Store& store, int64_t user_id);
// Deletes the item while it waits and is the user's own; NotFound otherwise.
void WithdrawCorrection(Store& store, int64_t id, int64_t user_id);

}  // namespace ks::store
