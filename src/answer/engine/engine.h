// File: answer/engine/engine.h
//
// The answer engine takes one question through the whole road: length and hourly limit,
// refusal of questions that ask to change data, the source and its vocabulary, the stored
// question, who reads it (the person's choices, SQL sent with the request, an industry pack's
// "cannot answer" topic, a pending correction, a verified answer, the rule-based reader, the
// language model), the checked choices, the query, the shaping, the stored answer and the card
// with its trust figures. Every call to Ask leaves one question entry in the activity record.
// Compute is the short road for background work (boards, briefs, the learning engine): stored
// choices or SQL run as the system user, nothing stored or recorded.
//
// One engine per application object; what it uses of the application comes in as an
// EngineServices record (services.h), whose pointees must outlive it.
// Thread-safe: Ask and Compute run concurrently; the road takes no engine-wide lock. The
// verified-answers provider and the model reader are replaced through their setters, which are
// safe at any time.
//
// Example:
//   Engine engine(EngineServicesOf(app));  // app/engine_services.h
//   Card card = engine.Ask(ctx, {.user = user, .session_key = key, .question = "sales by region"});
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/services.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/card.h"
#include "answer/engine/model_reader.h"
#include "answer/engine/verified.h"
#include "answer/vocab.h"
#include "base/clock.h"
#include "base/context.h"
#include "store/users.h"

namespace ks::answer {

class VocabSource;

// The arguments of one question.
struct Request {
  std::optional<store::User> user = {};
  std::string session_key = {};  // the result-area key of the browser session
  std::string question = {};
  int64_t source_id = 0;                // 0 when none is named
  std::optional<Choices> choices = {};  // the browser's choices
  std::string asked_by = {};            // "typed", "build", "tap", "chip", "fix", ...
  int64_t conversation_id = 0;          // 0 for a new conversation
  int64_t question_id = 0;              // an existing question to answer again
  int64_t parent_answer_id = 0;         // the answer this one refines
  bool not_reviewed = false;            // rests on the person's own unreviewed correction
  std::string sql = {};                 // SQL to run instead of reading the question
};

// The system user background work runs as: id 0, "system", role "user".
store::User SystemUser();
// The result-area key of background work.
inline constexpr char kSystemSessionKey[] = "system-refresh";

class Engine {
 public:
  // What `services` points to must outlive the engine. The engine starts with NoVerified, the
  // language-model reader (LlmReader) and the system clock.
  explicit Engine(EngineServices services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Answers one question; throws the coded error of a refusal or failure (never both).
  Card Ask(const Context& ctx, const Request& request);

  // The card that stored choices (winning when both are given) or stored SQL give today, run
  // as the system user. "KS3-3006" for a switched-off source, "KS3-2010" for choices that no
  // longer fit, "KS3-5002" ("nothing to compute") with neither.
  Card Compute(const Context& ctx, int64_t source_id, const std::optional<Choices>& choices,
               std::string_view sql);

  // Asks an owned answer (Owned of feedback.h) again with changed choices, as its child. The
  // choices must stay on the answer's source ("KS3-5002" otherwise); the rerun counts against
  // the hourly limit like any question. `asked_by` defaults to "chip".
  Card Rerun(const Context& ctx, const store::User& user, const std::string& session_key,
             int64_t answer_id, const std::optional<Choices>& choices, std::string asked_by);

  // Makes and stores an expert's answer for `asker`: a child of the asker's answer `answer_id`
  // in its conversation, answered by running `sql` as the asker (so personal columns are masked
  // as they see them) under kSystemSessionKey, with the expert's verified badge and nothing
  // kept in the result area. "KS3-2006" for a blank query, "KS3-5004" ("no such answer") for an
  // answer that is gone or not the asker's; a failed run is recorded on the new answer and its
  // coded error thrown; the errors of opening the source pass through.
  Card ExpertAnswer(const Context& ctx, const store::User& asker, int64_t answer_id,
                    std::string_view sql, const store::User& expert);

  // The error to show when the model that a question needs is not there: a "KS3-4004", or a
  // failure to reach the model (llm::Unavailable anywhere in its chain, which is logged),
  // becomes a new "KS3-4004" with help and up to four ready questions of the source's home
  // page; any other error comes back unchanged. The help also says what of the question was
  // read (`reading`, when one was made) and which words were not: extras "understood" and
  // "not_understood", lists of texts, empty when nothing is known.
  std::exception_ptr NoModelHelp(const Context& ctx, int64_t source_id, std::exception_ptr error,
                                 const Parsed* reading = nullptr, const Vocab* vocab = nullptr);

  // The calendar of today: the financial-year start and today's date from the engine's clock.
  Calendar TodayCalendar(const Context& ctx) const;

  // The question builder's vocabulary of a source the user may see, with its ready-made cards
  // and periods. The data's range is the refresh state's; for a file source without one it is
  // looked up in the data, so that old data offers its own periods rather than empty ones.
  nlohmann::ordered_json BuilderVocabulary(const Context& ctx, const store::User& user,
                                           int64_t source_id);

  void SetVerified(std::shared_ptr<Verified> verified);
  std::shared_ptr<Verified> verified() const;
  // Where the language model reads questions and writes SQL; none until one is plugged in.
  void SetModelReader(std::shared_ptr<ModelReader> reader);
  std::shared_ptr<ModelReader> model_reader() const;
  // `clock` must outlive the engine.
  void SetClock(const Clock& clock);
  const Clock& clock() const;

  const EngineServices& services() const { return services_; }
  VocabSource& vocab() const { return *vocab_; }

 private:
  struct Road;
  friend struct Road;

  const EngineServices services_;
  std::unique_ptr<VocabSource> vocab_;
  mutable std::mutex mu_;
  std::shared_ptr<Verified> verified_;   // guarded by mu_
  std::shared_ptr<ModelReader> reader_;  // guarded by mu_
  const Clock* clock_;                   // guarded by mu_
};

// Renews the relative periods of stored choices for the calendar's today.
void RefreshRelative(Choices& choices, const Calendar& calendar);

}  // namespace ks::answer
