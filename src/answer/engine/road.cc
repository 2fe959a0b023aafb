// The road of one typed, built or SQL question, from what was asked to the answer card.
#include "answer/engine/road.h"

#include <absl/strings/str_join.h>

#include "answer/assembly/choice_words.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/anchor.h"
#include "answer/engine/counted_noun_held.h"
#include "answer/engine/follow_up.h"
#include "answer/engine/one_row_each.h"
#include "answer/engine/personal_reading.h"
#include "answer/engine/row_figures.h"
#include "answer/engine/same_rows_value.h"
#include "answer/engine/sampled_value_elsewhere.h"
#include "answer/engine/scaled_bounds.h"
#include "answer/engine/table_subject_held.h"
#include "answer/engine/unsampled_values.h"
#include "answer/reader.h"
#include "base/errors.h"
#include "base/text.h"
#include "llm/model.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxQuestionBytes = 2000;
constexpr int kModelExamples = 2;

VerifiedBadge BadgeOf(const VerifiedMatch& match) {
  return {.id = match.id,
          .by = match.checked_by,
          .at = match.checked_at,
          .checked_by = match.checked_by,
          .checked_at = match.checked_at,
          .question = match.question,
          .expert = match.expert};
}

}  // namespace

Card Engine::Road::Run() {
  Begin();
  try {
    return Answer();
  } catch (...) {
    // The runners record their own failures, and a failure to store the answer row has
    // nothing left to record it on.
    if (finished) throw;
    throw Failed(std::current_exception());
  }
}

void Engine::Road::Begin() {
  const EngineServices& services = engine.services();
  if (trimmed.empty() && !request.choices) throw Fail("KS3-2006");
  if (trimmed.size() > kMaxQuestionBytes) {
    throw Fail("KS3-5002", "the question is longer than 2,000 characters");
  }
  asked_by = !request.asked_by.empty() ? request.asked_by : (request.choices ? "build" : "typed");
  if (user == nullptr) throw Fail("KS3-1001");
  // Every run counts, refinements of an answer too: each one runs a query on the source.
  services.sources->AllowQuestion(*user);
  calendar = engine.TodayCalendar(ctx);
  if (!request.choices && WritesData(trimmed)) RefuseWrite(asked_by);

  int64_t source_id = request.source_id;
  if (source_id == 0 && request.choices) source_id = request.choices->source_id;
  source_from = "user";
  if (source_id == 0) {
    source_id = engine.vocab().PickSource(ctx, user, trimmed, calendar);
    source_from = "default";
  }
  if (request.parent_answer_id != 0) KeepToParent(source_id);
  opened = services.sources->SourceFor(ctx, user, source_id);
  vocab = engine.vocab().SharedVocab(ctx, opened);

  const std::string text = !trimmed.empty() ? trimmed : DescribeChoices(*request.choices, *vocab);
  store::Question question;
  if (request.question_id != 0) {
    question = store::QuestionById(*services.store, request.question_id);
  } else {
    question = {
        .conversation_id = services.sources->ConversationFor(*user, request.conversation_id, text),
        .user_id = user->id,
        .source_id = opened.stored.id,
        .text = text,
        .asked_by = asked_by};
    store::AddQuestion(*services.store, question);
  }

  row = {.question_id = question.id,
         .parent_answer_id = request.parent_answer_id,
         .source_id = opened.stored.id,
         .choices = "{}",
         .not_reviewed = request.not_reviewed};
  card.conversation_id = question.conversation_id;
  card.question_id = question.id;
  card.parent_answer_id = request.parent_answer_id;
  card.question = question.text;
  card.asked_by = asked_by;
  card.not_reviewed = request.not_reviewed;
  card.source = {.id = opened.stored.id,
                 .name = opened.stored.name,
                 .kind = vocab->kind,
                 .plugin = opened.stored.plugin,
                 .from = source_from};
}

void Engine::Road::KeepToParent(int64_t source_id) const {
  std::pair<store::Answer, int64_t> parent;
  try {
    parent = store::AnswerById(*engine.services().store, request.parent_answer_id);
  } catch (const NotFound&) {
    throw Fail("KS3-5004", "no such answer");
  }
  if (parent.second != user->id) throw Fail("KS3-5004", "no such answer");
  if (parent.first.source_id != 0 && parent.first.source_id != source_id) {
    throw Fail("KS3-5002", "the choices must stay on the answer's source");
  }
}

Card Engine::Road::Answer() {
  Understood reading;
  if (request.choices) {
    reading.choices = request.choices->Clone();
    MarkFrom(*reading.choices, "user");
    card.read_by = "user";
    if (request.parent_answer_id == 0 && (asked_by == "build" || asked_by == "tap")) {
      ApplyRulesCounted(*reading.choices);
    }
  } else if (!request.sql.empty()) {
    card.read_by = "sql";
    return RunSqlCard(request.sql);
  } else if (const std::string why = PackCannot(); !why.empty()) {
    card.read_by = "parser";
    return Unanswerable(why);
  } else if (std::optional<Card> ended = ReadQuestion(reading)) {
    return *std::move(ended);
  }
  return RunReading(std::move(reading));
}

std::optional<Card> Engine::Road::ReadQuestion(Understood& reading) {
  // One who may see personal values may be answered from a personal column.
  const Parsed parsed = Parse(*VocabReadFor(vocab, user), card.question, calendar);
  reading.chart_word = parsed.choices.chart;
  std::shared_ptr<Verified> verified = engine.verified();
  if (auto* corrections = dynamic_cast<PendingCorrections*>(verified.get())) {
    std::optional<VerifiedMatch> pending;
    try {
      pending = corrections->Pending(ctx, user->id, opened.stored.id, card.question);
    } catch (const std::exception&) {
      // A failed look-up counts as none.
    }
    if (pending && (pending->choices || !TrimSpace(pending->sql).empty())) {
      return UseCorrection(*pending, reading);
    }
  }
  if (std::optional<VerifiedMatch> match = Lookup(*verified)) {
    UseVerified(*std::move(match), reading);
    return std::nullopt;
  }
  if (std::optional<Choices> carried = ReadFollowUp()) {
    reading.choices = std::move(carried);
    card.read_by = "parser";
    return std::nullopt;
  }
  // Names in personal columns are never sampled: the source is asked for the ones said.
  const std::optional<Parsed> named =
      ReadUnsampledValues(ctx, *opened.source, *vocab, user, card.question, calendar, parsed);
  // Two values taken for one row each, which the samples cannot show, are counted in the source.
  const std::optional<Parsed> borne_out =
      OneRowEachBorneOut(ctx, *opened.source, *vocab, calendar, named ? *named : parsed);
  // A value of two columns that both hold it on the same rows reads alike in either.
  const std::optional<Parsed> placed =
      borne_out || named ? std::nullopt
                         : ValueOnSameRowsPlaced(ctx, *opened.source, *VocabReadFor(vocab, user),
                                                 calendar, card.question, parsed);
  const Parsed& read = borne_out ? *borne_out : named ? *named : placed ? *placed : parsed;
  // Checks asked of the source that can leave a complete reading unsure: "sales over 50
  // billion" of a file keeping sales in billions; "what team is Lincoln on" read by the hometown
  // Lincoln, where a player is called Lincoln; "how many games did the bombers win" over a season
  // whose opponents include the Bombers. The first that doubts the reading says why.
  if (read.complete) {
    std::string why = UnsureScaledBound(ctx, *opened.source, *vocab, read);
    if (why.empty()) why = SampledValueHeldElsewhere(ctx, *opened.source, *vocab, user, read);
    if (why.empty()) why = TableSubjectHeld(ctx, *opened.source, *vocab, user, read);
    if (why.empty()) why = CountedNounHeld(ctx, *opened.source, *vocab, user, read);
    if (!why.empty()) {
      Parsed unsure = read;
      unsure.complete = false;
      unsure.hints.push_back(why);
      return ReadWithModel(unsure, *verified, reading);
    }
  }
  if (read.complete) {
    reading.choices = read.choices;
    one_row_claimed = read.asserts_one_row;
    rows_claimed = read.rows_claimed;
    edge_row_time = read.edge_row_time;
    one_row_per = read.one_row_per;
    one_value_asked = read.one_value_asked;
    total_of_named = read.total_of_named;
    rows_named_by = read.rows_named_by;
    card.read_by = "parser";
    ApplyRulesCounted(*reading.choices);
    return std::nullopt;
  }
  return ReadWithModel(read, *verified, reading);
}

std::optional<Choices> Engine::Road::ReadFollowUp() const {
  // Only the asker's own conversation carries a reading over.
  if (request.conversation_id == 0 || card.conversation_id != request.conversation_id ||
      !LooksLikeFollowUp(card.question)) {
    return std::nullopt;
  }
  std::optional<Choices> previous = PreviousChoices();
  if (!previous) return std::nullopt;
  RefreshRelative(*previous, calendar);
  const Parsed body = Parse(*vocab, FollowUpBody(card.question), calendar);
  return ApplyFollowUp(*previous, body, card.question, *vocab, calendar);
}

std::optional<Choices> Engine::Road::PreviousChoices() const {
  const std::vector<store::ConversationItem> items =
      store::ConversationItems(*engine.services().store, card.conversation_id);
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (item->question.id == card.question_id || !item->answer) continue;
    const store::Answer& answer = *item->answer;
    if (answer.status != "ok" || answer.source_id != opened.stored.id) return std::nullopt;
    try {
      Choices choices = ParseChoices(answer.choices);
      if (choices.table.empty()) return std::nullopt;
      return choices;
    } catch (const InvalidArgument&) {
      return std::nullopt;  // stored choices that no longer read: the question is read fresh
    }
  }
  return std::nullopt;
}

std::optional<Card> Engine::Road::UseCorrection(const VerifiedMatch& pending, Understood& reading) {
  if (!pending.choices) {
    // An expert's SQL written for this person, not yet published.
    card.read_by = "verified";
    VerifiedBadge badge = BadgeOf(pending);
    badge.id = 0;
    badge.expert = true;
    badge.pending = true;
    card.verified = badge;
    const std::string by =
        TrimSpace(pending.checked_by).empty() ? std::string("your expert") : pending.checked_by;
    card.notes.push_back("Written for you by " + by +
                         "; everyone else gets it once it has passed the safety check.");
    row.expert_by = pending.expert_id;
    return RunSqlCard(pending.sql);
  }
  reading.choices = pending.choices->Clone();
  RefreshRelative(*reading.choices, calendar);
  MarkFrom(*reading.choices, "user");
  card.read_by = "user";
  card.not_reviewed = row.not_reviewed = true;
  card.correction_id = pending.review_id;
  card.notes.push_back(
      engine.services().desktop
          ? "Your own correction of this question, not yet checked under Your corrections."
          : "Your own correction of this question, not yet reviewed by your administrator.");
  return std::nullopt;
}

void Engine::Road::UseVerified(VerifiedMatch match, Understood& reading) {
  card.read_by = "verified";
  card.verified = BadgeOf(match);
  if (!match.note.empty()) card.notes.push_back(match.note);
  if (!match.attention.empty()) {
    card.checks.push_back(
        {.key = "expert_attention",
         .message = "The nightly check of this verified answer found a problem (" +
                    match.attention +
                    "); your administrator has been told. Please check the figures."});
  }
  row.verified_answer_id = match.id;
  if (!match.choices) {
    reading.verified_sql = std::move(match.sql);
    return;
  }
  reading.choices = match.choices->Clone();
  RefreshRelative(*reading.choices, calendar);
  MarkFrom(*reading.choices, "verified");
}

std::optional<Card> Engine::Road::ReadWithModel(const Parsed& parsed, Verified& verified,
                                                Understood& reading) {
  const EngineServices& services = engine.services();
  std::unique_ptr<llm::Provider> model;
  try {
    model = services.model(ctx);
  } catch (...) {
    // A missing model is answered with help; NoModelHelp passes any other failure on.
    std::rethrow_exception(
        engine.NoModelHelp(ctx, opened.stored.id, std::current_exception(), &parsed, vocab.get()));
  }
  std::shared_ptr<ModelReader> reader = engine.model_reader();
  if (reader == nullptr) throw Fail("KS3-4001", "the language model is not available");
  const std::vector<VerifiedMatch> examples =
      verified.Examples(ctx, opened.stored.id, card.question, kModelExamples);
  ModelReader::Reading read;
  try {
    read = reader->Read(ctx, *model, *vocab, card.question, parsed, calendar, examples);
  } catch (const std::exception& e) {
    // A model that does not answer gets the no-model help; any other failure of the reader is
    // the model's failure as the person sees it, its text kept for the log.
    if (ctx.Canceled()) throw;
    const std::exception_ptr failure = std::current_exception();
    const std::exception_ptr helped =
        engine.NoModelHelp(ctx, opened.stored.id, failure, &parsed, vocab.get());
    if (helped != failure) std::rethrow_exception(helped);
    services.log.Warn("the AI model failed to read a question", {slog::String("error", e.what())});
    throw Fail("KS3-4001").WithCause(failure);
  }
  card.model = read.model;
  card.llm_ms = read.llm_ms;
  switch (read.outcome) {
    case ModelReader::Reading::Outcome::kUnanswerable:
      card.read_by = "model";
      return Unanswerable(read.reason);
    case ModelReader::Reading::Outcome::kDoesNotFit:
      services.log.Info(
          "question does not fit the choices",
          {slog::String("reason", read.reason), slog::String("question", card.question)});
      return AnswerBySql(*model, *reader, read.reason, examples);
    case ModelReader::Reading::Outcome::kChoices:
      break;
  }
  reading.choices = std::move(read.choices);
  reading.model_read = true;
  card.read_by = "model";
  ApplyRulesCounted(*reading.choices);
  return std::nullopt;
}

Card Engine::Road::RunReading(Understood reading) {
  if (!reading.choices) {
    if (reading.verified_sql) return RunSqlCard(*reading.verified_sql);
    throw Fail("KS3-2010", "no table was chosen");
  }
  Choices& choices = *reading.choices;
  if (!reading.chart_word.empty() && choices.chart.empty()) {
    choices.chart = reading.chart_word;
    choices.chart_from = "user";
  }
  if (choices.source_from.empty()) choices.source_from = source_from;
  // Only the question reader sets conditions against a named row; the check refuses any other.
  if (card.read_by == "parser" && HasRowReference(choices)) {
    const std::string why = ResolveRowFigures(
        choices, *vocab, LookUpRows(engine.services(), ctx, user, request.session_key, opened));
    if (!why.empty()) return Unanswerable(why);
  }
  if (card.read_by == "parser" && total_of_named) {
    const std::string why =
        ResolveTotalOfNamed(choices, *total_of_named, *vocab, calendar,
                            LookUpRows(engine.services(), ctx, user, request.session_key, opened));
    if (!why.empty()) return Unanswerable(why);
  }
  if (std::optional<Invalid> invalid = Check(*vocab, choices, calendar)) {
    throw Fail("KS3-2010", absl::StrJoin(invalid->Problems(), "; "))
        .WithCause(std::make_exception_ptr(*invalid));
  }
  return RunChoices(std::move(choices), reading.model_read);
}

}  // namespace ks::answer
