/*
 * Handles "where" questions in which the superlative is said of a figure, not of a thing that
 * happened. The question is matched against two word orders, rebuilt as "which <place> has the
 * <extreme> <figure>", and the reading of that text is then tested by KeepsWhereFigureAtExtreme.
 * The test takes the `place_name` the rewording set, and needs the vocabulary again because a
 * total is judged by the table's row count.
 */
#include "answer/where_figure_at_extreme.h"

#include <re2/re2.h>

#include "answer/ascii.h"
#include "answer/where_at_extreme.h"

namespace ks::answer::internal {

std::optional<std::string> WhereFigureAtExtremeAsWhich(const Vocab& vocab,
                                                       std::string_view question,
                                                       const Parsed& parsed,
                                                       std::string& place_name) {
  if (parsed.complete || parsed.writes_data) return std::nullopt;
  static const RE2 kWhere(
      R"((?i)^\s*where\s+(is|are|was|were)\s+(?:the\s+)?([a-z].*?)\s+(?:the\s+)?)"
      R"((highest|lowest|largest|smallest|greatest|biggest)\s*([?.!]*)\s*$)");
  // "where were there the most hurricanes": the most of a figure the places hold.
  static const RE2 kWhereMost(
      R"((?i)^\s*where\s+(is|are|was|were)\s+there\s+the\s+(most|fewest|least)\s+([a-z].*?))"
      R"(\s*([?.!]*)\s*$)");
  re2::StringPiece verb, figure, extreme, mark;
  const re2::StringPiece said(question.data(), question.size());
  // The second pattern is tried only when the first fails, and its captures come in the other
  // order: the extreme stands before the figure in "the most hurricanes" but after it in "sales
  // the lowest". Passing the arguments swapped lets the code below build both alike.
  if (!RE2::FullMatch(said, kWhere, &verb, &figure, &extreme, &mark) &&
      !RE2::FullMatch(said, kWhereMost, &verb, &extreme, &figure, &mark)) {
    return std::nullopt;
  }
  const VTable* table = vocab.TableOrOnly(parsed.choices.table);
  const VColumn* place = table == nullptr ? nullptr : PlaceOfRows(*table);
  // The groups ranked leave out rows of no place, one of which may hold the extreme.
  if (place == nullptr || table->rows <= 0 || place->filled < table->rows) return std::nullopt;
  place_name = place->name;
  // The tense of the question is carried over: "where were sales the lowest" becomes "which state
  // had the lowest sales" for a column said as "state", while "is" and "are" give "has".
  const bool past = EqualFold(std::string_view(verb.data(), verb.size()), "was") ||
                    EqualFold(std::string_view(verb.data(), verb.size()), "were");
  std::string out = "which ";
  out.append(place->chat.empty() ? Words(place->name) : place->chat);
  out.append(past ? " had the " : " has the ");
  out.append(extreme.data(), extreme.size());
  out.append(" ");
  out.append(figure.data(), figure.size());
  out.append(mark.data(), mark.size());
  return out;
}

bool KeepsWhereFigureAtExtreme(const Vocab& vocab, std::string_view place_name,
                               const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  // Any filter rejects the reading, as do a count of rows, a grain on the grouping, and a measure
  // with `per` or `over` set: the figure must be ranked plainly by place.
  if (!choices.top || choices.top->n != 1 || choices.measures.size() != 1 ||
      choices.groupings.size() != 1 || !choices.filters.empty()) {
    return false;
  }
  const Grouping& grouping = choices.groupings.front();
  const Measure& measure = choices.measures.front();
  if (grouping.column != place_name || !grouping.grain.empty() || measure.column == "*" ||
      measure.column == place_name || !measure.per.empty() || !measure.over.empty()) {
    return false;
  }
  if (measure.agg == "max" || measure.agg == "min" || measure.agg == "avg") return true;
  // A total is the place's own figure only where the place stands on one row.
  const VTable* table = vocab.TableOrOnly(choices.table);
  const VColumn* place = table == nullptr ? nullptr : table->Column(place_name);
  // With 50 rows and 50 distinct places each sum covers one row and is kept; with 120 rows over 50
  // places a sum would mostly reward places with more rows, so it is refused. A `distinct` of zero
  // or less never passes.
  return measure.agg == "sum" && place != nullptr && place->distinct > 0 &&
         place->distinct == table->rows;
}

}  // namespace ks::answer::internal
