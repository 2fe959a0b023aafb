// An expert's query sent to the person who asked, as a new answer card in their conversation.
#include "answer/assembly/vocab_source.h"
#include "answer/engine/road.h"
#include "base/errors.h"
#include "base/text.h"

namespace ks::answer {

// Fills a Road by hand and enters it at RunSqlCard, so the question text is carried along but not
// read again.
Card Engine::ExpertAnswer(const Context& ctx, const store::User& asker, int64_t answer_id,
                          std::string_view sql, const store::User& expert) {
  const std::string query(TrimSpace(sql));
  if (query.empty()) throw Fail("KS3-2006", "the expert's query is empty");
  std::pair<store::Answer, int64_t> owned;
  try {
    owned = store::AnswerById(*services_.store, answer_id);
  } catch (const NotFound&) {
    throw Fail("KS3-5004", "no such answer");
  }
  // Someone else's answer gives the same error as a missing one, so a caller cannot learn that the
  // id exists.
  if (owned.second != asker.id) throw Fail("KS3-5004", "no such answer");
  const store::Answer& old = owned.first;
  const store::Question question = store::QuestionById(*services_.store, old.question_id);
  // The result-area key must be the system one, because DropSystemResult below looks the result up
  // under that key.
  const Request request{.user = asker,
                        .session_key = kSystemSessionKey,
                        .question = question.text,
                        .source_id = old.source_id,
                        .asked_by = "expert",
                        .conversation_id = question.conversation_id,
                        .question_id = question.id,
                        .parent_answer_id = old.id};
  // The road's user points into request, which must therefore live until the query has run.
  Road road{.engine = *this,
            .ctx = ctx,
            .request = request,
            .user = &*request.user,
            .clock = clock(),
            .start = clock().Now(),
            .trimmed = question.text,
            .asked_by = "expert",
            .source_from = "user"};
  road.calendar = TodayCalendar(ctx);
  // The source is opened for the asker, not the expert, and has to be open before its vocabulary
  // can be fetched.
  road.opened = services_.sources->SourceFor(ctx, road.user, old.source_id);
  road.vocab = vocab_->SharedVocab(ctx, road.opened);

  const std::string name = expert.display_name.empty() ? expert.username : expert.display_name;
  // Read once, so that both times on the badge are equal.
  const absl::Time now = clock().Now();
  Card& card = road.card;
  card.conversation_id = question.conversation_id;
  card.question_id = question.id;
  card.parent_answer_id = old.id;
  card.question = question.text;
  card.asked_by = "expert";
  card.source = {.id = road.opened.stored.id,
                 .name = road.opened.stored.name,
                 .kind = road.vocab->kind,
                 .plugin = road.opened.stored.plugin,
                 .from = "user"};
  card.read_by = "verified";
  card.verified = VerifiedBadge{.by = name,
                                .at = now,
                                .checked_by = name,
                                .checked_at = now,
                                .question = question.text,
                                .expert = true};
  card.notes.push_back("The query for this answer was written by " + name + ".");
  // The stored row keeps an empty choices object, since SQL makes this answer, and links it to the
  // expert by id.
  road.row = {.question_id = question.id,
              .parent_answer_id = old.id,
              .source_id = road.opened.stored.id,
              .choices = "{}",
              .expert_by = expert.id};

  Card made = road.RunSqlCard(query);
  made.reading.clear();  // an expert's answer has no reading to change
  // This has to follow the run, which sets the id. It also clears the id on the card, so the asker
  // is not handed a reference to a dropped result.
  DropSystemResult(services_, made.result_id);
  return made;
}

}  // namespace ks::answer
