// Everyday words of a shop's and an accountant's files: "out of stock" is no units in stock,
// "order lines that had a discount" are those whose discount is above zero, and "fiscal year
// 2013" is read on the file's own year of results ("For Year") before any date, since the year
// a company's results belong to is often not the calendar year of the day they end.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/trade_names.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The measure and column terms still to be read.
struct TermHits {
  std::vector<Hit>& measures;
  std::vector<Hit>& columns;
};

// True when the words at [start, end) are free but for the terms of `column` among `hits`,
// which the span then holds whole ("stock" of "out of stock" read as the stock column).
bool MayBound(const Road& road, const TermHits& hits, const VColumn& column, size_t start,
              size_t end) {
  size_t at = start;
  std::vector<const Hit*> within;
  for (const std::vector<Hit>* kind : {&hits.measures, &hits.columns}) {
    for (const Hit& hit : *kind) {
      if (hit.a >= start && hit.b <= end && hit.term != nullptr && hit.term->col == &column) {
        within.push_back(&hit);
      }
    }
  }
  std::sort(within.begin(), within.end(), [](const Hit* a, const Hit* b) { return a->a < b->a; });
  for (const Hit* hit : within) {
    if (!road.Free(at, hit->a)) return false;
    at = std::max(at, hit->b);
  }
  return road.Free(at, end);
}

// Takes the words at [start, end) as `column` compared with zero; the terms of the column they
// hold say no figure of their own.
void ZeroBound(Road& road, TermHits& hits, const VColumn& column, std::string_view op, size_t start,
               size_t end) {
  const auto within = [&](const Hit& hit) {
    return hit.a >= start && hit.b <= end && hit.term != nullptr && hit.term->col == &column;
  };
  std::erase_if(hits.measures, within);
  std::erase_if(hits.columns, within);
  std::erase_if(road.figures, [&](const Road::Figure& figure) {
    return figure.start >= start && figure.end <= end && figure.column == column.name;
  });
  road.Take(start, end);
  road.out.choices.filters.push_back(
      Filter{.column = column.name, .op = std::string(op), .values = {0}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is ", column.name, " ", op, " 0"));
}

// Where the word that denies what stands at `at` begins ("not out of stock", "didn't have a
// discount"); `at` itself when none does.
size_t DeniedFrom(const Road& road, size_t at) {
  static const RE2 kDenied(R"((\b(?:not|never|[a-z]+n't))\s+(?:\w+\s+)?$)");
  re2::StringPiece denial;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kDenied, &denial)) return at;
  return road.OffsetOf(denial);
}

void ReadOutOfStock(Road& road, TermHits& hits, const VTable& table) {
  static const RE2 kOut(R"(\b(out\s+of\s+stock)\b)");
  re2::StringPiece words;
  if (!RE2::PartialMatch(road.lowered, kOut, &words)) return;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  const VColumn* stock = StockColumn(table);
  const size_t from = DeniedFrom(road, start);
  if (stock == nullptr || !MayBound(road, hits, *stock, from, end)) return;
  ZeroBound(road, hits, *stock, from == start ? "=" : ">", from, end);
}

// The one figure called discount ("Discount", "discount_pct"); null when none or several.
const VColumn* DiscountColumn(const VTable& table) {
  static const RE2 kDiscount(R"(^discount(?:\s+(?:rate|pct|percent|percentage|amount))?$)");
  return OnlyFigureNamed(table, kDiscount);
}

// "had a discount", "with a discount", "got a discount": the rows whose discount is above zero;
// "had no discount", "without a discount", "did not get a discount": those whose discount is
// zero.
void ReadHadDiscount(Road& road, TermHits& hits, const VTable& table) {
  static const RE2 kHad(
      R"(\b((?:had|has|have|having|with|got|get|gets|received|given)\s+(?:a\s+|any\s+|(no)\s+)?discounts?|(without)\s+(?:a\s+|any\s+)?discounts?)\b)");
  re2::StringPiece words, no, without;
  if (!RE2::PartialMatch(road.lowered, kHad, &words, &no, &without)) return;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  const size_t from = DeniedFrom(road, start);
  const bool none = !no.empty() || !without.empty();
  const VColumn* discount = DiscountColumn(table);
  // Denied twice ("did not have no discount") is left as said.
  if (discount == nullptr || (none && from != start) ||
      !MayBound(road, hits, *discount, from, end)) {
    return;
  }
  ZeroBound(road, hits, *discount, none || from != start ? "=" : ">", from, end);
}

// The one year number named as the year of results: "For Year", "Fiscal Year", "FY".
const VColumn* FiscalYearColumn(const VTable& table) {
  static const RE2 kNames(
      R"(^(?:for\s+year|fiscal\s+year|financial\s+year|fy|fiscal\s+yr|fy\s+year)$)");
  return OnlyFigureNamed(table, kNames);
}

}  // namespace

void ReadTradeConditions(Road& road, const VTable* table, std::vector<Hit>& measures,
                         std::vector<Hit>& columns) {
  if (table == nullptr) return;
  TermHits hits{measures, columns};
  ReadOutOfStock(road, hits, *table);
  ReadHadDiscount(road, hits, *table);
}

void ReadFiscalYearColumn(Road& road, const VTable* table) {
  static const RE2 kFiscal(R"(^(?:fy|fiscal\s+year|financial\s+year)\s*'?(\d{4})$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.period || choices.compare || choices.period->relative) return;
  std::string year;
  if (!RE2::FullMatch(Lower(TrimSpace(choices.period->phrase)), kFiscal, &year)) return;
  const VColumn* column = FiscalYearColumn(*table);
  if (column == nullptr) return;
  choices.filters.push_back(
      Filter{.column = column->name, .op = "=", .values = {std::stoi(year)}, .from = "user"});
  road.out.hints.push_back(StrCat("“", choices.period->phrase, "” is read on ", column->name));
  choices.period.reset();
  choices.date_column.clear();
}

}  // namespace ks::answer::internal
