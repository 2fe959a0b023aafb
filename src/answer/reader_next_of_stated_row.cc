// "The Misano circuit was on April 28. What was the next circuit?", "on 19 May X won, what was
// the previous winning driver listed?": a statement names one row, and the question closing it
// asks for a column of the row right after (or before) that one in the file's order. The row is
// named by one value said in the statement that stands on one row, the asked column's own value
// where the statement says one; the other things it says of that row only describe it.
#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "answer/words.h"
#include "base/strings.h"
#include "plugin/records.h"

namespace ks::answer::internal {
namespace {

// The closing question and the bytes of its parts.
struct StepAsked {
  size_t step_start = 0;
  size_t step_end = 0;
  size_t asked_start = 0;
  size_t asked_end = 0;  // the asked words, "listed" after them left out
  size_t listed_start = 0;
  size_t listed_end = 0;  // equal to listed_start when "listed" is not said
  bool forward = false;
};

// The step word and the asked words where the question says them, nothing listed after them.
StepAsked StepAt(const Road& road, re2::StringPiece step, re2::StringPiece asked) {
  StepAsked found{.step_start = road.OffsetOf(step),
                  .step_end = road.OffsetOf(step) + step.size(),
                  .asked_start = road.OffsetOf(asked),
                  .asked_end = road.OffsetOf(asked) + asked.size(),
                  .forward = step == "next"};
  found.listed_start = found.listed_end = found.asked_end;
  return found;
}

// "..., what was the next circuit?", "... . which is the previous title listed": the question
// after the statement's closing mark asks for the column named right after the step word.
std::optional<StepAsked> StepAskedAtEnd(const Road& road) {
  static const RE2 kAsked(
      R"(\S[.,;]\s+(?:what|who|which)\s+(?:is|was|were|are)\s+the\s+)"
      R"((next|previous|preceding)\s+([a-z][a-z' -]*?)(?:\s+(listed))?\s*[?.!]?\s*$)");
  re2::StringPiece step, asked, listed;
  if (!RE2::PartialMatch(road.lowered, kAsked, &step, &asked, &listed)) return std::nullopt;
  StepAsked found = StepAt(road, step, asked);
  if (!listed.empty()) {
    found.listed_start = road.OffsetOf(listed);
    found.listed_end = found.listed_start + listed.size();
  }
  return found;
}

// "Tucker placed 2nd. Who finished next?", "..., who came in next": the question after the
// statement asks who finished right after (or before) the stated row, which a list of results
// keeps in its order; the asked words are "who" and the verb, and what is asked is the stated
// value's column. A bare "who was next" says no order, which over a list of winners is time's.
std::optional<StepAsked> StepAskedByVerbAtEnd(const Road& road) {
  static const RE2 kAsked(
      R"(\S[.,;]\s+(who\s+(?:finished|placed|came(?:\s+in)?|ranked|crossed\s+the\s+line))\s+)"
      R"((next|previous)\s*[?.!]?\s*$)");
  re2::StringPiece asked, step;
  if (!RE2::PartialMatch(road.lowered, kAsked, &asked, &step)) return std::nullopt;
  return StepAt(road, step, asked);
}

// Takes the words of the statement that say where the stated row finished ("placed 2nd",
// "finished third", "came in 5th"): they describe the row, which its value names already.
void TakeFinishOfStatement(Road& road, size_t end) {
  static const RE2 kFinish(
      R"(\b((?:finished|placed|came(?:\s+in)?|ranked)\s+(?:in\s+)?)"
      R"((?:\d+(?:st|nd|rd|th)|first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|)"
      R"(tenth))\b)");
  static const RE2 kWord(R"(([a-z0-9]+))");
  re2::StringPiece statement(road.lowered.data(), end), finish;
  while (RE2::FindAndConsume(&statement, kFinish, &finish)) {
    re2::StringPiece words = finish, word;
    while (RE2::FindAndConsume(&words, kWord, &word)) road.TakeIfFree(word);
  }
}

// The one visible column whose whole name is the asked words; null when none or several.
const VColumn* ColumnNamedBy(const Road& road, const VTable& table, const StepAsked& step) {
  const std::string_view said =
      std::string_view(road.lowered).substr(step.asked_start, step.asked_end - step.asked_start);
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    bool named = false;
    for (const std::string& name : {column.chat, Words(column.name)}) {
      const std::string lower = LowerKeepOffsets(name);
      named = named || (!lower.empty() && lower == said);
    }
    if (!named) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when the reading so far only picks rows and shows `asked`, perhaps grouped by it.
bool OnlyPicksAndShows(const Road& road, const VColumn& asked) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.measures.empty() || !choices.chart.empty() || choices.top ||
      choices.sort || choices.row_place || choices.compare || choices.having || choices.period ||
      !choices.share_of.empty() || out.wants_rank || out.wants_share || out.wants_change ||
      out.wants_trend || road.row_order_asked || !road.identifiers_named.empty()) {
    return false;
  }
  const auto of_asked = [&](std::string_view column) { return EqualFold(column, asked.name); };
  return std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) {
                       return grouping.grain.empty() && of_asked(grouping.column);
                     }) &&
         std::all_of(choices.columns.begin(), choices.columns.end(), of_asked) &&
         std::all_of(road.noun_columns.begin(), road.noun_columns.end(),
                     [&](const VColumn* column) { return column == &asked; });
}

// True for a filter the question said, keeping one text value of a column that holds each of
// its values on one row, and only there among the table's columns.
bool NamesOneRow(const VTable& table, const Filter& filter) {
  if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
      !filter.values.front().is_string()) {
    return false;
  }
  const VColumn* column = table.Column(filter.column);
  return column != nullptr && column->kind == "text" && OneRowPerValue(table, *column) &&
         ColumnsHolding(table, filter.values.front().get<std::string>()) == 1;
}

// The index of the filter naming the stated row: the one on the asked column (when one is
// asked), else the only one naming a row; nullopt when none does, or several do and none is of
// the asked column.
std::optional<size_t> StatedRow(const VTable& table, const std::vector<Filter>& filters,
                                const VColumn* asked) {
  std::optional<size_t> only;
  int naming = 0;
  for (size_t index = 0; index < filters.size(); ++index) {
    if (!NamesOneRow(table, filters[index])) continue;
    if (asked != nullptr && EqualFold(filters[index].column, asked->name)) return index;
    ++naming;
    only = index;
  }
  if (naming != 1) return std::nullopt;
  return only;
}

// True when every value left unplaced between two columns was said in the statement, before
// byte `end`, and stands on several rows in each column holding it: such a value names no row,
// so it only describes the stated one, as the statement's other values do.
bool UnplacedOnlyDescribe(const Road& road, const VTable& table, size_t end) {
  return std::all_of(
      road.unplaced_values.begin(), road.unplaced_values.end(),
      [&](const Road::UnplacedValue& value) {
        return value.b <= end &&
               std::none_of(value.holders.begin(), value.holders.end(), [&](const auto& holder) {
                 return holder.first->kind != "text" || OneRowPerValue(table, *holder.first);
               });
      });
}

// Lets go of the values left unplaced and of the hints asking which column each is of.
void DropUnplaced(Road& road) {
  for (const Road::UnplacedValue& value : road.unplaced_values) {
    const std::string quoted = StrCat("“", road.question.substr(value.a, value.b - value.a), "”");
    std::erase_if(road.out.hints, [&](const std::string& hint) {
      return hint.starts_with(quoted) && hint.ends_with(": say which one");
    });
  }
  road.unplaced_values.clear();
  road.value_of_two_columns = false;
}

// True when the table's rows stand in the order of the file they were loaded from.
bool RowsInFileOrder(const Road& road, const VTable& table) {
  return road.vocab.kind == plugin::kKindFile && road.vocab.dialect.engine == "duckdb" &&
         table.view_sql.empty() && table.Column("rowid") == nullptr;
}

}  // namespace

void ReadNextOfStatedRow(Road& road, const VTable* table) {
  // Most questions say no step word.
  if (table == nullptr ||
      (WordIndex(road.lowered, "next").empty() && WordIndex(road.lowered, "previous").empty() &&
       WordIndex(road.lowered, "preceding").empty())) {
    return;
  }
  std::optional<StepAsked> step = StepAskedAtEnd(road);
  const bool asked_by_verb = !step;
  if (asked_by_verb) step = StepAskedByVerbAtEnd(road);
  if (!step || !road.Free(step->step_start, step->step_end) ||
      (asked_by_verb && !road.Free(step->asked_start, step->asked_end)) ||
      !RowsInFileOrder(road, *table)) {
    return;
  }
  Choices& choices = road.out.choices;
  const VColumn* asked = asked_by_verb ? nullptr : ColumnNamedBy(road, *table, *step);
  if (!asked_by_verb && asked == nullptr) return;
  const std::optional<size_t> named_at = StatedRow(*table, choices.filters, asked);
  if (!named_at) return;
  // "Who finished next" asks for the one who did: the stated value's own column.
  if (asked_by_verb) asked = table->Column(choices.filters[*named_at].column);
  if (asked == nullptr || asked->personal || !OnlyPicksAndShows(road, *asked)) return;
  const Filter named = choices.filters[*named_at];
  const std::string value = named.values.front().get<std::string>();
  const std::optional<Filter> totals_left_out = TotalRowsLeftOut(*table, value);
  if (!totals_left_out) return;
  if (road.value_of_two_columns) {
    if (road.unplaced_values.empty() || !UnplacedOnlyDescribe(road, *table, step->step_start)) {
      return;
    }
    DropUnplaced(road);
  }
  // The rest the statement says of the row describes it; only the named value finds it.
  std::erase_if(choices.filters, [](const Filter& filter) { return filter.from == "user"; });
  choices.groupings.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = step->forward ? "after" : "before",
                               .column = named.column,
                               .value = value,
                               .from = "user"};
  road.out.wants_list = false;
  road.Take(step->step_start, step->step_end);
  road.Take(step->asked_start, step->asked_end);
  road.Take(step->listed_start, step->listed_end);
  // "X was listed as the winning driver": in the statement too the word only says the row is
  // in the table.
  static const RE2 kListed(R"(\b(listed|shown)\b)");
  re2::StringPiece statement(road.lowered.data(), step->step_start), listed;
  while (RE2::FindAndConsume(&statement, kListed, &listed)) road.TakeIfFree(listed);
  if (asked_by_verb) TakeFinishOfStatement(road, step->step_start);
  LeaveOutTotalRows(road, *totals_left_out);
  road.out.hints.push_back(StrCat(asked->name, " is taken from the row ",
                                  step->forward ? "after" : "before", " the one of ", value,
                                  " in the file"));
}

}  // namespace ks::answer::internal
