// File: api/answer_views.h
//
// What the answer and conversation routes share: the signed-in person of a call, the
// result-area key of the call's session, a stored answer as that person may see it (its SQL
// only from power users up) and the trust figures of an answer. Stateless.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "api/call.h"
#include "store/activity.h"
#include "store/conversations.h"
#include "store/users.h"

namespace ks::api {

// The signed-in user; "KS3-1001" when the call has none.
const store::User& SignedIn(const Call& call);

// The result-area key of the call's session.
std::string SessionKeyOf(const Call& call);

// The answer as `user` may see it: "sql" and "ran_sql" empty below power user.
nlohmann::ordered_json AnswerView(const store::Answer& answer, const store::User& user);

// {"entry_id", "ai_calls", "sent_bytes", "cloud"}.
nlohmann::ordered_json TrustJson(const store::AnswerTrust& trust);

}  // namespace ks::api
