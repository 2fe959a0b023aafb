// File: activity/recorder.h
//
// The activity recorder composes the activity record: one entry per question
// asked, per model call and per download or feedback event, each model call
// stored in full beside its entry, and a privacy flag when a personal value
// the person typed into a question was passed on to a model. Appending,
// chaining and storing are the store's work (store/activity.h,
// store/ai_calls.h); every appended entry is then handed to the forwarding
// sink (syslog), if one is set.
//
// A question is tied to its model calls by a trace: the answer engine opens
// one with Begin, passes the returned CallContext to everything it calls, and
// reports the outcome with Question. Calls made under that context are
// observed by Observe and added to the trace.
//
// Nothing here reports an error to the caller: a failure to record is logged
// as a warning and the question or call goes on. Thread-safe: one question's
// calls may be observed from several threads at once.
#pragma once

#include <absl/time/time.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/slog/slog.h"
#include "store/activity.h"
#include "store/ai_calls.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::activity {

// Requests and replies are stored up to this many bytes, then cut.
inline constexpr size_t kMaxStoredText = 524288;
inline constexpr std::string_view kCutNotice = "\n[\u2026 cut: the record keeps the first 512 KB]";

// One question's trace: its id, asker, text and the model calls made for it.
class Trace {
 public:
  Trace(std::string id, std::optional<store::User> user, std::string question, absl::Time started)
      : id_(std::move(id)),
        user_(std::move(user)),
        question_(std::move(question)),
        started_(started) {}

  const std::string& id() const { return id_; }
  const std::optional<store::User>& user() const { return user_; }
  const std::string& question() const { return question_; }
  // The engine may replace the question with the one finally read.
  // REQUIRES: no call is being observed at the same time.
  void set_question(std::string question) { question_ = std::move(question); }
  absl::Time started() const { return started_; }

  // A copy of the calls made so far, in the order they were observed.
  std::vector<store::AiCall> Calls() const;
  void AddCall(const store::AiCall& call);
  // True the first time only: a question raises at most one flag.
  bool TakeFlag() { return !flagged_.exchange(true); }

 private:
  const std::string id_;
  const std::optional<store::User> user_;
  std::string question_;
  const absl::Time started_;
  mutable std::mutex mu_;
  std::vector<store::AiCall> calls_;  // guarded by mu_
  std::atomic<bool> flagged_ = false;
};

// What travels with a request or a background job: the acting user, the job's
// name, the current trace, and what the model call being made is for.
struct CallContext {
  std::optional<store::User> user = {};
  std::string job = {};
  std::shared_ptr<Trace> trace = {};
  std::string purpose = {};
};

// One finished model call as the model access layer reports it.
struct SentCall {
  absl::Time start = absl::UnixEpoch();
  absl::Duration took = absl::ZeroDuration();
  bool embed = false;
  std::string provider = {};
  std::string model = {};
  std::string host = {};
  bool cloud = false;
  int status = 0;  // HTTP status; 0 when no answer came
  std::string request = {};
  std::string response = {};
  std::string error = {};  // empty when the call succeeded
};

// What the answer engine reports of one question.
struct Asked {
  int64_t question_id = 0, conversation_id = 0, answer_id = 0, source_id = 0;
  std::string source_name = {};
  std::string asked_by = {};  // how the question was put ("typed", "build", ...)
  // Who read it: "verified", "model", "sql", "" (nobody), anything else: the reader.
  std::string read_by = {};
  std::string status = {};      // "failed" and "unanswerable" have a meaning here
  std::string error_code = {};  // "KS3-nnnn" when it failed with a coded error
  std::string error = {};
  int64_t row_count = 0;
  int64_t millis = 0;
  std::string sql = {};
  std::string model = {};
  std::string verified_by = {};
  bool please_check = false;
  std::vector<std::string> values = {};  // the text cells of the result rows
};

// Hands an appended entry on: severity, message id and payload.
using ForwardFn =
    std::function<void(int severity, std::string_view msg_id, const nlohmann::json& payload)>;

class Recorder {
 public:
  // `store` may be null: recording then does nothing. `dir` is the folder of
  // the monthly archives.
  Recorder(store::Store* store, slog::Logger log, std::filesystem::path dir);

  // Where appended entries go next; none by default. Set before sharing.
  void set_forward(ForwardFn forward) { forward_ = std::move(forward); }

  store::Store* store() const { return store_; }
  const slog::Logger& log() const { return log_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Opens a trace for a question (the text trimmed) and returns the context
  // that carries the user and the trace.
  static CallContext Begin(CallContext context, std::optional<store::User> user,
                           std::string_view question, absl::Time now);

  // Records one finished model call, its "ai_call" entry, and a privacy flag
  // when the trace's question carried personal values that went out in it.
  void Observe(const CallContext& context, const SentCall& sent);
  // Records the question entry of `trace`; nothing when it could not be.
  std::optional<store::ActivityEntry> Question(const std::shared_ptr<Trace>& trace,
                                               const Asked& asked);
  // Records a download, feedback or view entry.
  void Event(const CallContext& context, const std::optional<store::User>& user,
             std::string_view kind, int64_t question_id, nlohmann::json detail);

 private:
  void Flag(Trace& trace, const store::AiCall& call, std::string_view request);
  void Forward(const store::ActivityEntry& entry) const;

  store::Store* const store_;
  const slog::Logger log_;
  const std::filesystem::path dir_;
  ForwardFn forward_;
};

// How a question was answered, from its status and who read it.
std::string AnsweredBy(std::string_view status, std::string_view read_by, bool please_check);

// The result values worth looking for in requests: trimmed, more than 3 code
// points, not made only of digits and number signs, each kept once.
std::vector<std::string> DistinctValues(const std::vector<std::string>& values);

// The values (as DistinctValues keeps them) that stand in `request`, plainly
// or JSON-escaped, ignoring case, and not in `question`.
std::vector<std::string> ValuesIn(std::string_view request, const std::vector<std::string>& values,
                                  std::string_view question);

// `text` cut to at most `max_bytes` on a character boundary, followed by
// `suffix` when anything was cut.
std::string CutText(std::string_view text, size_t max_bytes, std::string_view suffix);

// The trust figures of an answer from its question entry.
std::optional<store::AnswerTrust> TrustOf(const std::optional<store::ActivityEntry>& entry);

}  // namespace ks::activity
