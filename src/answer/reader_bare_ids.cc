/*
 * Reads questions about a table whose rows are told apart only by one whole-number column. The
 * three entry points share the same two tests, one choosing that column and one judging whether a
 * word may stand for the rows, and do nothing when no column qualifies. Each matches against the
 * lowered question, claims the words it used on the road, and leaves a hint saying how they were
 * read. They depend on what was read before them: one needs a single highest or lowest figure,
 * another needs the identifier already used in the reading.
 */
#include "answer/reader_bare_ids.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for the header of a bare identifier: "id", "code", or the table's noun before either.
bool BareIdName(std::string_view words) {
  // The space before the ending matters: "county id" passes, while "paid" or "barcode" does not.
  return words == "id" || words == "code" || words.ends_with(" id") || words.ends_with(" code");
}

// The table's one identifier of whole numbers, one to a row and on every row, where no text
// column names each row as well; null otherwise.
const VColumn* BareIdColumn(const VTable& table) {
  // With no rows, a column of zero distinct and zero filled values would pass the equalities
  // below.
  if (table.rows <= 0) return nullptr;
  // More than half the rows must have their own text value: in a table of 100 rows, a column of 51
  // different values names them and one of 50 does not.
  const bool named_rows =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        return !column.hidden && column.kind == "text" && column.distinct * 2 > table.rows;
      });
  if (named_rows) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    // A column of unknown database type is let through; a known one must contain "int", in either
    // case, as "BIGINT" does.
    return !column.hidden && !column.personal && column.kind == "number" &&
           (column.db_type.empty() || Contains(AsciiLower(column.db_type), "int")) &&
           BareIdName(Words(column.name)) && column.distinct == table.rows &&
           column.filled == table.rows;
  });
}

// True for a noun that may name the rows: a free word of letters that is no stop word and no
// word of time, rank or amount, which say something else before a number ("year 2000", "top
// 10", "over 5").
bool RowNounWord(std::string_view word) {
  // The whole word must match, so "years" is refused and "yearbook" is not. The pieces join into
  // one pattern, so each piece but the last must end in a bar.
  static const RE2 kOther(
      R"(years?|months?|days?|weeks?|quarters?|seasons?|hours?|top|bottom|first|last|over|)"
      R"(under|above|below|than|least|most|about|around|nearly|almost|exactly|only|page|)"
      R"(rank|ranked|number|no|id|code|group|level|grade|class|type)");
  return word.size() > 2 && !IsStopWord(word) &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
         !RE2::FullMatch(word, kOther);
}

}  // namespace

void ReadNounBeforeBareId(Road& road, const VTable* table) {
  static const RE2 kNounNumber(R"(\b([a-z]+)\s+(\d+)\b)");
  if (table == nullptr) return;
  const VColumn* id = BareIdColumn(*table);
  if (id == nullptr) return;
  Choices& choices = road.out.choices;
  // A condition already read on the identifier stands, and no second one is added beside it.
  if (std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, id->name); })) {
    return;
  }
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun, digits;
  while (RE2::FindAndConsume(&rest, kNounNumber, &noun, &digits)) {
    const size_t noun_at = road.OffsetOf(noun);
    const size_t digits_at = road.OffsetOf(digits);
    int64_t value = 0;
    // A number too long for 64 bits fails to parse before its range is looked at, and a bound the
    // column lacks is not checked. With a span of 1001 to 1999, "county 999" is passed over and
    // the next pair is tried.
    if (!RowNounWord(std::string_view(noun.data(), noun.size())) ||
        !road.Free(noun_at, noun_at + noun.size()) ||
        !road.Free(digits_at, digits_at + digits.size()) ||
        !absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &value) ||
        (id->least && value < *id->least) || (id->most && value > *id->most)) {
      continue;
    }
    road.Take(noun_at, noun_at + noun.size());
    road.Take(digits_at, digits_at + digits.size());
    choices.filters.push_back(
        Filter{.column = id->name, .op = "=", .values = {value}, .from = "user"});
    // Offsets found in the lowered text cut the question as typed, so both must match byte for
    // byte. In "rate for county 1001" the noun is at 9 and the digits at 16, giving 16 + 4 - 9 =
    // 11 characters.
    road.out.hints.push_back(
        StrCat("“", road.question.substr(noun_at, digits_at + digits.size() - noun_at),
               "” is the row of ", id->name, " ", value));
    return;
  }
}

void ReadWhichNounOfBareIds(Road& road, const VTable* table) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\s+([a-z]+)\s)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (!choices.groupings.empty() || choices.top || choices.measures.size() != 1 ||
      choices.compare || !road.out.shortcut.empty() || road.out.wants_share ||
      road.out.wants_change) {
    return;
  }
  const Measure& measure = choices.measures.front();
  // "Highest" or "lowest" read as one extreme gives the figure but not the row holding it, which
  // is what "which" asks for.
  if ((measure.agg != "max" && measure.agg != "min") || measure.measure_id != 0 ||
      !measure.per.empty() || !measure.over.empty()) {
    return;
  }
  const VColumn* id = BareIdColumn(*table);
  re2::StringPiece noun;
  // The null test must come first, as the next one reads the column's name. An extreme of the
  // identifier itself is not ranked by itself.
  if (id == nullptr || EqualFold(measure.column, id->name) ||
      !RE2::PartialMatch(road.lowered, kWhich, &noun) ||
      !RowNounWord(std::string_view(noun.data(), noun.size()))) {
    return;
  }
  const size_t at = road.OffsetOf(noun);
  if (!road.Free(at, at + noun.size())) return;
  road.Take(at, at + noun.size());
  // Each identifier stands on exactly one row, so within a group the max or min is simply that
  // row's own figure.
  choices.groupings = {Grouping{.column = id->name, .from = "user"}};
  // "Lowest" was read as min, so the ranking ascends and its first row is the smallest; max
  // descends.
  choices.top = Top{.n = 1, .asc = measure.agg == "min", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(at, noun.size()), "” are the rows, by ",
                                  id->name, ", ranked by ", measure.column));
}

void TakeNounBeforeBareIdName(Road& road, const VTable* table) {
  static const RE2 kNounId(R"(\b([a-z]+)\s+(id|code)\b)");
  if (table == nullptr) return;
  const VColumn* id = BareIdColumn(*table);
  if (id == nullptr) return;
  const std::string header = Words(id->name);
  const Choices& choices = road.out.choices;
  const auto is_id = [&](const std::string& column) { return EqualFold(column, id->name); };
  // Unless a grouping, a condition or a listed column uses the identifier, its header word was not
  // read as this column and the noun is left alone.
  const bool id_read =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return is_id(grouping.column); }) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return is_id(filter.column); }) ||
      std::any_of(choices.columns.begin(), choices.columns.end(), is_id);
  if (!id_read) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun, said;
  while (RE2::FindAndConsume(&rest, kNounId, &noun, &said)) {
    // The header word must already be taken and the noun still free. The header is compared whole,
    // so a column named "county id" never matches here.
    if (header != std::string_view(said.data(), said.size()) || road.Free(said) ||
        !road.Free(noun) || !RowNounWord(std::string_view(noun.data(), noun.size()))) {
      continue;
    }
    road.Take(noun);
    // The grouping is said from the noun on ("which county id"), as a grouping by the bare
    // header would be.
    const auto grouped = road.out.group_at.find(id->name);
    // In "which county id" the grouping's place moves from 13 to 6; a grouping said elsewhere
    // keeps its place.
    if (grouped != road.out.group_at.end() && grouped->second == road.OffsetOf(said)) {
      grouped->second = road.OffsetOf(noun);
    }
    road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(noun), noun.size()),
                                    "” are the rows, by ", id->name));
    return;
  }
}

}  // namespace ks::answer::internal
