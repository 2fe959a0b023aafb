/*
 * Runs a question as a Road inside an activity trace and reports how it went. Ask begins the
 * trace, keeps either the card or the caught exception, writes one entry from it, and only then
 * returns or rethrows. The verified provider, the model reader and the clock can be swapped while
 * questions run, so their getters and setters share mu_, which is held just long enough to copy or
 * replace a pointer.
 */
#include "answer/engine/engine.h"

#include <utility>

#include "activity/call_context.h"
#include "activity/recorder.h"
#include "answer/assembly/vocab_source.h"
#include "answer/engine/llm_reader.h"
#include "answer/engine/road.h"
#include "answer/reader.h"
#include "base/text.h"
#include "store/sources.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxRecordedValues = 5000;
// The text cells of the rows, in row order, at most kMaxRecordedValues.
std::vector<std::string> TextCells(const std::vector<plugin::Row>& rows) {
  std::vector<std::string> values;
  for (const plugin::Row& row : rows) {
    for (const nlohmann::json& cell : row) {
      // The cap is tested before every cell, so both loops end as soon as it is reached. Cells
      // that are not text are skipped and do not count towards it.
      if (values.size() >= kMaxRecordedValues) return values;
      if (cell.is_string()) values.push_back(cell.get<std::string>());
    }
  }
  return values;
}

// What the activity entry of an answered question holds.
void AskedFromCard(store::Store& store, const Card& card, activity::Asked& asked) {
  asked.question_id = card.question_id;
  asked.conversation_id = card.conversation_id;
  asked.answer_id = card.answer_id;
  asked.source_id = card.source.id;
  asked.source_name = card.source.name;
  asked.asked_by = card.asked_by;
  asked.read_by = card.read_by;
  asked.status = card.status;
  asked.row_count = card.row_count;
  asked.millis = card.total_ms;
  asked.model = card.model;
  asked.please_check = !card.checks.empty();
  // A badge without a name is recorded as "verified", so that the entry still shows the answer was
  // a verified one.
  if (card.verified) asked.verified_by = card.verified->by.empty() ? "verified" : card.verified->by;
  if (card.answer_id != 0) {
    try {
      asked.sql = store::AnswerById(store, card.answer_id).first.sql;
    } catch (const std::exception&) {
      // The entry goes without the SQL.
    }
  }
  asked.values = TextCells(card.rows);
}

// What the activity entry of a failed question holds: the error and the rows it names.
void AskedFromError(store::Store& store, std::exception_ptr error, activity::Asked& asked) {
  asked.status = "failed";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Any failure is described in the question's entry; Ask rethrows it afterwards.
    asked.error = e.what();
    // A coded error replaces the plain what() text with its detail, or with its general meaning
    // when the detail is empty. Ids in its extras tie the entry to the question, answer and
    // conversation they name.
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
    // Something that is no exception still leaves one entry.
    asked.error = "unknown failure";
  }
  // The id comes from the request, so a question that named no source has nothing to look up here.
  if (asked.source_id == 0) return;
  try {
    asked.source_name = store::FindSource(store, asked.source_id, false).name;
  } catch (const std::exception&) {
    // The entry goes without the source's name.
  }
}

}  // namespace

int64_t MillisSince(absl::Time start, const Clock& clock) {
  // The conversion drops the fraction: 1.9 ms counts as 1.
  return absl::ToInt64Milliseconds(clock.Now() - start);
}

store::User SystemUser() { return {.id = 0, .username = "system", .role = "user"}; }

// The argument is moved into services_ first, so the later initialisers must read services_. That
// order follows the member declarations in the class, not this list.
Engine::Engine(EngineServices services)
    : services_(std::move(services)),
      vocab_(std::make_unique<VocabSource>(
          services_,
          [](const Vocab& vocab, std::string_view question, const Calendar& calendar) {
            const Parsed parsed = Parse(vocab, question, calendar);
            return ReadingScore{.hints = static_cast<int>(parsed.hints.size()),
                                .leftover = static_cast<int>(parsed.leftover.size())};
          })),
      verified_(std::make_shared<NoVerified>()),
      reader_(std::make_shared<LlmReader>(
          [store = services_.store] { return store->Setting("model.base_url", ""); })),
      clock_(&SystemClock()) {}

// Defined here because the header only forward-declares VocabSource, and unique_ptr needs the
// complete type to delete it.
Engine::~Engine() = default;

void Engine::SetVerified(std::shared_ptr<Verified> verified) {
  std::lock_guard lock(mu_);
  // Null puts NoVerified back, so verified() never returns null.
  verified_ = verified ? std::move(verified) : std::make_shared<NoVerified>();
}

std::shared_ptr<Verified> Engine::verified() const {
  std::lock_guard lock(mu_);
  return verified_;
}

void Engine::SetModelReader(std::shared_ptr<ModelReader> reader) {
  std::lock_guard lock(mu_);
  // Null is stored as it is, unlike in SetVerified, so callers of model_reader() must be ready for
  // it.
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
  // Today is the day in the machine's local zone, not in UTC: at 23:30 UTC a machine two hours
  // ahead is already on the next date.
  calendar.today = absl::ToCivilDay(clock().Now(), absl::LocalTimeZone());
  return calendar;
}

Card Engine::Ask(const Context& ctx, const Request& request) {
  const std::string trimmed(TrimSpace(request.question));
  const activity::CallContext call =
      activity::Recorder::Begin(activity::CallContextOf(ctx), request.user, trimmed, clock().Now());
  // The road gets this context instead of ctx, so that its calls carry the trace which the entry
  // is written from.
  const Context traced = activity::WithCallContext(ctx, call);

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
    // Every outcome leaves its activity entry first; the failure is rethrown below.
    error = std::current_exception();
  }

  // One question entry per call, answered or not.
  activity::Asked asked{.source_id = request.source_id,
                        .asked_by = !request.asked_by.empty()
                                        ? request.asked_by
                                        : (request.choices ? "build" : "typed")};
  if (card) {
    if (call.trace) call.trace->set_question(card->question);
    AskedFromCard(*services_.store, *card, asked);
  } else {
    AskedFromError(*services_.store, error, asked);
  }
  const std::optional<store::ActivityEntry> entry = services_.activity->Question(call.trace, asked);
  if (error) std::rethrow_exception(error);
  // Reached only without an error, and then the card is set, so dereferencing it is sound.
  card->trust = activity::TrustOf(entry);
  return *std::move(card);
}

}  // namespace ks::answer
