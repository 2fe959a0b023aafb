// The question builder's vocabulary, with the data's range looked up where no refresh kept it.
#include "answer/assembly/builder.h"
#include "answer/assembly/vocab_source.h"
#include "answer/engine/anchor.h"
#include "answer/engine/engine.h"

namespace ks::answer {

nlohmann::ordered_json Engine::BuilderVocabulary(const Context& ctx, const store::User& user,
                                                 int64_t source_id) {
  const OpenedSource opened = services_.sources->SourceFor(ctx, &user, source_id);
  const Vocab vocab = vocab_->Vocab(ctx, opened);
  const Calendar calendar = TodayCalendar(ctx);
  DataRange range = RefreshRange(*services_.store, source_id);
  if (range.earliest.empty() || range.latest.empty()) {
    try {
      const std::string session_key = kSystemSessionKey;
      range =
          FileDataRange(vocab, calendar, LookUpRows(services_, ctx, &user, session_key, opened));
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
