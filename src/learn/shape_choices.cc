// The choices an expert's query makes over one table.
#include <absl/strings/match.h>

#include <variant>

#include "learn/shape_reading.h"

namespace ks::learn {
namespace {

// Written into the from fields of the choices below, so that each measure, filter, grouping,
// period and top limit carries the same origin mark.
constexpr char kVerified[] = "verified";

// The generic visitor lets the JSON type follow the alternative the value holds, so a text becomes
// a JSON string.
nlohmann::json ValueJson(const answer::ShapeValue& value) {
  return std::visit([](const auto& held) { return nlohmann::json(held); }, value);
}

// A missing value and one that is not text both come back as "", which SetPeriod stores as an open
// side. ReadConditions relies on this when it checks that at least one side was set.
std::string DateText(const std::vector<answer::ShapeValue>& values, size_t index) {
  if (index >= values.size()) return "";
  const std::string* text = std::get_if<std::string>(&values[index]);
  return text == nullptr ? "" : *text;
}

// The period a condition on the date column sets; false for an operator that sets none.
bool SetPeriod(const answer::ShapeCond& cond, std::string& start, std::string& end) {
  // Periods are half open: start is the first day inside, end the first day after. So ">=
  // 2024-04-01" with "<= 2024-06-30" gives start 2024-04-01 and end 2024-07-01. A one-sided
  // operator writes only its own side, which lets two conditions combine over successive calls.
  const std::string first = DateText(cond.values, 0);
  if (cond.op == ">=") {
    start = first;
  } else if (cond.op == ">") {
    start = NextDay(first);
  } else if (cond.op == "<") {
    end = first;
  } else if (cond.op == "<=") {
    end = NextDay(first);
  } else if (cond.op == "=") {
    start = first;
    end = NextDay(first);
  } else if (cond.op == "between") {
    start = first;
    end = NextDay(DateText(cond.values, 1));
  } else {
    return false;
  }
  return true;
}

bool InGroupBy(const answer::SqlShape& shape, const std::string& column) {
  for (const std::string& name : shape.group_by) {
    if (absl::EqualsIgnoreCase(name, column)) return true;
  }
  return false;
}

// Adds what one select item says; false when the item does not fit choices.
bool ReadItem(const answer::Vocab& vocab, const answer::Calendar& calendar,
              std::string_view question, const answer::SqlShape& shape, size_t index,
              const answer::VTable& table, ShapeReading& read) {
  const answer::ShapeItem& item = shape.items[index];
  // A plain column adds nothing here, since groupings are taken from GROUP BY later. When the
  // shape groups, the column must be one of the grouped ones. A query of plain columns alone still
  // fails in the end, because it leaves the measures empty.
  if (!item.column.empty()) {
    return table.Column(item.column) != nullptr &&
           (shape.group_by.empty() || InGroupBy(shape, item.column));
  }
  if (!item.agg.empty()) {
    // "*" is no column of the table, so it skips the lookup that other arguments must pass.
    if (item.arg != "*" && table.Column(item.arg) == nullptr) return false;
    answer::Measure measure{.column = item.arg, .agg = item.agg, .from = kVerified};
    if (!item.alias.empty()) measure.name = MeasureName(shape.items, index, "");
    read.choices.measures.push_back(std::move(measure));
    return true;
  }
  // There is room for one draft, so a second complex item makes the whole shape unreadable.
  if (!item.complex || read.draft) return false;
  const std::string name = MeasureName(shape.items, index, "Figure");
  // A temporary column, built only to ask ColumnFormat for a format and currency. It gets the
  // alias uncut, while `name` above has already lost a final currency word.
  const answer::VColumn named{.name = item.alias.empty() ? item.expr : item.alias,
                              .kind = "number"};
  const answer::VColumn::Shown shown = named.ColumnFormat();
  read.draft = MeasureDraft{.name = name,
                            .expression = item.expr,
                            .table = table.ref,
                            .format = shown.format,
                            .currency = shown.currency,
                            .synonyms = SynonymsFrom(vocab, calendar, question, name)};
  // The measure has no column or aggregate of its own; kDraftMeasureId is what ties it to
  // read.draft.
  read.choices.measures.push_back(
      answer::Measure{.name = name, .measure_id = kDraftMeasureId, .from = kVerified});
  return true;
}

// Adds the conditions: filters, and the period of the one date column they may limit.
bool ReadConditions(const answer::Calendar& calendar, const answer::SqlShape& shape,
                    const answer::VTable& table, answer::Choices& choices) {
  const answer::VColumn* date = nullptr;
  std::string start;
  std::string end;
  for (const answer::ShapeCond& cond : shape.conds) {
    const answer::VColumn* column = cond.column.empty() ? nullptr : table.Column(cond.column);
    if (column == nullptr) return false;
    if (column->kind == "date") {
      // Choices hold a single date column, so conditions on two different ones cannot be
      // expressed. The same column in another letter case still passes.
      if (date != nullptr && !absl::EqualsIgnoreCase(date->name, column->name)) return false;
      date = column;
      if (!SetPeriod(cond, start, end)) return false;
      continue;
    }
    // Takes the table's spelling of the column, not the query's.
    answer::Filter filter{.column = column->name, .op = cond.op, .from = kVerified};
    for (const answer::ShapeValue& value : cond.values) filter.values.push_back(ValueJson(value));
    choices.filters.push_back(std::move(filter));
  }
  if (date == nullptr) return true;
  // Reached when the date conditions held no text value, for example a number compared with the
  // date column.
  if (start.empty() && end.empty()) return false;
  choices.date_column = date->name;
  choices.date_column_from = kVerified;
  answer::Period period{.start = start, .end = end, .kind = "range", .from = kVerified};
  // The label must be set before the phrase, because PeriodPhrase builds its attempts from
  // period.label.
  period.label = calendar.Label(period);
  period.phrase = PeriodPhrase(calendar, period);
  choices.period = std::move(period);
  return true;
}

}  // namespace

ShapeReading ChoicesFromShapeOn(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                std::string_view question, const answer::SqlShape& shape,
                                const answer::VTable& table) {
  ShapeReading read;
  answer::Choices& choices = read.choices;
  choices.v = 1;
  choices.source_id = vocab.source_id;
  choices.table = table.ref;
  choices.table_from = kVerified;
  for (size_t index = 0; index < shape.items.size(); ++index) {
    // Returning {} drops whatever was read so far, so a caller sees either complete choices or an
    // empty reading with ok false.
    if (!ReadItem(vocab, calendar, question, shape, index, table, read)) return {};
  }
  if (choices.measures.empty()) return {};
  for (const std::string& name : shape.group_by) {
    const answer::VColumn* column = table.Column(name);
    // Grouping by a date column is turned down along with names the table does not have.
    if (column == nullptr || column->kind == "date") return {};
    choices.groupings.push_back({.column = column->name, .from = kVerified});
  }
  if (!ReadConditions(calendar, shape, table, choices)) return {};
  // A row limit matters only to a ranking; without groupings it is ignored and the reading still
  // succeeds.
  if (shape.top > 0 && !choices.groupings.empty()) {
    choices.top =
        answer::Top{.n = static_cast<int>(shape.top), .asc = shape.top_asc, .from = kVerified};
  }
  choices.output = choices.groupings.empty() ? "number" : "ranking";
  choices.output_from = kVerified;
  read.ok = true;
  return read;
}

ShapeReading ChoicesFromShape(const answer::Vocab& vocab, const answer::Calendar& calendar,
                              std::string_view question, const answer::SqlShape& shape,
                              const answer::VTable& table) {
  // Ignores the qualifier and returns the name alone. RenameShape applies it to the expressions
  // too, so a draft made from this shape stores its expression with the names already rewritten.
  const Renaming bare = [](const std::string&, const std::string& name) { return name; };
  return ChoicesFromShapeOn(vocab, calendar, question, RenameShape(shape, bare), table);
}

}  // namespace ks::learn
