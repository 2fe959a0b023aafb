// The question builder's vocabulary, with the data's range looked up where no refresh kept it.
#include "answer/assembly/builder.h"
#include "answer/assembly/vocab_source.h"
#include "answer/engine/anchor.h"
#include "answer/engine/engine.h"
#include "resultarea/area.h"

namespace ks::answer {
namespace {

// Drops the one-row result the look-up left in the result area.
void DropQuietly(const EngineServices& services, const Ran& ran) {
  if (ran.result_id.empty()) return;
  try {
    services.results->Drop(kSystemSessionKey, ran.result_id);
  } catch (const std::exception&) {
    // Already swept: a kept result expires with the result area's time limit anyway.
  }
}

}  // namespace

nlohmann::ordered_json Engine::BuilderVocabulary(const Context& ctx, const store::User& user,
                                                 int64_t source_id) {
  const OpenedSource opened = services_.sources->SourceFor(ctx, &user, source_id);
  const Vocab vocab = vocab_->Vocab(ctx, opened);
  const Calendar calendar = TodayCalendar(ctx);
  DataRange range = RefreshRange(*services_.store, source_id);
  if (range.earliest.empty() || range.latest.empty()) {
    try {
      range = FileDataRange(vocab, calendar, [&](const std::string& sql) {
        Ran ran = services_.sources->RunQuery(ctx, &user, kSystemSessionKey, opened, sql, 1);
        DropQuietly(services_, ran);
        return std::move(ran.rows);
      });
    } catch (const std::exception& e) {
      // Best effort: without the range the builder offers the periods counted from today.
      ctx.Check();
      services_.log.Warn("the data's range was not worked out for the question builder",
                         {slog::String("source", opened.stored.name), slog::Err("error", e)});
    }
  }
  return answer::BuilderVocabulary(vocab, opened.stored, calendar, range);
}

}  // namespace ks::answer
