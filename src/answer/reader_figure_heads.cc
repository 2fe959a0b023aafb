// A figure named with a noun around its column: "deaths from disease" is the disease column, a
// count kept per cause, and "the gas price" is the gas column with a word saying what kind of
// figure it is. The noun is part of the figure's name, so a rank word before it still reads
// ("the highest number of deaths from wounds"). So is a word of what a figure named only
// "value" or "amount" is of ("the forecast value" over budget_year, forecast_year, value).
#include <absl/container/flat_hash_set.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The term that named `column` at `at`, as a figure; null when none did.
const Road::Figure* FigureAt(const Road& road, const std::string& column, size_t at) {
  const auto found = std::find_if(road.figures.begin(), road.figures.end(), [&](const auto& f) {
    return f.start == at && f.column == column;
  });
  return found == road.figures.end() ? nullptr : &*found;
}

// Takes the free plural noun and its "from" just before `at` ("deaths from "); returns where the
// noun begins, or `at` when none stands there.
size_t TakeNounFrom(Road& road, size_t at) {
  static const RE2 kNounFrom(R"(\b([a-z]{3,}s)\s+(?:from|due\s+to|caused\s+by)\s+$)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNounFrom, &noun)) return at;
  const size_t start = road.OffsetOf(noun);
  if (IsStopWord(std::string_view(noun.data(), noun.size())) || !road.Free(start, at)) return at;
  road.Take(start, at);
  return start;
}

// Takes a generic head word right after a figure's name ("gas price", "nonfarm level").
void TakeHeadWord(Road& road, size_t end) {
  static const RE2 kHead(
      R"(^\s+(price|prices|rate|rates|level|levels|amount|figure|figures|value|values)\b)");
  const std::string_view rest = std::string_view(road.lowered).substr(end);
  re2::StringPiece head;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kHead, &head)) return;
  road.TakeIfFree(head);
}

// Takes a generic head word and its "of" just before a figure's name ("the price of wheat"),
// where no column of the table is named with that word: the figure is then what it is a price
// of. Beside a column of prices the word could name that column instead; "the rate of" often
// asks for a ratio the figure is no part of, and is left unread.
void TakeHeadWordBefore(Road& road, const VTable& table, size_t at) {
  static const RE2 kHeadOf(R"(\b((?:price|prices|level|levels|amount|value|values)\s+of)\s+)"
                           R"((?:the\s+)?$)");
  re2::StringPiece head;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kHeadOf, &head)) return;
  const std::string word = Singular(std::string_view(head.data(), head.find(' ')));
  const bool names_column =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        const std::string words = StrCat(" ", Words(column.name), " ");
        return words.find(StrCat(" ", word, " ")) != std::string::npos ||
               words.find(StrCat(" ", word, "s ")) != std::string::npos;
      });
  if (names_column) return;
  road.TakeIfFree(head);
}

}  // namespace

size_t TakeOwnerOfGenericFigure(Road& road, const VTable& table, const VColumn& figure, size_t at) {
  static const RE2 kOwner(R"(\b([a-z]{3,})\s+$)");
  const std::string name = Words(figure.name);
  if (name != "value" && name != "amount" && name != "figure") return at;
  re2::StringPiece owner;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kOwner, &owner)) return at;
  const size_t start = road.OffsetOf(owner);
  const std::string_view said(owner.data(), owner.size());
  if (IsStopWord(said) || !road.Free(start, start + said.size())) return at;
  // Another column's name must be the word and what kind of cell it is ("forecast year",
  // "forecastyear"): the rows are of that thing. Beside "budget total" the word may name that
  // figure instead.
  static const RE2 kKindOfCell(R"( ?(?:year|date|month|id|code|name|type|number|no))");
  const bool begins_other =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
        const std::string words = Words(other.name);
        if (&other == &figure || !words.starts_with(said)) return false;
        const std::string_view rest = std::string_view(words).substr(said.size());
        return RE2::FullMatch(re2::StringPiece(rest.data(), rest.size()), kKindOfCell);
      });
  if (!begins_other) return at;
  road.Take(start, start + said.size());
  return start;
}

void ReadFigureHeads(Road& road, const VTable* table) {
  if (table == nullptr) return;
  for (auto& [column_name, at] : road.measure_at) {
    const VColumn* column = table->Column(column_name);
    const Road::Figure* figure = FigureAt(road, column_name, at);
    const bool measured =
        std::any_of(road.out.choices.measures.begin(), road.out.choices.measures.end(),
                    [&](const Measure& m) { return m.column == column_name; });
    if (column == nullptr || column->kind != "number" || figure == nullptr || !measured) continue;
    const size_t end = figure->end;
    at = TakeNounFrom(road, at);
    TakeHeadWordBefore(road, *table, at);
    TakeHeadWord(road, end);
  }
}

namespace {

// The generic nouns said after a column's name that add nothing to it: a figure's "speed" or
// "level", a place's "area" ("metro area"). A percentage's "share" is read with the share words.
bool AddsNothingTo(const VColumn& column, std::string_view head) {
  static const absl::flat_hash_set<std::string_view> kAfterFigure = {
      "speed",   "speeds", "level",   "levels", "amount",
      "amounts", "figure", "figures", "value",  "values"};
  static const absl::flat_hash_set<std::string_view> kAfterPlace = {"area", "areas"};
  if (column.kind == "text") return kAfterPlace.contains(head);
  if (column.kind != "number") return false;
  return kAfterFigure.contains(head);
}

// True when a column of the table holds `head` (or its singular) as a word of its name.
bool AnyColumnHolds(const VTable& table, std::string_view head) {
  const std::string one = Singular(head);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::string words = " " + Words(column.name) + " ";
    return words.find(StrCat(" ", head, " ")) != std::string::npos ||
           words.find(StrCat(" ", one, " ")) != std::string::npos;
  });
}

}  // namespace

void ReadHeadNouns(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  static const RE2 kNextWord(R"(^\s+([a-z]+)\b)");
  for (const Hit& hit : accepted) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || hit.term->table != table ||
        (hit.term->kind != "column" && hit.term->kind != "measure")) {
      continue;
    }
    const std::string_view rest = std::string_view(road.lowered).substr(hit.b);
    re2::StringPiece head;
    if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kNextWord, &head)) continue;
    const std::string_view said(head.data(), head.size());
    const size_t start = road.OffsetOf(head);
    if (!AddsNothingTo(*column, said) || !road.Free(start, start + said.size()) ||
        AnyColumnHolds(*table, said)) {
      continue;
    }
    road.Take(start, start + said.size());
  }
}

}  // namespace ks::answer::internal
