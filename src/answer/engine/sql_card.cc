// Answers from one SQL text: SQL sent with the request, a verified answer's or an expert's
// SQL, and SQL the model wrote when its reading did not fit the choices. Their generic shaping
// works from the result columns alone.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "answer/engine/road.h"
#include "answer/how.h"
#include "answer/plausible.h"
#include "answer/prompt_quote.h"
#include "answer/shape.h"
#include "answer/units.h"
#include "base/text.h"
#include "brand/brand.h"

namespace ks::answer {
namespace {}  // namespace

// The tests run from narrow to wide: an integer also passes is_number, so it must be taken first
// or 7 would become the double 7.0. Null, arrays and objects fall through to the empty monostate.
Cell ResultCell(const nlohmann::json& cell) {
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_boolean()) return cell.get<bool>();
  if (cell.is_number_integer()) return cell.get<int64_t>();
  if (cell.is_number()) return cell.get<double>();
  return std::monostate{};
}

namespace {

std::string UpperFirst(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  return text;
}

// A cell that says nothing was found: null, zero, or an empty or zero text.
bool Nothing(const nlohmann::json& cell) {
  // ShapeSql applies this to the cells of a one-row result. Texts are compared exactly, so "0.0"
  // or a single space still counts as something found.
  if (cell.is_null()) return true;
  if (cell.is_number()) return cell.get<double>() == 0;
  if (cell.is_string()) {
    const std::string& text = cell.get_ref<const std::string&>();
    return text.empty() || text == "0" || text == "0.00";
  }
  // Booleans end here, so a lone false is shown as an answer and not as missing data.
  return false;
}

// The cell for a sentence: a number of a column with a unit in its short form.
std::string CellWords(const nlohmann::json& cell, const TableColumn& column,
                      const Calendar& calendar, std::optional<double>* value) {
  // Only a number in a column with a unit is written to value; a text, or a number without a unit,
  // leaves it untouched. Callers with several cells in the sentence pass nullptr, as no single
  // figure stands for the row.
  if (cell.is_number() && column.unit) {
    const double number = cell.get<double>();
    if (value != nullptr) *value = number;
    return column.unit->Short(number, calendar.region);
  }
  return CellText(cell);
}

// The chart an SQL result fits: the first column that is not a number labels the items and
// the number columns are the series; dates make a line, anything else bars.
void ChartOf(Shaped& shaped, const Ran& ran, const Calendar& calendar) {
  // Stays -1 until a label column is found. With columns region (text), sales (number), city
  // (text) the label is 0 and the values are {1}; city is left out of the chart.
  int label = -1;
  std::vector<int> values;
  for (size_t index = 0; index < ran.columns.size(); ++index) {
    const Column& column = ran.columns[index];
    // A masked number column is never drawn as a series. It goes to the other branch, where it can
    // still become the label.
    if (column.kind == "number" && !column.masked) {
      values.push_back(static_cast<int>(index));
    } else if (label < 0) {
      label = static_cast<int>(index);
    }
  }
  // Without a label, a figure and at least two rows there is nothing to compare, and the chart
  // keeps the "table" type that ShapeSql gave it beforehand.
  if (label < 0 || values.empty() || ran.rows.size() < 2) return;
  // The optional is dereferenced unchecked, so the caller must have set shaped.chart before this
  // call.
  Chart& chart = *shaped.chart;
  chart.type = ran.columns[label].kind == "date" ? "line" : "bars";
  for (const plugin::Row& row : ran.rows) {
    if (static_cast<size_t>(label) < row.size()) {
      chart.categories.push_back(KeyLabel(ResultCell(row[label]), "", calendar));
    }
  }
  std::vector<std::string> names;
  for (int index : values) {
    Series series{.name = ran.columns[index].name};
    for (const plugin::Row& row : ran.rows) {
      if (static_cast<size_t>(index) >= row.size()) continue;
      series.values.push_back(ToFloat(ResultCell(row[index])));
    }
    names.push_back(series.name);
    chart.series.push_back(std::move(series));
  }
  // The chart has one unit, taken from the first series. The index from ran.columns is valid here
  // because ShapeSql pushes exactly one table column for each result column, in the same order,
  // before it calls ChartOf.
  if (const std::optional<Unit>& unit = shaped.table.columns[values.front()].unit) {
    chart.unit = *unit;
  }
  chart.category_label = UpperFirst(Words(ran.columns[label].name));
  // With four or more series the value label stays unset.
  if (names.size() <= 3) chart.value_label = UpperFirst(JoinOr(names, "and"));
}

}  // namespace

std::string SqlFitNote() {
  return "This question needed more than the usual choices (period, measure, grouping, "
         "filters, top N), so " +
         brand::Product() +
         " wrote the query for it directly. Its parts cannot be changed with a tap; ask again "
         "in other words to change it.";
}

// The table is built first, since the headline and then the chart both read from it. The headline
// depends on size: nothing found, one cell, one row, or a bare row count.
Shaped ShapeSql(const store::Source& stored, const Ran& ran, const Calendar& calendar) {
  Shaped shaped;
  shaped.status = "ok";
  for (const Column& column : ran.columns) {
    TableColumn out{.name = column.name, .label = UpperFirst(Words(column.name)), .role = "column"};
    if (column.kind == "number") {
      // A result column brings no format of its own, so a temporary VColumn with just the name and
      // the number kind is asked for one, and the unit is derived from that.
      const VColumn::Shown shown = VColumn{.name = column.name, .kind = "number"}.ColumnFormat();
      out.unit =
          UnitOf(Measure{.format = shown.format, .currency = shown.currency}, calendar.region);
    }
    shaped.table.columns.push_back(std::move(out));
  }
  for (const plugin::Row& row : ran.rows) {
    std::vector<nlohmann::json> cells;
    for (const nlohmann::json& cell : row) cells.push_back(CellValue(cell));
    shaped.table.rows.push_back(std::move(cells));
  }
  const auto& rows = shaped.table.rows;
  const auto& columns = shaped.table.columns;
  // One row of null and 0 is reported as no data, while 0 beside "North" is not. The test covers a
  // single row only: two rows of zeros give the headline "2 rows."
  if (rows.empty() || (rows.size() == 1 && std::all_of(rows[0].begin(), rows[0].end(), Nothing))) {
    shaped.status = "no_data";
    shaped.headline = "No data matched.";
    shaped.supporting = "Nothing in " + stored.name +
                        " matched the question. Try a different period or fewer conditions.";
  } else if (rows.size() == 1 && rows[0].size() == 1 && !columns.empty()) {
    // The one cell is both worded for the headline and, when it has a unit, kept as shaped.value.
    const std::string text = CellWords(rows[0][0], columns[0], calendar, &shaped.value);
    shaped.headline = absl::StrFormat("%s: %s.", columns[0].label, text);
  } else if (rows.size() == 1) {
    std::vector<std::string> parts;
    for (size_t index = 0; index < rows[0].size() && index < columns.size(); ++index) {
      parts.push_back(columns[index].label + ": " +
                      CellWords(rows[0][index], columns[index], calendar, nullptr));
    }
    shaped.headline = absl::StrJoin(parts, " \u00b7 ") + ".";
  } else {
    shaped.headline = absl::StrFormat("%d rows.", rows.size());
  }
  // This has to precede ChartOf, which overwrites the type only when the result can be drawn.
  shaped.chart = Chart{.type = "table", .highlight = -1};
  ChartOf(shaped, ran, calendar);
  shaped.how = "I wrote one query for this question and ran it, read-only, on " + stored.name + ".";
  return shaped;
}

// Each measure gives one line such as "Net sales" = SUM(amount) (on orders): "After returns"; the
// table and the description are left out when empty.
std::string GlossaryOf(const Vocab& vocab) {
  std::vector<std::string> lines;
  for (const StoreMeasure& measure : vocab.measures) {
    // Names and descriptions are quoted so that none can pose as an instruction line.
    std::string line =
        absl::StrFormat("%s = %s", QuoteDouble(measure.name), OneLine(measure.expression));
    if (!measure.table_ref.empty()) line += " (on " + measure.table_ref + ")";
    if (!TrimSpace(measure.description).empty()) {
      line += ": " + QuoteDouble(OneLine(measure.description));
    }
    lines.push_back(std::move(line));
  }
  // Sorting makes the text the same whatever order the vocabulary lists its measures in.
  std::sort(lines.begin(), lines.end());
  return absl::StrJoin(lines, "\n");
}

Card Engine::Road::RunSqlCard(const std::string& sql) {
  // Set before the run, so the row already holds the SQL when the query fails and the exception
  // leaves this method.
  row.sql = sql;
  Ran ran;
  try {
    ran = engine.services().sources->RunQuery(ctx, user, request.session_key, opened, sql, 0);
  } catch (...) {
    // Every failure of the run becomes the card's coded failure.
    throw Failed(std::current_exception());
  }
  return SqlCard(ran, "");
}

// The reader is handed a way to run queries and returns the SQL together with its result, so the
// query is not run again here. The outcome then passes through the checks and ends in SqlCard, as
// it does for SQL that was given.
Card Engine::Road::AnswerBySql(const llm::Provider& model, ModelReader& reader,
                               std::string_view reason,
                               const std::vector<VerifiedMatch>& examples) {
  const EngineServices& services = engine.services();
  const ModelReader::RunSql run = [&](const std::string& sql) {
    return services.sources->RunQuery(ctx, user, request.session_key, opened, sql, 0);
  };
  card.read_by = "sql";
  ModelReader::Written written;
  try {
    written = reader.WriteSql(ctx, model, opened, *vocab, run, card.question, GlossaryOf(*vocab),
                              examples);
  } catch (...) {
    // Every failure of the model's query becomes the card's coded failure; a model that stopped
    // answering gets the no-model help.
    throw Failed(engine.NoModelHelp(ctx, opened.stored.id, std::current_exception()));
  }
  if (!written.model.empty()) card.model = written.model;
  // Added to, not assigned, so time already counted on this card is kept.
  card.llm_ms += written.llm_ms;
  row.sql = written.sql;
  // Leaves before any check or shaping, but after the model, its time and the SQL have been
  // recorded.
  if (written.cannot_answer) return Unanswerable("");
  std::vector<std::string> names;
  for (const Column& column : written.ran.columns) names.push_back(column.name);
  std::vector<std::vector<Cell>> cells;
  for (const plugin::Row& result_row : written.ran.rows) {
    std::vector<Cell> line;
    for (const nlohmann::json& cell : result_row) line.push_back(ResultCell(cell));
    cells.push_back(std::move(line));
  }
  // Findings are attached to the card and logged below; they do not hold the answer back.
  for (AnswerCheck& check : CheckSql(written.sql, vocab.get(), card.question, names, cells)) {
    card.checks.push_back(std::move(check));
  }
  for (const AnswerCheck& check : card.checks) {
    services.log.Info("answer needs checking",
                      {slog::String("source", opened.stored.name), slog::String("check", check.key),
                       slog::String("question", card.question)});
  }
  return SqlCard(written.ran, reason);
}

// Both SQL paths finish here. Fill comes before the row is written, because the row copies its
// headline, explanation and chart from the card.
Card Engine::Road::SqlCard(const Ran& ran, std::string_view note) {
  card.fit = "partial";
  card.fit_note = SqlFitNote();
  if (!note.empty()) card.notes.push_back("Why: " + std::string(note));
  Fill(card, ShapeSql(opened.stored, ran, calendar), ran, user);
  std::string_view from_label = OriginLabel(card.source.from);
  // An origin without a label of its own is shown with the label of "default".
  if (from_label.empty()) from_label = OriginLabel("default");
  card.reading = {ReadChip{.kind = "source",
                           .label = opened.stored.name,
                           .from = card.source.from,
                           .from_label = std::string(from_label)}};
  row.status = "ok";
  row.headline = card.headline;
  row.explanation = card.how;
  // The row stores JSON text, so a missing chart becomes an empty object and the chips and next
  // questions below become empty arrays.
  row.chart = card.chart ? nlohmann::ordered_json(*card.chart).dump() : "{}";
  row.summary_chips = "[]";
  row.next_questions = "[]";
  RecordRun(ran);
  Store();
  engine.services().log.Info(
      "question answered by the question \u2192 SQL path",
      {slog::String("user", user != nullptr ? user->username : ""),
       slog::String("source", opened.stored.name), slog::Int("rows", ran.row_count),
       slog::Int("answer_id", card.answer_id)});
  return card;
}

}  // namespace ks::answer
