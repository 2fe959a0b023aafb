// File: store/ai_calls.h
//
// Model calls and privacy flags: every call made to a language model, with
// the texts sent and received, in `ai_calls`, and every question whose model
// request carried personal values the person typed, in `activity_flags`.
// Neither table is chained; the recorder appends an "ai_call" activity entry
// beside each call. Retention removes both with the activity entries
// (RemoveActivityBefore) and blanks old call texts earlier (PurgeAiCallText).
//
// Thread-safe, like Store.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct AiCall {
  int64_t id = 0;
  std::optional<absl::Time> at = {};  // nothing: now, when added
  std::string trace = {};
  int64_t user_id = 0;
  std::string username = {};
  std::string purpose = {};
  std::string kind = "chat";  // "chat" or "embed"
  std::string provider = {};
  std::string model = {};
  std::string host = {};
  bool cloud = false;
  std::string request = {};
  std::string response = {};
  int64_t request_bytes = 0;
  int64_t response_bytes = 0;
  std::string request_sha256 = {};
  int status = 0;  // HTTP status; 0 when no answer came
  std::string error = {};
  int64_t millis = 0;
  std::optional<absl::Time> purged_at = {};
};

nlohmann::ordered_json ToJson(const AiCall& call);

// One personal value found in a question: its kind and byte offsets.
struct FlagFound {
  std::string kind = {};
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const FlagFound&) const = default;
};

struct ActivityFlag {
  int64_t id = 0;
  std::optional<absl::Time> at = {};  // nothing: now, when added
  int64_t user_id = 0;
  std::string username = {};
  std::string trace = {};
  int64_t ai_call_id = 0;
  std::string question = {};
  std::vector<FlagFound> found = {};
  bool cloud = false;
  std::string provider = {};
  std::string status = "open";  // "open" or "coached"
  std::string coached_by = {};
  std::optional<absl::Time> coached_at = {};
};

nlohmann::ordered_json ToJson(const ActivityFlag& flag);

struct FlagFilter {
  std::string status = {};  // empty: all
  int64_t user_id = 0;      // 0: all
  std::optional<absl::Time> since = {};
  std::optional<absl::Time> until = {};
  int limit = 0;  // 1 to 500; anything else means 100
  int offset = 0;
};

struct FlagPage {
  std::vector<ActivityFlag> flags = {};  // newest first
  int64_t total = 0;
};

struct AiCallSummary {
  int64_t calls = 0, cloud = 0, local = 0, embeddings = 0, failed = 0;
  int64_t request_bytes = 0, response_bytes = 0;
};

struct AiHost {
  std::string host = {};
  std::string provider = {};
  bool cloud = false;
  int64_t calls = 0;
  int64_t request_bytes = 0, response_bytes = 0;
};

// Records one call; sets its id, and its time to now when it had none.
void AddAiCall(Store& store, AiCall& call);
// NotFound when there is none.
AiCall AiCallById(Store& store, int64_t id);
// The calls of one trace in id order; empty for an empty trace id.
std::vector<AiCall> AiCallsOfTrace(Store& store, std::string_view trace);
// The calls with from <= at < to in id order.
std::vector<AiCall> AiCallsRange(Store& store, absl::Time from, absl::Time to);
void EachAiCall(Store& store, absl::Time from, absl::Time to,
                const std::function<void(const AiCall&)>& fn);
// The oldest time below `before` among calls whose texts are not blanked yet.
std::optional<absl::Time> OldestAiCallText(Store& store, absl::Time before);
// Blanks request and response of the calls older than `before` that still
// have them; sizes, digest and the rest stay. Returns the number changed.
int64_t PurgeAiCallText(Store& store, absl::Time before);
// Totals of a period; a call with a status outside 200-299 counts as failed.
AiCallSummary AiCallTotals(Store& store, absl::Time from, absl::Time to);
// The hosts used in a period, most calls first.
std::vector<AiHost> AiHosts(Store& store, absl::Time from, absl::Time to);

// Records a flag with status "open"; sets its id, and its time to now when it
// had none.
void AddFlag(Store& store, ActivityFlag& flag);
FlagPage Flags(Store& store, const FlagFilter& filter);
// The number of flags of `status` per user name.
std::map<std::string, int64_t> FlagCounts(Store& store, std::string_view status);
// Marks a flag coached by `by`, or opens it again; NotFound for an unknown id.
void SetFlagCoached(Store& store, int64_t id, bool coached, std::string_view by);

}  // namespace ks::store
