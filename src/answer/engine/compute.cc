// Answers for background work: stored choices or SQL run today as the system user, with
// nothing stored, recorded or kept.
#include "answer/assembly/choice_words.h"
#include "answer/assembly/reading.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/anchor.h"
#include "answer/engine/histogram_writer.h"
#include "answer/engine/road.h"
#include "answer/shape.h"
#include "base/text.h"
#include "resultarea/area.h"

namespace ks::answer {
namespace {

// Runs `sql` as the system user and drops whatever the result area kept of it.
Ran RunAsSystem(const EngineServices& services, const Context& ctx, const store::User& system,
                const OpenedSource& opened, const std::string& sql) {
  Ran ran;
  try {
    ran = services.sources->RunQuery(ctx, &system, kSystemSessionKey, opened, sql, 0);
  } catch (...) {
    // Every failure of the run leaves as the coded query error.
    throw QueryError(std::current_exception());
  }
  DropSystemResult(services, ran.result_id);
  return ran;
}

}  // namespace

void DropSystemResult(const EngineServices& services, std::string& result_id) {
  if (result_id.empty()) return;
  try {
    services.results->Drop(kSystemSessionKey, result_id);
  } catch (const NotFound& e) {  // already gone: a kept result also expires with the area's limit
    services.log.Warn("system result not dropped from the result area", {slog::Err("err", e)});
  }
  result_id.clear();
}

Card Engine::Compute(const Context& ctx, int64_t source_id, const std::optional<Choices>& choices,
                     std::string_view sql) {
  VocabSource::Assembled assembled = vocab_->VocabFor(ctx, source_id);
  const OpenedSource& opened = assembled.opened;
  const Vocab& vocab = assembled.vocab;
  if (!opened.stored.enabled) throw Fail("KS3-3006");
  Calendar calendar = TodayCalendar(ctx);
  const Clock& now = clock();
  const absl::Time start = now.Now();
  const store::User system = SystemUser();
  Card card{.source = {.id = opened.stored.id,
                       .name = opened.stored.name,
                       .kind = vocab.kind,
                       .plugin = opened.stored.plugin,
                       .from = "user"}};

  if (choices) {
    Choices copy = choices->Clone();
    if (copy.source_id == 0) copy.source_id = opened.stored.id;
    RefreshRelative(copy, calendar);
    if (std::optional<Invalid> invalid = Check(vocab, copy, calendar)) {
      throw Fail("KS3-2010", invalid->what()).WithCause(std::make_exception_ptr(*invalid));
    }
    calendar = AnchorChoices(copy, vocab, calendar, [&](const std::string& latest_sql) {
      return RunAsSystem(services_, ctx, system, opened, latest_sql).rows;
    });
    FitHistogram(copy, vocab, calendar, [&](const std::string& stats_sql) {
      return RunAsSystem(services_, ctx, system, opened, stats_sql).raw;
    });
    Query query;
    try {
      query = GenerateAny(copy, vocab, calendar);
    } catch (const std::exception& e) {
      // Stored choices the writer cannot turn into SQL no longer fit the vocabulary.
      throw Fail("KS3-2010", e.what()).WithCause(std::current_exception());
    }
    const Ran ran = RunAsSystem(services_, ctx, system, opened, query.sql);
    const std::vector<plugin::Row> rest =
        Rest(services_, ctx, &system, kSystemSessionKey, opened, copy, query, ran.rows);
    Fill(card, ShapeWithRest(copy, query, ran.rows, rest, vocab, calendar), ran, &system);
    card.fit = "full";
    card.read_by = "user";
    card.reading = Reading(copy, vocab, opened.stored.name);
    card.question = DescribeChoices(copy, vocab);
    card.choices = std::move(copy);
  } else if (!TrimSpace(sql).empty()) {
    const Ran ran = RunAsSystem(services_, ctx, system, opened, std::string(sql));
    Fill(card, ShapeSql(opened.stored, ran, calendar), ran, &system);
    card.fit = "partial";
    card.fit_note = SqlFitNote();
    card.read_by = "sql";
  } else {
    throw Fail("KS3-5002", "nothing to compute");
  }
  card.total_ms = MillisSince(start, now);
  return card;
}

}  // namespace ks::answer
