/*
 * Rewords a "where was the ...est ..." question as "which <place> had ..." and judges the reading
 * of the new wording. PlaceOfRows picks the column, WhereAtExtremeAsWhich builds the text and
 * hands the column's name out through `place_name`, and KeepsWhereAtExtreme later checks a reading
 * against that same name. The rewording wants a first reading that is not complete, the check one
 * that is, and both refuse a reading that writes data.
 */
#include "answer/where_at_extreme.h"

#include <re2/re2.h>

#include "answer/ascii.h"
#include "answer/reader_where_asked.h"

namespace ks::answer::internal {

const VColumn* PlaceOfRows(const VTable& table) {
  bool any_named = false;
  for (const VColumn& column : table.Columns()) {
    any_named = any_named || (!column.hidden && NamesPlaceColumn(column));
  }
  // Once a visible column is named for places, OnePlaceColumn decides alone: its null is final and
  // the "place" fallback below is not tried.
  if (any_named) return OnePlaceColumn(table);
  static const RE2 kOrdinalOrNumber(R"(^\s*[0-9])");
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal ||
        Words(column.name) != "place") {
      continue;
    }
    for (const std::string& cell : column.samples) {
      // One sampled cell that starts with a digit ("1st", " 3") rules out the whole table, not
      // just this column.
      if (RE2::PartialMatch(cell, kOrdinalOrNumber)) return nullptr;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

std::optional<std::string> WhereAtExtremeAsWhich(const Vocab& vocab, std::string_view question,
                                                 const Parsed& parsed, std::string& place_name) {
  if (parsed.complete || parsed.writes_data) return std::nullopt;
  // The verb closing the question says only that the thing happened there.
  static const RE2 kWhere(
      R"((?i)^\s*where\s+(?:was|is|were|are|did|does|do)\s+(the\s+(?:[a-z]+est|most\s+[a-z]+)\s+)"
      R"(.*?)(?:\s+(?:happen|occur|strike|hit|take\s+place|happened|occurred|struck|took\s+place))?)"
      R"(\s*([?.!]*)\s*$)");
  re2::StringPiece asked, mark;
  if (!RE2::FullMatch(re2::StringPiece(question.data(), question.size()), kWhere, &asked, &mark)) {
    return std::nullopt;
  }
  const VTable* table = vocab.TableOrOnly(parsed.choices.table);
  const VColumn* place = table == nullptr ? nullptr : PlaceOfRows(*table);
  // The groups ranked leave out rows of no place, one of which may be the row at the extreme.
  if (place == nullptr || table->rows <= 0 || place->filled < table->rows) return std::nullopt;
  // Set only after every check has passed, so on nullopt the caller's string is untouched.
  place_name = place->name;
  std::string out = "which ";
  out.append(place->chat.empty() ? Words(place->name) : place->chat);
  out.append(" had ");
  // `asked` keeps its "the" but loses the closing verb: "Where did the deepest quake strike?"
  // gives "the deepest quake" and "?", so a column said as "place" yields "which place had the
  // deepest quake?".
  out.append(asked.data(), asked.size());
  out.append(mark.data(), mark.size());
  return out;
}

bool KeepsWhereAtExtreme(std::string_view place_name, const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  if (!choices.top || choices.top->n != 1 || choices.measures.size() != 1 ||
      choices.groupings.size() != 1) {
    return false;
  }
  const Grouping& grouping = choices.groupings.front();
  const Measure& measure = choices.measures.front();
  return grouping.column == place_name && grouping.grain.empty() && measure.column != "*" &&
         measure.column != place_name && (measure.agg == "max" || measure.agg == "min");
}

}  // namespace ks::answer::internal
