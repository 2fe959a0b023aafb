#include "answer/engine/engine.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <utility>

#include "access/visibility.h"
#include "activity/recorder.h"
#include "answer/assembly/choice_words.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/road.h"
#include "answer/reader.h"
#include "app/app.h"
#include "app/call_observer.h"
#include "base/text.h"
#include "brand/brand.h"
#include "industry/record.h"
#include "llm/model.h"
#include "packs/industry.h"
#include "packs/packs.h"
#include "store/sources.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxQuestionBytes = 2000;
constexpr size_t kMaxRecordedValues = 5000;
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

// The text cells of the rows, in row order, at most kMaxRecordedValues.
std::vector<std::string> TextCells(const std::vector<plugin::Row>& rows) {
  std::vector<std::string> values;
  for (const plugin::Row& row : rows) {
    for (const nlohmann::json& cell : row) {
      if (values.size() >= kMaxRecordedValues) return values;
      if (cell.is_string()) values.push_back(cell.get<std::string>());
    }
  }
  return values;
}

}  // namespace

int64_t MillisSince(absl::Time start, const Clock& clock) {
  return absl::ToInt64Milliseconds(clock.Now() - start);
}

store::User SystemUser() { return {.id = 0, .username = "system", .role = "user"}; }

Engine::Engine(app::App& app)
    : app_(app),
      vocab_(std::make_unique<VocabSource>(
          app,
          [](const Vocab& vocab, std::string_view question, const Calendar& calendar) {
            const Parsed parsed = Parse(vocab, question, calendar);
            return ReadingScore{.hints = static_cast<int>(parsed.hints.size()),
                                .leftover = static_cast<int>(parsed.leftover.size())};
          })),
      verified_(std::make_shared<NoVerified>()),
      clock_(&SystemClock()) {}

Engine::~Engine() = default;

void Engine::SetVerified(std::shared_ptr<Verified> verified) {
  std::lock_guard lock(mu_);
  verified_ = verified ? std::move(verified) : std::make_shared<NoVerified>();
}

std::shared_ptr<Verified> Engine::verified() const {
  std::lock_guard lock(mu_);
  return verified_;
}

void Engine::SetModelReader(std::shared_ptr<ModelReader> reader) {
  std::lock_guard lock(mu_);
  reader_ = std::move(reader);
}

std::shared_ptr<ModelReader> Engine::model_reader() const {
  std::lock_guard lock(mu_);
  return reader_;
}

void Engine::SetClock(const Clock& clock) {
  std::lock_guard lock(mu_);
  clock_ = &clock;
}

const Clock& Engine::clock() const {
  std::lock_guard lock(mu_);
  return *clock_;
}

Calendar Engine::TodayCalendar(const Context& ctx) const {
  Calendar calendar = vocab_->Calendar(ctx);
  calendar.today = absl::ToCivilDay(clock().Now(), absl::LocalTimeZone());
  return calendar;
}

Card Engine::Ask(const Context& ctx, const Request& request) {
  const std::string trimmed(TrimSpace(request.question));
  const activity::CallContext call =
      activity::Recorder::Begin(app::CallContextOf(ctx), request.user, trimmed, clock().Now());
  const Context traced = app::WithCallContext(ctx, call);

  std::optional<Card> card;
  std::exception_ptr error;
  try {
    Road road{.engine = *this,
              .ctx = traced,
              .request = request,
              .user = request.user ? &*request.user : nullptr,
              .clock = clock(),
              .start = clock().Now(),
              .trimmed = trimmed};
    card = road.Run();
  } catch (...) {
    error = std::current_exception();
  }

  // One question entry per call, answered or not.
  activity::Asked asked{.source_id = request.source_id,
                        .asked_by = request.asked_by.empty() ? (request.choices ? "build" : "typed")
                                                             : request.asked_by};
  if (card) {
    if (call.trace) call.trace->set_question(card->question);
    asked.question_id = card->question_id;
    asked.conversation_id = card->conversation_id;
    asked.answer_id = card->answer_id;
    asked.source_id = card->source.id;
    asked.source_name = card->source.name;
    asked.asked_by = card->asked_by;
    asked.read_by = card->read_by;
    asked.status = card->status;
    asked.row_count = card->row_count;
    asked.millis = card->total_ms;
    asked.model = card->model;
    asked.please_check = !card->checks.empty();
    if (card->verified)
      asked.verified_by = card->verified->by.empty() ? "verified" : card->verified->by;
    if (card->answer_id != 0) {
      try {
        asked.sql = store::AnswerByID(app_.store(), card->answer_id).first.sql;
      } catch (const std::exception&) {
        // The entry goes without the SQL.
      }
    }
    asked.values = TextCells(card->rows);
  } else {
    asked.status = "failed";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      asked.error = e.what();
      if (const Error* coded = FindError(e)) {
        asked.error_code = std::string(coded->id());
        asked.error = coded->detail().empty() ? std::string(coded->meaning()) : coded->detail();
        const nlohmann::json& extra = coded->extra();
        if (extra.contains("question_id")) {
          asked.question_id = extra["question_id"].get<int64_t>();
          asked.read_by = "?";
        }
        if (extra.contains("answer_id")) asked.answer_id = extra["answer_id"].get<int64_t>();
        if (extra.contains("conversation_id")) {
          asked.conversation_id = extra["conversation_id"].get<int64_t>();
        }
      }
    } catch (...) {
    }
    if (asked.source_id != 0) {
      try {
        asked.source_name = store::FindSource(app_.store(), asked.source_id, false).name;
      } catch (const std::exception&) {
      }
    }
  }
  const std::optional<store::ActivityEntry> entry = app_.activity().Question(call.trace, asked);
  if (error) std::rethrow_exception(error);
  card->trust = activity::TrustOf(entry);
  return *std::move(card);
}

Card Engine::Road::Run() {
  app::App& app = engine.app();
  // 1-3: what was asked.
  if (trimmed.empty() && !request.choices) throw Fail("KS3-2006");
  if (trimmed.size() > kMaxQuestionBytes) {
    throw Fail("KS3-5002", "the question is longer than 2,000 characters");
  }
  const std::string asked_by =
      !request.asked_by.empty() ? request.asked_by : (request.choices ? "build" : "typed");
  // 4: the hourly limit, except for refinements of an answer with chips.
  const bool refines =
      request.parent_answer_id != 0 && request.choices && (asked_by == "chip" || asked_by == "fix");
  if (user == nullptr) throw Fail("KS3-1001");
  if (!refines) app::AllowQuestion(app, *user);
  // 5-6
  calendar = engine.TodayCalendar(ctx);
  if (!request.choices && WritesData(trimmed)) RefuseWrite(asked_by);
  // 7-9: the source and its vocabulary.
  int64_t source_id = request.source_id;
  if (source_id == 0 && request.choices) source_id = request.choices->source_id;
  source_from = "user";
  if (source_id == 0) {
    source_id = engine.vocab().PickSource(ctx, user, trimmed, calendar);
    source_from = "default";
  }
  opened = app::SourceFor(app, ctx, user, source_id);
  vocab = engine.vocab().Vocab(ctx, opened);
  // 10-11: the question row.
  const std::string text = !trimmed.empty() ? trimmed : DescribeChoices(*request.choices, vocab);
  store::Question question;
  if (request.question_id != 0) {
    question = store::QuestionByID(app.store(), request.question_id);
  } else {
    question = {.conversation_id = app::ConversationFor(app, *user, request.conversation_id, text),
                .user_id = user->id,
                .source_id = opened.stored.id,
                .text = text,
                .asked_by = asked_by};
    store::AddQuestion(app.store(), question);
  }
  // 12: the answer row and the card begin.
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
                 .kind = vocab.kind,
                 .plugin = opened.stored.plugin,
                 .from = source_from};

  try {
    // 13: who reads it.
    std::optional<Choices> choices;
    std::optional<VerifiedMatch> verified_sql;
    std::string chart_word;
    bool model_read = false;
    if (request.choices) {
      choices = request.choices->Clone();
      MarkFrom(*choices, "user");
      card.read_by = "user";
      if (request.parent_answer_id == 0 && (asked_by == "build" || asked_by == "tap")) {
        ApplyRulesCounted(*choices);
      }
    } else if (!request.sql.empty()) {
      card.read_by = "sql";
      return RunSQLCard(request.sql);
    } else if (const std::string why = PackCannot(); !why.empty()) {
      card.read_by = "parser";
      return Unanswerable(why);
    } else {
      const Parsed parsed = Parse(vocab, card.question, calendar);
      chart_word = parsed.choices.chart;
      std::shared_ptr<Verified> provider = engine.verified();
      std::optional<VerifiedMatch> pending;
      if (auto* corrections = dynamic_cast<PendingCorrections*>(provider.get());
          corrections != nullptr && user != nullptr) {
        try {
          pending = corrections->Pending(ctx, user->id, opened.stored.id, card.question);
        } catch (const std::exception&) {
        }
        if (pending && !pending->choices && TrimSpace(pending->sql).empty()) pending.reset();
      }
      if (pending && !pending->choices) {
        card.read_by = "verified";
        VerifiedBadge badge = BadgeOf(*pending);
        badge.id = 0;
        badge.by = pending->checked_by;
        badge.expert = true;
        badge.pending = true;
        card.verified = badge;
        card.notes.push_back("Written for you by " +
                             (TrimSpace(pending->checked_by).empty() ? std::string("your expert")
                                                                     : pending->checked_by) +
                             "; everyone else gets it once it has passed the safety check.");
        row.expert_by = pending->expert_id;
        return RunSQLCard(pending->sql);
      }
      if (pending) {
        choices = pending->choices->Clone();
        RefreshRelative(*choices, calendar);
        MarkFrom(*choices, "user");
        card.read_by = "user";
        card.not_reviewed = row.not_reviewed = true;
        card.correction_id = pending->review_id;
        card.notes.push_back(
            app.desktop()
                ? "Your own correction of this question, not yet checked under Your corrections."
                : "Your own correction of this question, not yet reviewed by your administrator.");
      } else if (std::optional<VerifiedMatch> match = Lookup(*provider)) {
        card.read_by = "verified";
        card.verified = BadgeOf(*match);
        if (!match->note.empty()) card.notes.push_back(match->note);
        if (!match->attention.empty()) {
          card.checks.push_back(
              {.key = "expert_attention",
               .message = "The nightly check of this verified answer found a problem (" +
                          match->attention +
                          "); your administrator has been told. Please check the figures."});
        }
        row.verified_answer_id = match->id;
        if (match->choices) {
          choices = match->choices->Clone();
          RefreshRelative(*choices, calendar);
          MarkFrom(*choices, "verified");
        } else {
          verified_sql = std::move(match);
        }
      } else if (parsed.complete) {
        choices = parsed.choices;
        card.read_by = "parser";
        ApplyRulesCounted(*choices);
      } else {
        // The language model reads it, when there is one.
        std::unique_ptr<llm::Provider> model;
        try {
          model = app.Model(ctx);
        } catch (...) {
          std::rethrow_exception(
              engine.NoModelHelp(ctx, opened.stored.id, std::current_exception()));
        }
        std::shared_ptr<ModelReader> reader = engine.model_reader();
        if (reader == nullptr) {
          throw Fail("KS3-4001", "the language model is not available");
        }
        const std::vector<VerifiedMatch> examples =
            provider->Examples(ctx, opened.stored.id, card.question, kModelExamples);
        ModelReader::Reading reading;
        try {
          reading = reader->Read(ctx, *model, vocab, card.question, parsed, calendar, examples);
        } catch (const std::exception& e) {
          if (ctx.Canceled()) throw;
          throw Fail("KS3-4001", e.what()).WithCause(std::current_exception());
        }
        card.model = reading.model;
        card.llm_ms = reading.llm_ms;
        switch (reading.outcome) {
          case ModelReader::Reading::Outcome::kUnanswerable:
            card.read_by = "model";
            return Unanswerable(reading.reason);
          case ModelReader::Reading::Outcome::kDoesNotFit:
            app.log().Info(
                "question does not fit the choices",
                {slog::String("reason", reading.reason), slog::String("question", card.question)});
            return AnswerBySQL(*model, *reader, reading.reason, examples);
          case ModelReader::Reading::Outcome::kChoices:
            choices = std::move(reading.choices);
            card.read_by = "model";
            model_read = true;
            ApplyRulesCounted(*choices);
            break;
        }
      }
    }

    // 14: the common tail.
    if (!choices) {
      if (verified_sql) return RunSQLCard(verified_sql->sql);
      throw Fail("KS3-2010", "no table was chosen");
    }
    if (!chart_word.empty() && choices->chart.empty()) {
      choices->chart = chart_word;
      choices->chart_from = "user";
    }
    if (choices->source_from.empty()) choices->source_from = source_from;
    if (std::optional<Invalid> invalid = Check(vocab, *choices, calendar)) {
      throw Fail("KS3-2010", absl::StrJoin(invalid->Problems(), "; "))
          .WithCause(std::make_exception_ptr(*invalid));
    }
    return RunChoices(*std::move(choices), model_read);
  } catch (...) {
    // The runners record their own failures, and a failure to store the answer row has
    // nothing left to record it on.
    if (finished) throw;
    throw Failed(std::current_exception());
  }
}

}  // namespace ks::answer
