// File: api/answer_views.h
//
// What the answer and conversation routes share: the signed-in person of a call, the
// result-area key of the call's session, a stored answer as that person may see it (its SQL
// only from power users up), the source and reading chips of a reopened answer, and the trust
// figures of an answer. Stateless apart from ReopenedReadings, which lives for one call.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "answer/assembly/source_road.h"
#include "answer/vocab.h"
#include "api/call.h"
#include "store/activity.h"
#include "store/conversations.h"
#include "store/users.h"

namespace ks::answer {
class Engine;
}  // namespace ks::answer

namespace ks::api {

// The signed-in user; "KS3-1001" when the call has none.
const store::User& SignedIn(const Call& call);

// The result-area key of the call's session.
std::string SessionKeyOf(const Call& call);

// The answer as `user` may see it: "sql" and "ran_sql" empty below power user.
nlohmann::ordered_json AnswerView(const store::Answer& answer, const store::User& user);

// The source of a stored answer and how its question was read, as its card first showed them,
// for one person reopening a conversation. Each source is opened once per call.
//
// Example:
//   ReopenedReadings readings(engine, call.context, user);
//   readings.AddTo(answer_json, answer);
class ReopenedReadings {
 public:
  ReopenedReadings(answer::Engine& engine, const Context& ctx, const store::User& user)
      : engine_(engine), ctx_(ctx), user_(user) {}

  // Adds "source" ({"id", "name", "kind", "plugin", "from"}) and "reading" (the chips of the
  // stored choices) to `out`. Nothing is added when the person may no longer see the source
  // or it cannot be opened now; "reading" is left out when the answer has no readable choices
  // naming a table (a declined question, a query in SQL).
  void AddTo(nlohmann::ordered_json& out, const store::Answer& answer);

 private:
  struct Seen {
    answer::OpenedSource opened;
    answer::Vocab vocab;
  };
  const Seen* SourceOf(int64_t source_id);

  answer::Engine& engine_;
  const Context& ctx_;
  const store::User& user_;
  std::map<int64_t, std::optional<Seen>> sources_;  // none: not to be shown
};

// {"entry_id", "ai_calls", "sent_bytes", "cloud"}.
nlohmann::ordered_json TrustJson(const store::AnswerTrust& trust);

}  // namespace ks::api
