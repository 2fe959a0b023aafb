// Running checked choices: the SQL, the query, the Others row of a top N, the shaping, the
// stored answer; and the renewal of relative periods in stored choices.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include "answer/assembly/reading.h"
#include "answer/check.h"
#include "answer/engine/anchor.h"
#include "answer/engine/histogram_writer.h"
#include "answer/engine/masked_figures.h"
#include "answer/engine/one_row.h"
#include "answer/engine/road.h"
#include "answer/figure_names.h"
#include "answer/period_phrases.h"
#include "answer/plausible.h"
#include "answer/ranked_place.h"
#include "answer/shape.h"
#include "answer/units.h"
#include "base/errors.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "resultarea/area.h"

namespace ks::answer {
void DropKept(const EngineServices& services, const std::string& session_key, const Ran& ran) {
  if (session_key.empty() || ran.result_id.empty()) return;
  try {
    services.results->Drop(session_key, ran.result_id);
  } catch (const std::exception&) {
    // Already gone.
  }
}

namespace {

CheckedTable CheckedOf(const AnswerTable& table) {
  CheckedTable out;
  for (const TableColumn& column : table.columns)
    out.columns.push_back({column.name, column.label});
  for (const std::vector<nlohmann::json>& row : table.rows) {
    std::vector<Cell> cells;
    for (const nlohmann::json& cell : row) cells.push_back(ResultCell(cell));
    out.rows.push_back(std::move(cells));
  }
  return out;
}

// Why the one figure asked for cannot be shown: masking hides a figure it cannot trace back to
// a harmless column (one worked out beside the names of people), and a hidden figure is no
// answer to put in a headline. A longer ranking still shows its rows, masked. "" otherwise.
std::string MaskedFigureFails(const Choices& choices, const Query& query, const Ran& ran) {
  if (choices.output == "ranking" && !(choices.top && choices.top->n == 1)) return "";
  for (const std::string& measure : query.measures) {
    if (MaskedInRun(ran, measure)) {
      return "the figure asked for is worked out beside personal data your role may not see";
    }
  }
  return "";
}

template <class T>
std::string JsonText(const T& value) {
  return nlohmann::ordered_json(value).dump();
}

template <class T>
std::string JsonListText(const std::vector<T>& items) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const T& item : items) out.push_back(item);
  return out.dump();
}

// Renews one period from its phrase; whether its dates changed.
bool Renew(Period& period, const Calendar& calendar) {
  std::optional<Period> renewed = Resolve(calendar, period.phrase);
  if (!renewed) return false;
  const bool moved = renewed->start != period.start || renewed->end != period.end;
  renewed->from = period.from;
  period = *std::move(renewed);
  return moved;
}

// The row beside a named one is looked for only where the value names one row, or several rows
// whose neighbours agree, so no row found means the value stands on several rows with different
// neighbours, on none, or on the file's edge: no answer to give, and "nothing matched" would say
// the value is not there.
std::string NeighbourFails(const Choices& choices, const std::vector<plugin::Row>& rows) {
  if (!choices.row_place || choices.row_place->column.empty()) return "";
  const RowPlace& at = *choices.row_place;
  // Both neighbours are asked: one alone, of a row on the file's edge, would be read as both.
  if (at.place == "beside") {
    if (rows.size() == 2) return "";
    return absl::StrFormat(
        "No row stands both right before and right after \u201c%s\u201d among the rows asked "
        "about: it stands on several rows, on none, or on the first or last one.",
        at.value);
  }
  if (!rows.empty()) return "";
  return absl::StrFormat(
      "No one row comes %s \u201c%s\u201d among the rows asked about: it stands on several rows "
      "with different neighbours, on none, or on the %s one.",
      at.place, at.value, at.place == "after" ? "last" : "first");
}

// Why one place below the top of a ranking has no answer: fewer groups than places, or groups
// tied above it sharing a place and passing over this one. "Nothing matched" would say that no
// group is there to rank.
std::string PlaceFails(const Choices& choices, const std::vector<plugin::Row>& rows) {
  if (!rows.empty() || !choices.top || choices.top->place <= 1) return "";
  return absl::StrFormat(
      "No group stands at the %s place: there are fewer groups, or groups with equal figures "
      "share a place above it.",
      RankedPlaceWords(*choices.top));
}

// Why the file's first or last row, asked over a table with the one time column `time`, does
// not answer: where the values of the shown column ranked by `time` (ties kept) do not hold the
// file's row value, the file does not run in time, and the question may mean either row. ""
// when it does, or when the reading shows more than one column of one row.
std::string EdgeRowOutOfTime(const EngineServices& services, const Context& ctx,
                             const store::User* user, const std::string& session_key,
                             const OpenedSource& opened, const Vocab& vocab,
                             const Calendar& calendar, const Choices& choices,
                             const std::string& time, const std::vector<plugin::Row>& rows) {
  if (!choices.row_place || choices.columns.size() != 1 || rows.size() != 1 || rows[0].empty()) {
    return "";
  }
  const bool earliest = choices.row_place->place == "first";
  Choices ranked = choices;
  ranked.row_place.reset();
  ranked.columns.clear();
  ranked.groupings = {Grouping{.column = choices.columns.front(), .from = "user"}};
  ranked.measures = {
      Measure{.name = time, .column = time, .agg = earliest ? "min" : "max", .from = "user"}};
  ranked.top = Top{.n = 1, .asc = earliest, .from = "user"};
  ranked.output = "ranking";
  const VTable* table = vocab.Table(choices.table);
  const std::string why = absl::StrFormat(
      "The %s row the file lists is not the %s by %s, so which of the two is meant is not sure.",
      choices.row_place->place, earliest ? "earliest" : "latest", ChatOf(table, time));
  const auto unchecked = [&](const std::exception& e) {
    services.log.Warn("the edge row was not checked against its time",
                      {slog::String("source", opened.stored.name), slog::Err("error", e)});
  };
  try {
    const Query query = Generate(ranked, vocab, calendar);
    Ran ran = services.sources->RunQuery(ctx, user, session_key, opened, query.sql, 0);
    DropKept(services, session_key, ran);
    for (const plugin::Row& row : ran.rows) {
      if (!row.empty() && row[0] == rows[0][0]) return "";
    }
  } catch (const Error& e) {  // the source's coded refusal: unsure which row is meant
    ctx.Check();
    unchecked(e);
  } catch (const KindError& e) {  // the query not written or the driver's failure: as unsure
    ctx.Check();
    unchecked(e);
  }
  return why;
}

}  // namespace

std::vector<plugin::Row> Rest(const EngineServices& services, const Context& ctx,
                              const store::User* user, const std::string& session_key,
                              const OpenedSource& opened, const Choices& choices,
                              const Query& query, const std::vector<plugin::Row>& rows) {
  if (!query.rest || !choices.top || rows.size() < static_cast<size_t>(choices.top->n)) return {};
  try {
    Ran ran = services.sources->RunQuery(ctx, user, session_key, opened, query.rest->sql, 1);
    DropKept(services, session_key, ran);
    return std::move(ran.rows);
  } catch (const std::exception& e) {
    // Best effort: without the rest the top N simply shows no Others row.
    services.log.Warn("the rest of a top N was not worked out; no Others row",
                      {slog::String("source", opened.stored.name), slog::Err("error", e)});
    return {};
  }
}

std::string Engine::Road::LatestDate(const Choices& choices) const {
  Choices latest{
      .v = 1, .source_id = choices.source_id, .table = choices.table, .output = "number"};
  latest.measures.push_back(
      {.name = "Latest", .column = choices.date_column, .agg = "max", .format = "date"});
  try {
    const Calendar today = engine.TodayCalendar(ctx);
    const Query query = Generate(latest, *vocab, today);
    const EngineServices& services = engine.services();
    const Ran ran =
        services.sources->RunQuery(ctx, user, request.session_key, opened, query.sql, 1);
    if (ran.rows.empty() || ran.rows[0].empty() || ran.rows[0][0].is_null()) return "";
    DropKept(services, request.session_key, ran);
    return KeyLabel(ResultCell(ran.rows[0][0]), "day", today);
  } catch (const std::exception&) {
    return "";  // the shaping's own no-data text stays
  }
}

Card Engine::Road::RunChoices(Choices choices, bool model_read) {
  const EngineServices& services = engine.services();
  calendar = AnchorChoices(choices, *vocab, calendar,
                           LookUpRows(services, ctx, user, request.session_key, opened));
  if (!model_read) {
    KeepRepeatedFigureWhole(choices);
    CountRowsOfRestartingCounter(choices);
  }
  try {
    FitHistogram(choices, *vocab, calendar, [&](const std::string& sql) {
      Ran stats = services.sources->RunQuery(ctx, user, request.session_key, opened, sql, 1);
      DropKept(services, request.session_key, stats);
      return std::move(stats.raw);
    });
  } catch (...) {
    // Every failure of the statistics run becomes the card's coded failure.
    throw Failed(std::current_exception());
  }
  Query query;
  try {
    query = GenerateAny(choices, *vocab, calendar);
  } catch (const std::exception& e) {
    // Choices the writer cannot turn into SQL do not fit the vocabulary.
    throw Failed(
        std::make_exception_ptr(Fail("KS3-2010", e.what()).WithCause(std::current_exception())));
  }
  row.choices = choices.Json();
  row.sql = query.sql;
  card.choices = choices;
  card.fit = "full";
  card.reading = Reading(choices, *vocab, opened.stored.name);
  for (const std::string& note : choices.notes) card.notes.push_back(note);

  if (one_row_per) {
    if (const std::string why = OneRowPerFails(choices, *one_row_per); !why.empty()) {
      return Unanswerable(why);
    }
  }
  Ran ran;
  std::optional<Ran> reused = FromResultArea(choices, query);
  card.from_result_area = reused.has_value();
  if (reused) {
    ran = *std::move(reused);
  } else {
    try {
      ran = services.sources->RunQuery(ctx, user, request.session_key, opened, query.sql, 0);
    } catch (...) {
      // Every failure of the run becomes the card's coded failure.
      throw Failed(std::current_exception());
    }
  }
  if (one_row_claimed) {
    if (const std::string why = OneRowClaimFails(ran.rows); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
    card.notes.push_back("One row alone meets the condition, as the question says.");
  }
  if (rows_claimed > 0) {
    if (const std::string why = RowCountClaimFails(ran.rows, rows_claimed); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
  }
  if (const std::string why = PlaceFails(choices, ran.rows); !why.empty()) {
    DropKept(services, request.session_key, ran);
    return Unanswerable(why);
  }
  if (const std::string why = NeighbourFails(choices, ran.rows); !why.empty()) {
    DropKept(services, request.session_key, ran);
    return Unanswerable(why);
  }
  if (!edge_row_time.empty() && !model_read) {
    if (const std::string why =
            EdgeRowOutOfTime(services, ctx, user, request.session_key, opened, *vocab, calendar,
                             choices, edge_row_time, ran.rows);
        !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
  }
  if (const std::string why = MaskedFigureFails(choices, query, ran); !why.empty()) {
    DropKept(services, request.session_key, ran);
    return Unanswerable(why);
  }
  if (const std::string why = BlankCountedFails(choices, ran.rows); !why.empty()) {
    DropKept(services, request.session_key, ran);
    return Unanswerable(why);
  }
  if (!model_read) {
    if (const std::string why = RepeatedNamesCountedFails(choices, ran.rows); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
    if (const std::string why = NearKeyNamesCountedFails(choices, ran.rows); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
    if (const std::string why = NearKeyNamesSharedFails(choices, ran.rows); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
  }
  if (one_value_asked) {
    if (const std::string why = OneValueFails(ran.rows); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
  }
  // Reused rows are already the top N: they get no Others row and no latest-date text.
  const std::vector<plugin::Row> rest =
      card.from_result_area
          ? std::vector<plugin::Row>{}
          : Rest(services, ctx, user, request.session_key, opened, choices, query, ran.rows);
  Shaped shaped = ShapeWithRest(choices, query, ran.rows, rest, *vocab, calendar);
  if (shaped.status == "no_data" && !model_read) {
    if (const std::string why = BlankFilterFails(choices); !why.empty()) {
      DropKept(services, request.session_key, ran);
      return Unanswerable(why);
    }
  }
  const VTable* table = vocab->Table(choices.table);
  if (shaped.status == "no_data" && choices.period && !choices.date_column.empty() &&
      !card.from_result_area) {
    if (const std::string day = LatestDate(choices); !day.empty()) {
      shaped.supporting =
          absl::StrFormat("The latest %s in %s is %s.", ChatOf(table, choices.date_column),
                          table != nullptr ? table->label : choices.table, day);
    }
  }
  Fill(card, std::move(shaped), ran, user);
  if (table != nullptr && !table->attention.empty()) {
    card.checks.push_back(
        {.key = "view_attention",
         .message = "The nightly check of the saved view \u201c" + table->label +
                    "\u201d found a problem (" + table->attention +
                    "); your administrator has been told. Please check the figures."});
  }
  if (model_read) {
    const CheckedTable checked = CheckedOf(card.table ? *card.table : AnswerTable{});
    for (AnswerCheck& check : CheckChoices(choices, *vocab, card.question, &checked)) {
      card.checks.push_back(std::move(check));
    }
    for (const AnswerCheck& check : card.checks) {
      services.log.Info("answer needs checking", {slog::String("source", opened.stored.name),
                                                  slog::String("check", check.key),
                                                  slog::String("question", card.question)});
    }
  }

  row.status = "ok";
  row.headline = card.headline;
  row.explanation = card.how;
  row.chart = card.chart ? JsonText(*card.chart) : "{}";
  row.summary_chips = JsonListText(card.summary_chips);
  row.next_questions = JsonListText(card.ask_next);
  RecordRun(ran);
  Store();
  services.log.Info(
      "question answered",
      {slog::String("user", user->username), slog::String("source", opened.stored.name),
       slog::String("read_by", card.read_by), slog::Int("rows", ran.row_count),
       slog::Int("query_ms", ran.query_millis), slog::Int("llm_ms", card.llm_ms),
       slog::Int("answer_id", card.answer_id),
       slog::Bool("from_result_area", card.from_result_area)});
  return card;
}

void RefreshRelative(Choices& choices, const Calendar& calendar) {
  bool moved = false;
  if (choices.period && choices.period->relative && !choices.period->phrase.empty()) {
    moved = Renew(*choices.period, calendar);
  }
  if (!choices.compare || choices.compare->phrase.empty()) return;
  Period& compare = *choices.compare;
  const std::string phrase = absl::AsciiStrToLower(compare.phrase);
  std::optional<Period> renewed;
  if (phrase == "previous period" || phrase == "same period last year") {
    if ((moved || compare.relative) && choices.period) {
      renewed = phrase == "previous period" ? calendar.Previous(*choices.period)
                                            : calendar.YearBefore(*choices.period);
    }
  } else if (compare.relative) {
    renewed = Resolve(calendar, compare.phrase);
  }
  if (renewed) {
    renewed->from = compare.from;
    compare = *std::move(renewed);
  }
}

}  // namespace ks::answer
