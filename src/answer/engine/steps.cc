// The steps of the road that end it early or decide who reads the question: the failure
// recorder, the refusal of writes, unanswerable questions, industry pack topics, verified
// answers and the counting of dictionary rules.
#include <absl/strings/str_format.h>
#include <re2/re2.h>

#include "access/visibility.h"
#include "answer/assembly/vocab_source.h"
#include "answer/engine/road.h"
#include "base/text.h"
#include "brand/brand.h"
#include "industry/record.h"
#include "packs/industry.h"
#include "packs/packs.h"

namespace ks::answer {
namespace {

// Counted in bytes, so a question in accented letters reaches the limit sooner. A longer question
// is not tried as a follow-up and goes straight to the plain look-up.
constexpr size_t kMaxFollowUpBytes = 120;

// Matches only openings that lean on an earlier question: "ok, same for March" and "and what about
// Spain" match, while "sales for March" does not, since the pattern is tied to the start. The
// expression is compiled once, on first use.
const RE2& FollowUpPattern() {
  static const RE2 pattern(
      R"re((?i)^\s*(?:and\s+|now\s+|ok(?:ay)?,?\s+)?(?:(?:the\s+)?same\s+(?:thing\s+)?(?:for|but|with|in|over|during)\b|(?:what|how)\s+about\b|only\b|just\b|and\s+for\b|now\s+for\b|for\s+))re");
  return pattern;
}

// Decides whether Failed stores the row as "refused" or "failed"; the last code is the one
// RefuseWrite raises. A new refusal code has to be added here, or its answers are counted as
// failures.
bool Refusal(std::string_view code) {
  return code == "KS3-2001" || code == "KS3-2002" || code == "KS3-2009";
}

}  // namespace

// Turns whatever was thrown into a coded error, records it as this question's answer and hands it
// back; the error is returned, not thrown.
Error Engine::Road::Failed(std::exception_ptr error) {
  finished = true;
  const EngineServices& services = engine.services();
  Error coded = QueryError(error);
  row.status = Refusal(coded.id()) ? "refused" : "failed";
  row.error_code = std::string(coded.id());
  row.error_detail = coded.detail();
  // Has to come before AddAnswer, so that the stored failure also carries the model and its time.
  StampModel();
  int64_t answer_id = 0;
  try {
    store::AddAnswer(*services.store, row);
    answer_id = row.id;
  } catch (const std::exception& e) {
    // Best effort: the failure is still reported when its record cannot be stored.
    services.log.Warn("failed answer not recorded", {slog::Err("err", e)});
  }
  services.log.Info(
      "answer refused or failed",
      {slog::String("user", user != nullptr ? user->username : ""),
       slog::String("source", opened.stored.name), slog::String("error_code", row.error_code),
       slog::String("detail", row.error_detail)});
  // An answer_id of 0 tells the receiver that the failure could not be recorded.
  coded.WithExtra("conversation_id", card.conversation_id)
      .WithExtra("question_id", card.question_id)
      .WithExtra("answer_id", answer_id);
  // The SQL goes out only to a person allowed to see it, and only when the road got as far as
  // having some.
  if (access::SeesSql(user) && !row.sql.empty()) coded.WithExtra("sql", row.sql);
  return coded;
}

// Copies from the card to the row. Both endings that write the row, Failed and Store, call it just
// before writing.
void Engine::Road::StampModel() {
  row.model = card.model;
  row.llm_millis = card.llm_ms;
}

// Only fills the row; nothing is written until Store or Failed runs. A failure after the query
// therefore still records the SQL that ran and its counts.
void Engine::Road::RecordRun(const Ran& ran) {
  row.ran_sql = ran.ran_sql;
  row.row_count = ran.row_count;
  row.truncated = ran.truncated;
  row.query_millis = ran.query_millis;
  row.result_key = ran.result_id;
}

// Unlike Failed, lets an error from AddAnswer reach the caller, with `finished` already set. The
// total time is taken after the write and so includes it.
void Engine::Road::Store() {
  finished = true;
  StampModel();
  store::AddAnswer(*engine.services().store, row);
  card.answer_id = row.id;
  card.total_ms = MillisSince(start, clock);
}

// Leaves by throwing, never by returning. The question and its refusal are built here from the
// request, not from the road's card and row. Only the write of the answer is best effort: an error
// while finding the conversation or storing the question replaces the refusal.
void Engine::Road::RefuseWrite(const std::string& asked_by) {
  const EngineServices& services = engine.services();
  const int64_t conversation_id =
      services.sources->ConversationFor(*user, request.conversation_id, request.question);
  // The source is stored only when this person may use it.
  int64_t source_id = 0;
  // An id of 0 means no source. A source that cannot be found and one this person may not see both
  // end as 0, so the record does not tell them apart.
  if (request.source_id != 0) {
    try {
      const store::Source source = store::FindSource(*services.store, request.source_id, false);
      if (access::CanSee(user, &source)) source_id = source.id;
    } catch (const std::exception&) {
      // The refused question is stored without a source it cannot name.
    }
  }
  store::Question question{.conversation_id = conversation_id,
                           .user_id = user->id,
                           .source_id = source_id,
                           .text = request.question,
                           .asked_by = asked_by};
  // Comes before the answer is built, because the answer refers to question.id.
  store::AddQuestion(*services.store, question);
  Error error = Fail("KS3-2009", brand::Product() +
                                     " only reads data. To leave rows out of an answer, ask for "
                                     "example \"net sales excluding cancelled orders\".");
  store::Answer refused{.question_id = question.id,
                        .source_id = source_id,
                        .choices = "{}",
                        .status = "refused",
                        .error_code = "KS3-2009",
                        .error_detail = error.detail()};
  int64_t answer_id = 0;
  try {
    store::AddAnswer(*services.store, refused);
    answer_id = refused.id;
  } catch (const std::exception& e) {
    // Best effort: the refusal is still reported when its record cannot be stored.
    services.log.Warn("failed answer not recorded", {slog::Err("err", e)});
  }
  services.log.Info("question refused: it asks to change data",
                    {slog::String("user", user->username), slog::String("error_code", "KS3-2009")});
  error.WithExtra("conversation_id", conversation_id)
      .WithExtra("question_id", question.id)
      .WithExtra("answer_id", answer_id);
  throw error;
}

// Ends the road with an ordinary stored answer, not an error. A blank reason gets a general
// sentence in its place.
Card Engine::Road::Unanswerable(std::string_view reason) {
  const std::string why(TrimSpace(reason));
  card.status = "unanswerable";
  card.fit = "full";
  // Clears what earlier steps may have put on the card, so that no table, choices or rows stand
  // beside a headline saying there is no answer.
  card.choices.reset();
  card.table.reset();
  card.headline = "This data cannot answer that question.";
  card.supporting = why.empty() ? "Nothing in this source holds what was asked." : why;
  card.how = "I looked for it in every table of " + opened.stored.name + " and did not find it.";
  card.chart = Chart{.type = "table", .highlight = -1};
  card.columns.clear();
  card.rows.clear();
  row.status = "unanswerable";
  row.headline = card.headline;
  row.explanation = card.supporting;
  // Comes after the row has its texts, since it writes the row, and before the return, since it
  // puts the answer's id and total time on the card.
  Store();
  return card;
}

// Gives the pack's reason why the question's topic cannot be answered, or "" when there is no
// objection. One measure whose name or synonym names the topic is enough to lift it.
std::string Engine::Road::PackCannot() const {
  store::Store& store = *engine.services().store;
  const std::optional<industry::Record> record =
      industry::ParseRecord(store.Setting(industry::RecordKey(opened.stored.id), ""));
  if (!record || record->state != "applied") return "";
  const packs::Industry* pack = packs::FindIndustry(record->pack);
  // A disabled pack has no say even where the source's record still reads "applied".
  if (pack == nullptr || packs::Disabled(store.Setting("packs.disabled", "")).contains(pack->id)) {
    return "";
  }
  const packs::Cannot* topic = packs::CannotFor(*pack, card.question);
  if (topic == nullptr) return "";
  // A measure of this source that names the topic covers it.
  for (const StoreMeasure& measure : vocab->measures) {
    if (packs::Names(*topic, measure.name)) return "";
    for (const std::string& synonym : measure.synonyms) {
      if (packs::Names(*topic, synonym)) return "";
    }
  }
  return topic->why;
}

// Tries a follow-up first, then the plain look-up. An error in either counts as no match.
std::optional<VerifiedMatch> Engine::Road::Lookup(Verified& verified) const {
  // Follow-ups are an optional ability: the cast gives null for a Verified without it, and that
  // step is skipped.
  auto* follow_ups = dynamic_cast<FollowUps*>(&verified);
  if (follow_ups != nullptr && request.conversation_id != 0 &&
      card.question.size() <= kMaxFollowUpBytes &&
      RE2::PartialMatch(card.question, FollowUpPattern())) {
    bool owned = false;
    try {
      // Called only for its exception; the result is dropped. The conversation id comes from the
      // request, so it is checked against this user before FollowUp may use it.
      store::GetConversation(*engine.services().store, request.conversation_id, user->id);
      owned = true;
    } catch (const std::exception&) {
      // Not the person's conversation (or unreadable): no follow-up is looked for.
    }
    if (owned) {
      try {
        if (auto match = follow_ups->FollowUp(ctx, request.conversation_id, opened.stored.id,
                                              card.question)) {
          return match;
        }
      } catch (const std::exception&) {
        // Follow-ups are a shortcut: when they fail the question is read as usual.
      }
    }
  }
  try {
    return verified.Lookup(ctx, opened.stored.id, card.question);
  } catch (const std::exception&) {
    return std::nullopt;  // a failed lookup counts as no match
  }
}

// The rules change `choices` before anything is counted, so a failed count leaves them applied.
void Engine::Road::ApplyRulesCounted(Choices& choices) const {
  const std::vector<int64_t> applied = ApplyRules(*vocab, choices, calendar);
  if (applied.empty()) return;
  store::Store& store = *engine.services().store;
  try {
    // Read once, so that all rules applied to one question get the same time.
    const std::string now = store.Now();
    store.Write([&](store::Conn& conn) {
      for (int64_t rule_id : applied) {
        // The database does the adding, so two questions counting the same rule at once do not
        // overwrite each other's count.
        conn.Run("UPDATE rules SET usage_count = usage_count + 1, last_used_at = ? WHERE id = ?",
                 now, rule_id);
      }
    });
  } catch (const std::exception& e) {
    // Best effort: the usage count is a statistic; the answer stands without it.
    engine.services().log.Warn("rule use not counted", {slog::Err("err", e)});
  }
}

}  // namespace ks::answer
