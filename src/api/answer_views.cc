#include "api/answer_views.h"

#include "access/visibility.h"
#include "errcodes/error.h"
#include "resultarea/area.h"

namespace ks::api {

const store::User& SignedIn(const Call& call) {
  if (!call.user) throw Fail("KS3-1001");
  return *call.user;
}

std::string SessionKeyOf(const Call& call) { return resultarea::SessionKey(call.token); }

nlohmann::ordered_json AnswerView(const store::Answer& answer, const store::User& user) {
  nlohmann::ordered_json out = store::ToJson(answer);
  if (!access::SeesSql(&user)) {
    out["sql"] = "";
    out["ran_sql"] = "";
  }
  return out;
}

nlohmann::ordered_json TrustJson(const store::AnswerTrust& trust) {
  return {{"entry_id", trust.entry_id},
          {"ai_calls", trust.ai_calls},
          {"sent_bytes", trust.sent_bytes},
          {"cloud", trust.cloud}};
}

}  // namespace ks::api
