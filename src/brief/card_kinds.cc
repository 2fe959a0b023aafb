// File: brief/card_kinds.cc
#include "brief/card_kinds.h"

namespace ks::brief {

// Holds the wording, base score and icon of each card, which FindCardKind looks up by kind and Add
// in candidates.cc turns into a card. A name in braces must match a key Add or its caller puts in
// the params, because FillCard silently fills an unknown one with nothing. The rows follow neither
// score nor the order in which candidates are made.
const std::vector<CardKind>& CardKinds() {
  // Built once even if several threads arrive together, and never freed, so pointers to its rows
  // stay good until the program ends.
  static const auto* const kKinds = new std::vector<CardKind>{
      {"winning", "Who's winning?", "Top {groups} by {measure}, {period}", 100, "winning"},
      {"trend", "Show a trend", "{measure} by month, {period}", 96, "trend"},
      {"lookup", "Look up one number", "Total {measure}, {period}", 72, "lookup"},
      {"changed", "What changed?", "{measure} by {group}, {period} vs {compare}", 70, "changed"},
      {"slipping", "Who's slipping?",
       "Biggest drops in {measure} by {group}, {period} vs {compare}", 64, "slipping"},
      {"compare", "Change since last period", "{measure}, {period} vs {compare}", 66, "compare"},
      {"status_share", "What share was {value}?", "{orders} by {group}, {period}", 93, "alert"},
      {"overdue", "What's overdue?", "{measure} past its {due}, by {group}", 94, "clock"},
      {"geo", "Which {groups} sell most?", "{measure} by {group}, {period}", 88, "place"},
      {"top_customers", "Top 10 {groups}", "By {measure}, {period}", 87, "users"},
      {"best_sellers", "Best sellers", "Top 10 {groups} by {qty}, {period}", 85, "bars"},
      {"by_person", "Who sells most?", "{measure} by {group}, {period}", 84, "user"},
      {"versus", "{a} vs {b}", "{measure} by {group}, {period}", 80, "compare"},
      {"aov", "Average order value", "{measure} ÷ {orders}, {period}", 82, "currency"},
      {"avg_price", "Average price per unit", "{measure} ÷ {qty}, {period}", 77, "hash"},
      {"mix", "What's the mix?", "Share of {measure} by {group}, {period}", 76, "columns"},
      {"best_month", "Best and worst month", "{measure} by month, ranked, {period}", 62,
       "calendar"},
      {"slow_movers", "Slow movers", "Lowest 10 {groups} by {qty}, {period}", 58, "slipping"},
      {"units", "How many sold?", "Total {qty}, {period}", 56, "rows"},
      {"orders", "How many orders?", "Number of {orders}, {period}", 54, "rows"}};
  return *kKinds;
}

const CardKind* FindCardKind(std::string_view kind) {
  // The match is exact and case-sensitive. The pointer returned refers to the constant table, so
  // callers may keep it.
  for (const CardKind& row : CardKinds()) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace ks::brief
