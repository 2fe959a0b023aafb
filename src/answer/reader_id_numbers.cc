// A thing said by its number where the table names it by a "<thing> id" column: "the base stat
// of pokemon 25 for stat 6" over pokemon_id and stat_id keeps the rows of pokemon 25 and stat 6.
// Only for a whole number right after the word, and only where exactly one whole-number column
// is called so and holds no figure; the word then names no rows to count or group. Without such
// a column, the number after the rows' noun is the row's identifier: "chick 10" over a Chick
// column of numbers, "respondent 1001" over the table's one column called "id".
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The most digits a number is read with exactly.
constexpr size_t kMostDigits = 15;

// The column `word` names as "<word> id" that holds whole numbers, as numbers or as text of
// plain digits; null when none or several are so named, or when it holds a figure.
const VColumn* NumberedBy(const VTable& table, std::string_view word) {
  const VColumn* id = IdColumnOf(table, word, /*table_noun=*/false);
  if (id == nullptr || id->role == "measure") return nullptr;
  if (id->kind == "number") return YearNumber(*id) ? nullptr : id;
  if (id->kind != "text" || id->personal || id->samples.empty()) return nullptr;
  const bool digits = std::all_of(
      id->samples.begin(), id->samples.end(),
      [](const std::string& cell) { return cell.size() <= kMostDigits && PlainWholeNumber(cell); });
  return digits ? id : nullptr;
}

// Nouns of the one thing each row of a table of records or observations stands for: "patient
// 17" names a row by its number where the table's only identifier is called "id". "Row 3" is no
// such noun: it is the third row, whatever its identifier.
bool RecordNoun(std::string_view word) {
  static constexpr std::string_view kNouns[] = {
      "respondent", "patient", "participant", "subject",  "person",   "individual",
      "customer",   "client",  "member",      "employee", "student",  "user",
      "household",  "record",  "case",        "order",    "specimen", "observation"};
  return std::find(std::begin(kNouns), std::end(kNouns), word) != std::end(kNouns);
}

// True when a whole-number column could hold `number` as an identifier: a sample is it, or every
// sample is written with as many digits, so the number is one of the cells not sampled. A
// number column without samples is taken at its name.
bool MayHoldId(const VColumn& column, int64_t number) {
  if (column.kind == "number" && column.samples.empty()) return true;
  const std::string digits = std::to_string(number);
  bool any = false;
  for (const std::string& sample : column.samples) {
    const std::string_view cell = TrimSpace(sample);
    if (cell == digits) return true;
    if (!PlainWholeNumber(cell) || cell.size() != digits.size()) return false;
    any = true;
  }
  return any && !column.looked_up;
}

// An identifier column: whole numbers of one row each, or plain whole numbers kept as text
// (a number that names a thing, never counts it).
bool IdLike(const VTable& table, const VColumn& column) {
  if (column.hidden || column.personal || column.role == "measure") return false;
  if (column.kind == "number") {
    return column.role == "id" && !YearNumber(column) &&
           (column.distinct < 0 || column.distinct >= table.rows);
  }
  return column.kind == "text" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
           return cell.size() <= kMostDigits && PlainWholeNumber(cell);
         });
}

// The column a row's noun names by its number where no "<noun> id" column does: the one
// identifier column named as the noun ("chick 10" over Chick), else, for a noun of records or
// the table's own, the one identifier column called "id" when no column names the noun. Null
// when unsure or when the column cannot hold `number`.
const VColumn* IdAfterRowNoun(const VTable& table, std::string_view word, int64_t number) {
  const VColumn* named = nullptr;
  const VColumn* bare_id = nullptr;
  int ids = 0;
  bool noun_named = false;
  for (const VColumn& column : table.Columns()) {
    const std::string words = Words(column.name);
    const bool names_word = words == word || words == StrCat(word, "s");
    if (Contains(StrCat(" ", words, " "), StrCat(" ", word, " "))) noun_named = true;
    if (names_word && IdLike(table, column)) {
      if (named != nullptr) return nullptr;
      named = &column;
    }
    if (words == "id") {
      ++ids;
      bare_id = &column;
    }
  }
  if (named == nullptr && !noun_named && ids == 1 &&
      (RecordNoun(word) || word == TableNoun(table)) && IdLike(table, *bare_id)) {
    named = bare_id;
  }
  return named != nullptr && MayHoldId(*named, number) ? named : nullptr;
}

}  // namespace

void ReadIdNumbers(Road& road, const VTable* table, std::vector<Hit>& column_hits) {
  if (table == nullptr) return;
  // A word, then a whole number that no range, decimal or unit goes on with.
  static const RE2 kNumbered(R"(\b([a-z][a-z]+)\s+(\d+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word, digits;
  while (RE2::FindAndConsume(&rest, kNumbered, &word, &digits)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = road.OffsetOf(digits) + digits.size();
    const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
    int64_t number = 0;
    if (digits.size() > kMostDigits || !road.Free(road.OffsetOf(digits), end) ||
        RE2::PartialMatch(after, NotOneValueAfter()) ||
        !absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &number)) {
      continue;
    }
    const std::string_view noun(word.data(), word.size());
    const VColumn* id = NumberedBy(*table, noun);
    if (id == nullptr) id = IdAfterRowNoun(*table, noun, number);
    if (id == nullptr) continue;
    road.Take(start, end);
    road.numbered_words.emplace_back(start, end);
    std::erase_if(column_hits, [&](const Hit& hit) { return hit.a >= start && hit.b <= end; });
    // A column of digits kept as text is compared as the text the number is written in.
    nlohmann::json value = number;
    if (id->kind == "text") value = std::to_string(number);
    road.out.choices.filters.push_back(
        Filter{.column = id->name, .op = "=", .values = {std::move(value)}, .from = "user"});
    road.out.hints.push_back(
        StrCat("“", road.question.substr(start, end - start), "” is a condition on ", id->name));
  }
}

bool PlainWholeNumber(std::string_view text) {
  return !text.empty() && (text[0] != '0' || text.size() == 1) &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NumbersNameKinds(const VColumn& column) {
  if (column.kind != "number") return false;
  const std::string words = Words(column.name);
  const std::string_view last = std::string_view(words).substr(
      words.rfind(' ') == std::string::npos ? 0 : words.rfind(' ') + 1);
  static constexpr std::string_view kKinds[] = {"category", "categories", "cat",   "cats",
                                                "class",    "type",       "types", "kind"};
  return std::find(std::begin(kKinds), std::end(kKinds), last) != std::end(kKinds);
}

bool NumberedWord(const Road& road, size_t start, size_t end) {
  return std::any_of(road.numbered_words.begin(), road.numbered_words.end(),
                     [&](const auto& span) { return span.first <= start && end <= span.second; });
}

}  // namespace ks::answer::internal
