/*
 * Keeps the name patterns as RE2 objects, each behind a function that compiles it on the first
 * call and returns the same object afterwards. C++ initialises a local static once even when
 * threads race, and the objects are never deleted, so the references stay valid. Matches runs one
 * of them over a name; what a match means is up to the caller.
 */
#include "answer/assembly/patterns.h"

namespace ks::answer::names {
namespace {

// Compiled on first use and kept for the life of the process.
const RE2& Compile(const char* pattern) { return *new RE2(pattern); }

}  // namespace

// Fragments match inside words too, so "network" matches through "net"; "rs" needs a word end
// after it.
const RE2& Money() {
  static const RE2& kPattern = Compile(
      R"((?i)amount|amt|sales|sale|revenue|gross|net|value|total|turnover|income|billing|invoiced|profit|spend|cost|paid|payment|inr|usd|rupee|rs\b)");
  return kPattern;
}

// A letter on either side rules a word out: "order_id" and "id2" match, "paid" and "orderId" do
// not.
const RE2& IdentifierLike() {
  static const RE2& kPattern = Compile(
      R"((?i)(^|[^a-z])(id|ids|code|codes|no|nos|num|number|sku|asin|ean|upc|hsn|gstin|pan|pin|pincode|zip|zipcode|postal|postcode|phone|mobile|index|idx|serial|year|yr|month|week|day|quarter|qtr|fy)($|[^a-z]))");
  return kPattern;
}

const RE2& PeriodNamed() {
  static const RE2& kPattern = Compile(R"((?i)(^|[^a-z])(year|yr|fy|month|quarter|qtr)$)");
  return kPattern;
}

// ScoreFigure drops a match even when the name says money ("average sales"), whereas
// IdentifierLike gives way to money there.
const RE2& RateLike() {
  static const RE2& kPattern = Compile(
      R"((?i)rate|price|mrp|pct|percent|%|ratio|share|margin_pct|per[ _-]?unit|unit[ _-]?price|avg|average|latitude|longitude)");
  return kPattern;
}

const RE2& QuantityRole() {
  static const RE2& kPattern = Compile(
      R"((?i)(^|[^a-z])(qty|qnty|quantity|pcs|pieces|units?|nos|volume|weight|kgs?|cases|boxes|count)($|[^a-z]))");
  return kPattern;
}

// "date" itself matches, so in ScoreDate "due date" gains 10 here and loses 15 to OtherDate, a net
// 5 below a name that matches neither.
const RE2& TransactionDate() {
  static const RE2& kPattern =
      Compile(R"((?i)order|invoice|inv|sale|transaction|txn|bill|booking|posting|voucher|date)");
  return kPattern;
}

const RE2& OtherDate() {
  static const RE2& kPattern = Compile(
      R"((?i)due|expir|birth|dob|deliver|ship|dispatch|created|updated|modified|start|end|joined|since|last)");
  return kPattern;
}

// Has cartons, litres and tons, which QuantityRole lacks, but not "weight" or "nos"; a word added
// to one does not reach the other.
const RE2& Quantities() {
  static const RE2& kPattern = Compile(
      R"((?i)quantit|(^|[^a-z])(qty|qnty|quantity|quantities|pcs|pieces|units?|volume|cases|boxes|cartons|kgs?|litres?|liters?|tons?|tonnes?|count)($|[^a-z]))");
  return kPattern;
}

const RE2& Prices() {
  static const RE2& kPattern = Compile(
      R"((?i)(^|[^a-z])(rate|price|mrp|unit[ _-]?price|per[ _-]?unit|list[ _-]?price|tariff|unit[ _-]?cost)($|[^a-z])|price|rate$|prezzo|precio|preis|prix|unitario)");
  return kPattern;
}

// "gst_rate" matches Prices as well, so for a caller that tries both, the order decides.
const RE2& Percentages() {
  static const RE2& kPattern = Compile(
      R"((?i)pct|percent|%|(^|[^a-z])ratios?($|[^a-z])|(^|[^a-z])share($|[^a-z])|margin[ _-]?pct|_rate_pct|(^|[^a-z])(gst|vat|tax|cess|tds)[ _-]?(rate|slab)|sconto|descuento|rabatt)");
  return kPattern;
}

// Bounded words: "age" matches, "average" does not.
const RE2& NotFigures() {
  static const RE2& kPattern = Compile(
      R"((?i)(^|[^a-z])(days?|terms|tenure|age|aging|ageing|years?|months?|hours?|minutes?|score|rating|rank|lat|latitude|lng|lon|longitude|level|version)($|[^a-z]))");
  return kPattern;
}

bool Matches(const RE2& pattern, std::string_view text) {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

}  // namespace ks::answer::names
