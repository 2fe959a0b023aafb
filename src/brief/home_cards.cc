// File: brief/home_cards.cc
#include "brief/home_cards.h"

#include <absl/strings/str_join.h>

#include <cmath>
#include <exception>
#include <string>

#include "answer/assembly/choice_words.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "brief/brief.h"
#include "brief/system_query.h"
#include "errcodes/error.h"

namespace ks::brief {
namespace {

// Works out a source's home cards in one pass: it assembles the vocabulary, reads the date spans
// of the leading tables, then lets the chooser pick cards with the help of a probe that runs their
// queries. Spans come first because the chooser takes them as input. One calendar serves all three
// steps, so they agree on what today is. A failed date read or probe costs a span or a card, not
// the whole run.
constexpr size_t kSpannedTables = 4;
constexpr absl::Duration kProbeLimit = absl::Seconds(30);
constexpr absl::Duration kSpanLimit = absl::Seconds(30);

// Looks at current figures one by one rather than at their sum, so 5 and -5 count as a find;
// previous figures play no part.
bool AnyFigure(const std::vector<answer::PivotRow>& rows) {
  for (const answer::PivotRow& row : rows) {
    for (const std::optional<double>& value : row.cur) {
      // A figure that is not a number still says the query found something.
      if (value && (*value != 0 || std::isnan(*value))) return true;
    }
  }
  return false;
}

}  // namespace

DataSpans SpansOf(answer::Engine& engine, const Context& ctx, const answer::Vocab& vocab,
                  const answer::OpenedSource& opened, const answer::Calendar& calendar) {
  const std::optional<answer::MainMeasureOf> main = HomeMeasure(vocab);
  DataSpans spans;
  size_t looked = 0;
  for (const answer::VTable* table : TablesByRelevance(vocab, main ? main->table : nullptr)) {
    // The count goes up before the date check, so a table without a default date uses up a place:
    // if two of the first four have none, only two are read.
    if (looked++ == kSpannedTables) break;
    const answer::VColumn* date = answer::DefaultDate(vocab, *table);
    if (date == nullptr) continue;
    const answer::Choices on{
        .v = 1, .source_id = vocab.source_id, .table = table->ref, .date_column = date->name};
    DataDates dates;
    try {
      // The limit starts anew for each table, so a slow one does not eat into the time of the
      // next.
      dates = ReadDataDates(engine, ctx.WithTimeout(kSpanLimit), vocab, opened, on, calendar);
    } catch (const InvalidArgument&) {
      continue;  // The query of this table cannot be written; its cards go without dates.
    } catch (const Error& e) {
      engine.services().log.Warn("could not read a table's dates",
                                 {slog::String("source", opened.stored.name),
                                  slog::String("table", table->ref), slog::Err("err", e)});
      continue;
    }
    // The latest day decides: without it the table gets no entry, even if an earliest day was
    // read.
    if (dates.latest) spans[table->ref] = {.latest = *dates.latest, .earliest = dates.earliest};
  }
  return spans;
}

Probe SystemProbe(answer::Engine& engine, const answer::Vocab& vocab,
                  const answer::OpenedSource& opened, const answer::Calendar& calendar) {
  return
      [&engine, &vocab, &opened, &calendar](const Context& call, const answer::Choices& choices) {
        const slog::Logger& log = engine.services().log;
        try {
          // The limit is set inside the call, so it starts with each card and not when the probe
          // is made.
          const SystemRows rows =
              RunAsSystem(engine, call.WithTimeout(kProbeLimit), vocab, opened, choices, calendar);
          return AnyFigure(rows.rows);
        } catch (const std::exception&) {
          // Best effort: a card whose query fails is left out, whatever the failure.
          const Error error = answer::QueryError(std::current_exception());
          log.Info("home card left out: its query failed",
                   {slog::String("source", opened.stored.name),
                    slog::String("card", answer::DescribeChoices(choices, vocab)),
                    slog::String("err", error.detail())});
          return false;
        }
      };
}

std::vector<HomeCard> BuildHomeCards(answer::Engine& engine, const Context& ctx,
                                     int64_t source_id) {
  const answer::VocabSource::Assembled assembled = engine.vocab().VocabFor(ctx, source_id);
  // This and `opened` refer into `assembled`, and the probe holds references to both, so
  // `assembled` has to live until the cards are chosen.
  const answer::Vocab& vocab = assembled.vocab;
  const answer::OpenedSource& opened = assembled.opened;
  const answer::Calendar calendar = engine.TodayCalendar(ctx);
  const DataSpans spans = SpansOf(engine, ctx, vocab, opened, calendar);
  const Probe probe = SystemProbe(engine, vocab, opened, calendar);
  std::vector<HomeCard> cards = ChooseHomeCards(vocab, ctx, calendar, spans, &probe);

  std::vector<std::string> kinds;
  for (const HomeCard& card : cards) kinds.push_back(card.kind);
  engine.services().log.Info("home cards chosen",
                             {slog::String("source", opened.stored.name),
                              slog::Int("cards", static_cast<int64_t>(cards.size())),
                              slog::String("kinds", absl::StrJoin(kinds, ","))});
  return cards;
}

}  // namespace ks::brief
