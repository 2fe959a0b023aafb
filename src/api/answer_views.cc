/*
 * Shapes stored answers for the routes that show them, according to who is asking. AnswerView
 * blanks the SQL by role, while ReopenedReadings adds where an answer came from and how its
 * question was read. AddTo gets the source through SourceOf, which opens it under the person's own
 * rights and keeps the outcome in sources_, so several answers from one source share a single
 * opening.
 */
#include "api/answer_views.h"

#include "access/visibility.h"
#include "answer/assembly/reading.h"
#include "answer/assembly/vocab_source.h"
#include "answer/choices.h"
#include "answer/engine/engine.h"
#include "base/errors.h"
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
  // The keys stay in the reply with empty text, so its shape is the same for every role.
  if (!access::SeesSql(&user)) {
    out["sql"] = "";
    out["ran_sql"] = "";
  }
  return out;
}

// Null means the source is not to be shown. The pointer leads into sources_ and stays valid as
// later sources are added, since map entries do not move.
const ReopenedReadings::Seen* ReopenedReadings::SourceOf(int64_t source_id) {
  auto found = sources_.find(source_id);
  if (found != sources_.end()) return found->second ? &*found->second : nullptr;
  // The empty entry goes in before the attempt, so a failed source is remembered and not tried
  // again for the next answer.
  std::optional<Seen>& seen = sources_[source_id];
  try {
    answer::OpenedSource opened = engine_.services().sources->SourceFor(ctx_, &user_, source_id);
    answer::Vocab vocab = engine_.vocab().Vocab(ctx_, opened);
    seen = Seen{std::move(opened), std::move(vocab)};
  } catch (const Error&) {
    // A source gone, hidden from this person or unreachable now: the answer is shown as stored.
    return nullptr;
  }
  return &*seen;
}

void ReopenedReadings::AddTo(nlohmann::ordered_json& out, const store::Answer& answer) {
  if (answer.source_id == 0) return;
  const Seen* seen = SourceOf(answer.source_id);
  if (seen == nullptr) return;
  std::optional<answer::Choices> choices;
  if (!answer.choices.empty()) {
    try {
      choices = answer::ParseChoices(answer.choices);
    } catch (const InvalidArgument&) {
      // Choices stored by an older reader that no longer read give no chips.
      choices.reset();
    }
  }
  // Without readable choices, or with none naming an origin, "from" falls back to "user".
  out["source"] = {{"id", seen->opened.stored.id},
                   {"name", seen->opened.stored.name},
                   {"kind", seen->vocab.kind},
                   {"plugin", seen->opened.stored.plugin},
                   {"from", choices && !choices->source_from.empty() ? choices->source_from
                                                                     : std::string("user")}};
  // A declined question or one asked in SQL was read into no table: it had no chips.
  if (!choices || choices->table.empty()) return;
  nlohmann::ordered_json reading = nlohmann::ordered_json::array();
  for (const answer::ReadChip& chip :
       answer::Reading(*choices, seen->vocab, seen->opened.stored.name)) {
    reading.push_back(chip);
  }
  out["reading"] = std::move(reading);
}

nlohmann::ordered_json TrustJson(const store::AnswerTrust& trust) {
  return {{"entry_id", trust.entry_id},
          {"ai_calls", trust.ai_calls},
          {"sent_bytes", trust.sent_bytes},
          {"cloud", trust.cloud}};
}

}  // namespace ks::api
