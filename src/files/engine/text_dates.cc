/*
 * Decides from the distinct texts of a column whether it holds dates, and turns such columns into
 * DATE columns. FindTextDates collects the non-blank texts of each candidate column, and
 * ReadTextDates either refuses them or maps every text to one date. ConvertTextDates builds its
 * SQL from that mapping, so it stores the dates that were found and parses nothing again. The data
 * may change between finding and converting, so the conversion compares the table with the mapping
 * before it alters a column.
 */
#include "files/engine/text_dates.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <set>

#include "files/readers/date.h"
#include "files/store/datasets.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;
namespace readers = ks::files::readers;
using nlohmann::json;

// A column with a single distinct value is passed over, even when that value reads as a date.
constexpr size_t kMinValues = 2;
constexpr size_t kMaxValues = 5000;
// Reaching this number refuses the column: its year-and-month texts may span four different years,
// but not five.
constexpr size_t kMaxYearsOfMonthForms = 5;

}  // namespace

// Runs in two passes: the first settles one day and month order for the whole column, the second
// parses each text in that order and gives up at the first that fails. An empty list would give a
// column with an empty mapping; FindTextDates passes at least two values.
std::optional<TextDateColumn> ReadTextDates(const std::string& name,
                                            const std::vector<std::string>& values) {
  int month_first_only = 0;
  int day_first_only = 0;
  int ambiguous = 0;
  for (const std::string& value : values) {
    readers::DateReadings readings = readers::Readings(value);
    if (readings.month_first && !readings.day_first) month_first_only++;
    if (readings.day_first && !readings.month_first) day_first_only++;
    // Counted only if the two readings are different dates: 03/04/2024 can be 3 April or 4 March,
    // while 05/05/2024 is the same day either way.
    if (readings.day_first && readings.month_first &&
        !(*readings.day_first == *readings.month_first))
      ambiguous++;
  }
  if (month_first_only > 0 && day_first_only > 0) return std::nullopt;
  // Ambiguous texts need another text that decides for them. If 25/04/2024 stands beside
  // 03/04/2024, it reads only day first, so the order becomes "dmy" and the other text is 3 April.
  if (ambiguous > 0 && month_first_only == 0 && day_first_only == 0) return std::nullopt;
  TextDateColumn column{name, month_first_only > 0 ? "mdy" : day_first_only > 0 ? "dmy" : "", {}};
  std::set<int> years;
  // Seasons ("2010-11") read as months too; a column of nothing else holds seasons.
  if (!values.empty() && std::all_of(values.begin(), values.end(), [](const std::string& value) {
        return readers::IsSeasonText(value);
      })) {
    return std::nullopt;
  }
  for (const std::string& value : values) {
    std::optional<readers::DateReading> reading = readers::ParseDate(value, column.order);
    if (!reading) return std::nullopt;
    // Keyed by the text exactly as given, outer spaces included, because the conversion compares
    // the keys with the stored text.
    column.values[value] =
        absl::StrFormat("%04d-%02d-%02d", reading->date.y, reading->date.m, reading->date.d);
    if (reading->format == "%y-%b") years.insert(reading->date.y);
  }
  // Day-and-month texts such as "05-Mar" read as year and month; many
  // different years among them means they were never years.
  if (years.size() >= kMaxYearsOfMonthForms) return std::nullopt;
  return column;
}

std::vector<TextDateColumn> FindTextDates(const Context& ctx, store::Store& st,
                                          int64_t dataset_id) {
  std::optional<store::RowMap> dataset = store::GetDataset(st, ctx, dataset_id);
  if (!dataset) return {};
  std::string table = store::Str(*dataset, "table_name");
  std::vector<TextDateColumn> found;
  for (const json& column : store::DatasetColumns(*dataset)) {
    if (absl::AsciiStrToUpper(store::Str(column, "type")) != "VARCHAR" ||
        !store::Str(column, "pii").empty()) {
      continue;
    }
    std::string col = store::Q(store::Str(column, "name"));
    // Asks for one row more than the limit: 5,001 rows show that there are too many values without
    // fetching the rest, while exactly 5,000 are still accepted.
    store::Result distinct =
        st.Query(ctx, absl::StrCat("SELECT DISTINCT CAST(", col, " AS VARCHAR) FROM ",
                                   store::Q(table), " WHERE ", col, " IS NOT NULL AND trim(CAST(",
                                   col, " AS VARCHAR)) <> '' LIMIT ", kMaxValues + 1));
    if (distinct.rows.size() < kMinValues || distinct.rows.size() > kMaxValues) continue;
    std::vector<std::string> values;
    for (const auto& row : distinct.rows)
      values.push_back(row[0].is_string() ? row[0].get<std::string>() : row[0].dump());
    if (auto dates = ReadTextDates(store::Str(column, "name"), values))
      found.push_back(std::move(*dates));
  }
  return found;
}

void ConvertTextDates(const Context& ctx, store::Store& st, int64_t dataset_id,
                      const std::vector<TextDateColumn>& columns) {
  if (columns.empty()) return;
  std::optional<store::RowMap> dataset;
  try {
    dataset = store::GetDataset(st, ctx, dataset_id);
  } catch (const std::exception&) {  // rethrown, naming the dataset
    Wrap(absl::StrFormat("dataset %d", dataset_id));
  }
  if (!dataset) Errorf<NotFound>("dataset %d: no such dataset", dataset_id);
  std::string table = store::Q(store::Str(*dataset, "table_name"));
  // Read once and carried from column to column, so each write of columns_json also holds the
  // types changed for the columns converted before.
  std::vector<json> list = store::DatasetColumns(*dataset);
  store::Conn conn = st.Connect();
  for (const TextDateColumn& column : columns) {
    try {
      std::string col = store::Q(column.name);
      std::vector<std::string> texts;
      for (const auto& [text, date] : column.values)
        texts.push_back(text);  // std::map: ascending byte order
      std::string cases;
      std::string known;
      for (const std::string& text : texts) {
        // A text "5 Mar 2024" mapped to 2024-03-05 adds WHEN '5 Mar 2024' THEN DATE '2024-03-05'.
        absl::StrAppend(&cases, " WHEN ", store::Literal(text), " THEN DATE ",
                        store::Literal(column.values.at(text)));
        absl::StrAppend(&known, known.empty() ? "" : ", ", store::Literal(text));
      }
      // Without texts the statements below would hold an empty NOT IN list and a CASE with no
      // branch, which are not valid SQL.
      if (texts.empty()) Errorf<InvalidArgument>("no values to convert");
      // A text the mapping does not know would turn into NULL: refuse instead.
      int64_t unknown = conn.Int(absl::StrCat(
          "SELECT COUNT(*) FROM ", table, " WHERE ", col, " IS NOT NULL AND trim(CAST(", col,
          " AS VARCHAR)) <> '' AND CAST(", col, " AS VARCHAR) NOT IN (", known, ")"));
      if (unknown > 0) {
        Errorf<InvalidArgument>("%d values do not read as dates; the column stays text", unknown);
      }
      for (json& entry : list) {
        if (store::Str(entry, "name") == column.name) entry["type"] = "DATE";
      }
      store::Transaction tx(conn);
      // With the load lock held since the count above, only NULLs and blank texts are left for the
      // ELSE branch, so blanks become NULL.
      conn.Exec(absl::StrCat("ALTER TABLE ", table, " ALTER COLUMN ", col,
                             " SET DATA TYPE DATE USING (CASE CAST(", col, " AS VARCHAR)", cases,
                             " ELSE NULL END)"));
      conn.Exec("UPDATE _meta_datasets SET columns_json = ? WHERE id = ?",
                {store::EncodeColumns(list), dataset_id});
      tx.Commit();
    } catch (const std::exception&) {  // rethrown, naming the column
      Wrap(column.name);
    }
  }
}

}  // namespace ks::files::engine
