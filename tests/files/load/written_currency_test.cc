#include "files/load/written_currency.h"

#include <gtest/gtest.h>

namespace ks::files::load {
namespace {

core::ColumnGuess NumberGuess(std::string name, std::string kind) {
  return {.original_name = std::move(name), .value_kind = std::move(kind)};
}

TEST(WrittenCurrencies, OneCurrencyOnMostCellsOfANumberColumn) {
  core::Parsed parsed;
  parsed.rows = core::Rows({"Fee", "Price", "Mixed", "Few", "Half", "Club", "Plain"});
  parsed.rows.AddRow(
      {"\u00a31,000,000", "\u20ac3.400,50", "\u00a35", "\u00a35", "\u00a35", "\u00a3 club", "5"});
  parsed.rows.AddRow({"\u00a34,000,000", "12 EUR", "\u20ac6", "6", "6", "Leeds", "6"});
  parsed.rows.AddRow({"(\u00a3250K)", "", "7", "7", "", "Hull", "7"});
  parsed.rows.AddRow({"0", "\u20ac800,10", "8", "8", "", "York", "8"});
  parsed.columns = {NumberGuess("Fee", "decimal"),   NumberGuess("Price", "decimal"),
                    NumberGuess("Mixed", "integer"), NumberGuess("Few", "integer"),
                    NumberGuess("Half", "integer"),  NumberGuess("Club", "text"),
                    NumberGuess("Plain", "integer"), NumberGuess("Missing", "integer")};
  // Two currencies in one column, a sign on too few cells, a text column, plain numbers and a
  // column with no cells name none.
  EXPECT_EQ(WrittenCurrencies(parsed), (std::map<std::string, std::string>{
                                           {"Fee", "GBP"}, {"Price", "EUR"}, {"Half", "GBP"}}));
}

}  // namespace
}  // namespace ks::files::load
