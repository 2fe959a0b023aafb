// The column that names the rows where no heading says so. A table exported with its row names
// keeps them as its first column under a blank heading ("column_1" once loaded), "X",
// "Unnamed: 0" or "rownames": where that column alone names each row, "which car", "top 3
// mountains" or "which province" can only name those rows, for no other column says what they
// are.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"

namespace ks::answer::internal {
namespace {

// True when the column could name the rows: visible text, not a person's name nor a key, a value
// of its own on every row.
bool NamesEachRow(const VTable& table, const VColumn& column) {
  return column.kind == "text" && !column.hidden && !column.personal && column.role != "id" &&
         EachOnItsOwnRow(table, column);
}

// Nouns of places and bodies a table may hold one row each of ("state", "province", "company").
// Words of time ("year", "season") or of sorts ("type", "class") never name an export's row names.
bool PlaceOrBody(std::string_view singular) {
  static constexpr std::array<std::string_view, 18> kPlacesAndBodies = {
      "country",  "nation",  "state",    "city",   "town",     "region",
      "province", "county",  "district", "place",  "location", "team",
      "club",     "company", "firm",     "school", "brand",    "manufacturer"};
  return std::find(kPlacesAndBodies.begin(), kPlacesAndBodies.end(), singular) !=
         kPlacesAndBodies.end();
}

// True when the column is headed as an export heads its row names.
bool HeadedAsExportRowNames(const VColumn& column) {
  static const RE2 kRowNames(R"(^(?:column 1|x|unnamed:? 0|rownames|row names|rowname|row name)$)");
  return RE2::FullMatch(Words(column.name), kRowNames);
}

// The one column that could name the rows; null when none or several could.
const VColumn* OnlyColumnNamingEachRow(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) { return NamesEachRow(table, column); });
}

}  // namespace

const VColumn* ExportRowNames(const VTable& table) {
  const VColumn* names = OnlyColumnNamingEachRow(table);
  return names != nullptr && HeadedAsExportRowNames(*names) && TotalRowColumn(table) == nullptr
             ? names
             : nullptr;
}

bool GroupNounNamesExportRows(const VTable& table, const VColumn& names,
                              std::string_view singular) {
  if (!PlaceOrBody(singular) || !HeadedAsExportRowNames(names) || !NamesEachRow(table, names)) {
    return false;
  }
  // Another text column may hold the places or bodies the rows belong to, under any heading.
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &names && !column.hidden && column.kind == "text";
  });
}

}  // namespace ks::answer::internal
