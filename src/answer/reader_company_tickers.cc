#include "answer/reader_company_tickers.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>

#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

struct Company {
  std::string_view name;                    // lower case, as people say it
  std::array<std::string_view, 2> tickers;  // the symbols it trades under; blank when fewer
};

// The largest listed companies, by the names no other company goes by. A name that is also a
// common word of prices ("target", "visa", "shell") is left out, as is one shared by several
// listings ("alphabet" beside "google" is the same company and kept).
constexpr Company kCompanies[] = {
    {"microsoft", {"MSFT"}},
    {"apple", {"AAPL"}},
    {"amazon", {"AMZN"}},
    {"google", {"GOOG", "GOOGL"}},
    {"alphabet", {"GOOG", "GOOGL"}},
    {"ibm", {"IBM"}},
    {"facebook", {"META", "FB"}},
    {"meta", {"META", "FB"}},
    {"tesla", {"TSLA"}},
    {"nvidia", {"NVDA"}},
    {"netflix", {"NFLX"}},
    {"intel", {"INTC"}},
    {"oracle", {"ORCL"}},
    {"cisco", {"CSCO"}},
    {"walmart", {"WMT"}},
    {"exxon", {"XOM"}},
    {"exxonmobil", {"XOM"}},
    {"boeing", {"BA"}},
    {"adobe", {"ADBE"}},
    {"salesforce", {"CRM"}},
    {"qualcomm", {"QCOM"}},
    {"pfizer", {"PFE"}},
    {"disney", {"DIS"}},
    {"starbucks", {"SBUX"}},
    {"mcdonalds", {"MCD"}},
    {"mcdonald's", {"MCD"}},
    {"nike", {"NKE"}},
    {"paypal", {"PYPL"}},
};

// Whether the column is named for ticker symbols.
bool NamedAsTickers(const VColumn& column) {
  static const RE2 kName(R"(\b(?:symbol|symbols|ticker|tickers|stock|stocks)\b)");
  return RE2::PartialMatch(Words(column.name), kName);
}

// Every cell of the column sampled, each a symbol of one to five capitals.
bool AllSymbols(const VColumn& column) {
  constexpr size_t kLongestSymbol = 5;
  if (column.kind != "text" || column.hidden || column.distinct < 2 ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& s) {
    const std::string_view cell = TrimSpace(s);
    return !cell.empty() && cell.size() <= kLongestSymbol &&
           std::all_of(cell.begin(), cell.end(),
                       [](char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); });
  });
}

// Whether the table holds prices over dates: a date column, and a number column named a price
// or a closing, opening, high or low one.
bool HoldsPricesOverDates(const VTable& table) {
  static const RE2 kPrice(R"(\b(?:price|prices|close|open|high|low|adj close)\b)");
  const bool dated = std::any_of(table.Columns().begin(), table.Columns().end(),
                                 [](const VColumn& c) { return c.kind == "date"; });
  const bool priced =
      std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& c) {
        return c.kind == "number" && RE2::PartialMatch(Words(c.name), kPrice);
      });
  return dated && priced;
}

}  // namespace

std::vector<std::string_view> TickersOfCompany(std::string_view lowered_name) {
  std::vector<std::string_view> tickers;
  for (const Company& company : kCompanies) {
    if (company.name != lowered_name) continue;
    for (const std::string_view symbol : company.tickers) {
      if (!symbol.empty()) tickers.push_back(symbol);
    }
  }
  return tickers;
}

void ReadCompanyTickers(Road& road, const VTable* table) {
  if (table == nullptr || !HoldsPricesOverDates(*table)) return;
  // Two columns of symbols: which one is meant is not known.
  const VColumn* symbols = OnlyColumnWhere(
      *table, [](const VColumn& column) { return NamedAsTickers(column) && AllSymbols(column); });
  if (symbols == nullptr) return;
  static const RE2 kWord(R"(\b([a-z][a-z']+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece said;
  while (RE2::FindAndConsume(&rest, kWord, &said)) {
    const size_t start = road.OffsetOf(said);
    const size_t end = start + said.size();
    if (!road.Free(start, end)) continue;
    std::string_view ticker;
    int held = 0;
    for (std::string_view symbol : TickersOfCompany(std::string_view(said.data(), said.size()))) {
      const bool sampled =
          std::any_of(symbols->samples.begin(), symbols->samples.end(),
                      [&](const std::string& s) { return TrimSpace(s) == symbol; });
      if (!sampled) continue;
      ++held;
      ticker = symbol;
    }
    if (held != 1) continue;
    road.Take(start, end);
    AddValueFilter(road.out.choices, symbols->name, ReadNegation(road, start, end),
                   std::string(ticker));
    // "did microsoft or ibm ...": the name stands for the ticker where the two are offered.
    road.values_said.push_back(Road::ValueSaid{
        .column = symbols->name, .value = std::string(ticker), .start = start, .end = end});
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” is the value '", ticker, "' of ", symbols->name));
  }
}

}  // namespace ks::answer::internal
