// A value said to be one of the things a column's cells list: "cards that include Red among
// their colors" over cells written as lists ('["Red", "Green"]') keeps the rows whose list
// holds "Red". Only a column whose sampled cells are all such lists, and only an item one of
// them lists, is read so: of a column not sampled the reader cannot tell how its cells are
// written, and a word no list holds would count nothing rather than what was asked.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The items of a cell written as a list of texts ('["Red", "Green"]'); nullopt for any other
// cell. An empty list is a list.
std::optional<std::vector<std::string>> ListedItems(std::string_view cell) {
  if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']') return std::nullopt;
  const nlohmann::json parsed = nlohmann::json::parse(cell, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<std::string> items;
  for (const nlohmann::json& item : parsed) {
    if (!item.is_string()) return std::nullopt;
    items.push_back(item.get<std::string>());
  }
  return items;
}

// The item of the column's listed cells that `said` names, as the cells write it; empty when
// the column is not sampled, a sampled cell is no list, or no list holds it.
std::string ListedItemSaid(const VColumn& column, std::string_view said) {
  if (column.kind != "text" || column.samples.empty()) return {};
  std::string found;
  for (const std::string& sample : column.samples) {
    const std::optional<std::vector<std::string>> items = ListedItems(sample);
    if (!items) return {};
    for (const std::string& item : *items) {
      if (found.empty() && EqualFold(NormalPhrase(item), said)) found = item;
    }
  }
  return found;
}

}  // namespace

void ReadItemOfListedCells(Road& road, const VTable* table) {
  if (table == nullptr || !Contains(road.lowered, " their ")) return;
  static const RE2 kItemAmong(
      R"(\b(?:have|has|had|having|with|include|includes|included|including)\s+(["']?)([a-z0-9][a-z0-9\-]*(?:\s+[a-z0-9][a-z0-9\-]*)?)(["']?)\s+((?:as\s+(?:one\s+of|an?)|among)\s+their\s+([a-z]+))\s*[?.!]*\s*$)");
  re2::StringPiece open, item, close, tail, noun;
  if (!RE2::PartialMatch(road.lowered, kItemAmong, &open, &item, &close, &tail, &noun) ||
      open != close) {
    return;
  }
  const size_t start = road.OffsetOf(item);
  const size_t end = start + item.size();
  const std::string_view said(item.data(), item.size());
  if (!road.Free(start, end) || IsStopWord(said)) return;
  const VColumn* column = ColumnNamedEitherNumber(*table, {noun.data(), noun.size()});
  if (column == nullptr) return;
  const std::string listed = ListedItemSaid(*column, said);
  if (listed.empty()) return;
  road.Take(start, end);
  road.Take(road.OffsetOf(tail), road.OffsetOf(tail) + tail.size());
  // The item as the list writes it, quotes included, so that a longer item holding it ("Red"
  // within "Redwood") is no match.
  road.out.choices.filters.push_back(
      Filter{.column = column->name,
             .op = "contains",
             .values = {StrCat("\"", LowerKeepOffsets(listed), "\"")},
             .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column->name, " lists it"));
  DropColumnSearched(road.out.choices, column->name);
}

}  // namespace ks::answer::internal
