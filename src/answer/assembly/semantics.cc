/*
 * Assigns a column a business meaning such as "money", "order", "status" or "geography", or an
 * empty string when nothing fits. ApplySemantics walks the vocabulary in place, takes a stored
 * meaning where one exists and otherwise asks ClassifyColumn, which sends the column by its kind
 * to a date, number or general classifier. Those test the name against patterns in a fixed order
 * where the first hit wins; the general one falls back on sample values. RefineByValues is a
 * separate later step for callers that hold column statistics. Patterns and the place table are
 * built on first use and then only read.
 */
#include "answer/assembly/semantics.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>

#include <unordered_set>

#include "answer/ascii.h"
#include "answer/assembly/patterns.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using names::Matches;

// Allocates an expression that is never freed, so it stays valid for code that runs while the
// program shuts down. Each call makes a new one, so call it just from the initialiser of a
// function-local static, which the language runs once even when threads race.
const RE2& Pattern(const char* text) { return *new RE2(text); }

// These parts match anywhere in a name, without word boundaries, so "duedate" and "expiry" both
// hit.
const RE2& DueDates() {
  static const RE2& kPattern = Pattern(R"((?i)due|expir|maturity|pay[ _-]?by)");
  return kPattern;
}
const RE2& PaidDates() {
  static const RE2& kPattern = Pattern(
      R"((?i)paid|payment[ _-]?date|settle|cleared|realis|realiz|collected|receipt[ _-]?date)");
  return kPattern;
}
// The groups at both ends demand the edge of the text or a non-letter, so the short words "so" and
// "po" do not hit inside longer ones. The suffix is optional: "inv_no", "orderid" and a bare
// "invoice" match, and so does "order_amount", because "order" is followed by an underscore.
// Callers therefore add their own conditions before they answer "order".
const RE2& OrderReferences() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(order|invoice|inv|bill|voucher|receipt|transaction|txn|booking|challan|so|po)[ _-]?(id|no|num|number|code|ref)?($|[^a-z]))");
  return kPattern;
}
// The boundaries keep "min" from matching "admin" or "minutes", while "min_stock" matches.
const RE2& Limits() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(min|max|minimum|maximum|minima|minimo|massima|moq|reorder|threshold|limit|capacity)($|[^a-z]))");
  return kPattern;
}
// Unlike its neighbours this one is anchored at the end of the text, so "customer_type" matches
// and "type_of_customer" does not. The text must carry no trailing blanks.
const RE2& CategoryEndings() {
  static const RE2& kPattern =
      Pattern(R"((?i)(^|[^a-z])(type|types|segment|category|class|group|tier|grade|kind)$)");
  return kPattern;
}
const RE2& Statuses() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(status|stage|state_of|order[ _-]?state|payment[ _-]?state|condition|outcome)($|[^a-z]))");
  return kPattern;
}
const RE2& Places() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(state|states|city|cities|town|region|regions|country|countries|zone|district|territory|province|area|location|place|branch[ _-]?city|ship[ _-]?to|destination|market)($|[^a-z]))");
  return kPattern;
}
// The last two alternatives stand outside the bounded group, so "customer" and "client" hit
// anywhere, as in "customername", while a word such as "party" or "account" needs a boundary on
// both sides. The product, category and channel patterns end in the same way with their own loose
// words.
const RE2& Customers() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(customer|customers|client|clients|buyer|buyers|party|parties|account|dealer|dealers|distributor|retailer|consignee|bill[ _-]?to|sold[ _-]?to|debtor|patron|shop[ _-]?name|outlet)($|[^a-z])|customer|client)");
  return kPattern;
}
// Shares "account" with the customer pattern through "account manager", which is why ClassifyOther
// tries this one first.
const RE2& Persons() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(salesperson|sales[ _-]?person|sales[ _-]?rep|rep|agent|executive|employee|staff|manager|owner|handled[ _-]?by|assigned[ _-]?to|salesman|kam|account[ _-]?manager|seller)($|[^a-z]))");
  return kPattern;
}
const RE2& Products() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(product|products|item|items|sku|skus|asin|style|model|article|material|design|variant|part|description|product[ _-]?name|item[ _-]?name)($|[^a-z])|product|sku)");
  return kPattern;
}
const RE2& Categories() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(category|categories|sub[ _-]?category|segment|segments|type|types|class|group|brand|brands|size|sizes|colou?r|department|division|line|family|range|collection|grade|tier)($|[^a-z])|category)");
  return kPattern;
}
const RE2& Channels() {
  static const RE2& kPattern = Pattern(
      R"((?i)(^|[^a-z])(channel|channels|fulfil|fulfilment|fulfillment|fulfilled|platform|marketplace|medium|mode|route|sales[ _-]?channel|source[ _-]?channel|order[ _-]?source|ship[ _-]?service)($|[^a-z])|channel|fulfil)");
  return kPattern;
}
// Used by RefineByValues alone. A hit here says little by itself, since a tax column may hold
// amounts as well as rates; the value range decides.
const RE2& TaxOrDiscountRates() {
  static const RE2& kPattern =
      Pattern(R"((?i)gst|tax|vat|cess|tds|disc|commission|rate|markup|margin)");
  return kPattern;
}

// Lower-case stems looked for inside a sample, so "deliver" covers "Delivered" and "cancel" covers
// "Cancelled". Keep new entries in lower case, because Share lowers the sample and not the word.
constexpr std::string_view kStatusWords[] = {
    "shipped",    "cancel", "return",   "deliver",    "pending",  "paid",     "unpaid",
    "open",       "closed", "complete", "refund",     "reject",   "approved", "active",
    "inactive",   "draft",  "overdue",  "partial",    "transit",  "hold",     "failed",
    "success",    "lost",   "damaged",  "dispatched", "invoiced", "booked",   "confirmed",
    "processing", "picked", "won",      "lost",       "new",      "void"};

// Like the status words, these are looked for inside a lowered sample: "amazon" also finds a
// longer value that contains it. Some entries, such as "domestic" and "export", are in the place
// table too, and there the place test runs first.
constexpr std::string_view kChannelWords[] = {
    "amazon",      "flipkart", "merchant",    "online",  "offline",  "retail",     "wholesale",
    "website",     "web",      "app",         "store",   "b2b",      "b2c",        "direct",
    "distributor", "dealer",   "marketplace", "export",  "domestic", "easy ship",  "self ship",
    "meesho",      "myntra",   "ajio",        "shopify", "phone",    "e-commerce", "ecommerce",
    "counter",     "field",    "partner"};

// The order is a ranking: BadStatusValue tries the words from left to right, so moving one can
// change which sample is returned.
constexpr std::string_view kBadOutcomeWords[] = {"cancel",  "return",  "reject", "refund", "lost",
                                                 "damaged", "overdue", "unpaid", "failed", "void"};

// Whole values, not parts: a sample must equal an entry after trimming and lowering, so "Pune"
// hits and "Pune Road" does not. That is what makes two-letter codes usable here. Entries must be
// lower case and should be string literals, since the set keeps views and does not own the text.
// The set is never freed, as with the patterns.
const std::unordered_set<std::string_view>& PlaceNames() {
  static const auto* kNames =
      new std::unordered_set<std::string_view>{"andhra pradesh",
                                               "arunachal pradesh",
                                               "assam",
                                               "bihar",
                                               "chhattisgarh",
                                               "goa",
                                               "gujarat",
                                               "haryana",
                                               "himachal pradesh",
                                               "jharkhand",
                                               "karnataka",
                                               "kerala",
                                               "madhya pradesh",
                                               "maharashtra",
                                               "manipur",
                                               "meghalaya",
                                               "mizoram",
                                               "nagaland",
                                               "odisha",
                                               "orissa",
                                               "punjab",
                                               "rajasthan",
                                               "sikkim",
                                               "tamil nadu",
                                               "telangana",
                                               "tripura",
                                               "uttar pradesh",
                                               "uttarakhand",
                                               "west bengal",
                                               "andaman & nicobar",
                                               "andaman and nicobar islands",
                                               "chandigarh",
                                               "dadra and nagar haveli",
                                               "daman and diu",
                                               "delhi",
                                               "new delhi",
                                               "nct of delhi",
                                               "jammu & kashmir",
                                               "jammu and kashmir",
                                               "ladakh",
                                               "lakshadweep",
                                               "puducherry",
                                               "pondicherry",
                                               "ap",
                                               "ka",
                                               "tn",
                                               "mh",
                                               "dl",
                                               "up",
                                               "wb",
                                               "gj",
                                               "rj",
                                               "ts",
                                               "kl",
                                               "hr",
                                               "pb",
                                               "mp",
                                               "or",
                                               "br",
                                               "mumbai",
                                               "bombay",
                                               "pune",
                                               "bengaluru",
                                               "bangalore",
                                               "chennai",
                                               "madras",
                                               "hyderabad",
                                               "kolkata",
                                               "calcutta",
                                               "ahmedabad",
                                               "surat",
                                               "jaipur",
                                               "lucknow",
                                               "kanpur",
                                               "nagpur",
                                               "indore",
                                               "thane",
                                               "bhopal",
                                               "visakhapatnam",
                                               "patna",
                                               "vadodara",
                                               "ghaziabad",
                                               "ludhiana",
                                               "agra",
                                               "nashik",
                                               "faridabad",
                                               "meerut",
                                               "rajkot",
                                               "varanasi",
                                               "srinagar",
                                               "aurangabad",
                                               "amritsar",
                                               "navi mumbai",
                                               "noida",
                                               "gurgaon",
                                               "gurugram",
                                               "coimbatore",
                                               "madurai",
                                               "kochi",
                                               "cochin",
                                               "mysuru",
                                               "mysore",
                                               "mangaluru",
                                               "mangalore",
                                               "thiruvananthapuram",
                                               "trivandrum",
                                               "guwahati",
                                               "bhubaneswar",
                                               "dehradun",
                                               "howrah",
                                               "warangal",
                                               "vijayawada",
                                               "raipur",
                                               "ranchi",
                                               "jodhpur",
                                               "panaji",
                                               "north",
                                               "south",
                                               "east",
                                               "west",
                                               "central",
                                               "north east",
                                               "northeast",
                                               "north-east",
                                               "south west",
                                               "north west",
                                               "south east",
                                               "south-east",
                                               "north-west",
                                               "south-west",
                                               "emea",
                                               "apac",
                                               "latam",
                                               "americas",
                                               "europe",
                                               "asia",
                                               "africa",
                                               "middle east",
                                               "domestic",
                                               "international",
                                               "export",
                                               "india",
                                               "united states",
                                               "usa",
                                               "us",
                                               "united kingdom",
                                               "uk",
                                               "gb",
                                               "great britain",
                                               "england",
                                               "germany",
                                               "de",
                                               "france",
                                               "fr",
                                               "italy",
                                               "it",
                                               "spain",
                                               "es",
                                               "netherlands",
                                               "nl",
                                               "belgium",
                                               "be",
                                               "switzerland",
                                               "ch",
                                               "austria",
                                               "sweden",
                                               "se",
                                               "norway",
                                               "no",
                                               "denmark",
                                               "dk",
                                               "finland",
                                               "ireland",
                                               "ie",
                                               "portugal",
                                               "pt",
                                               "poland",
                                               "pl",
                                               "greece",
                                               "canada",
                                               "ca",
                                               "mexico",
                                               "mx",
                                               "brazil",
                                               "argentina",
                                               "chile",
                                               "colombia",
                                               "peru",
                                               "australia",
                                               "au",
                                               "new zealand",
                                               "nz",
                                               "japan",
                                               "jp",
                                               "china",
                                               "cn",
                                               "hong kong",
                                               "hk",
                                               "singapore",
                                               "sg",
                                               "malaysia",
                                               "my",
                                               "indonesia",
                                               "id",
                                               "thailand",
                                               "th",
                                               "vietnam",
                                               "vn",
                                               "philippines",
                                               "ph",
                                               "south korea",
                                               "korea",
                                               "kr",
                                               "taiwan",
                                               "tw",
                                               "sri lanka",
                                               "lk",
                                               "nepal",
                                               "np",
                                               "bangladesh",
                                               "bd",
                                               "pakistan",
                                               "pk",
                                               "uae",
                                               "ae",
                                               "united arab emirates",
                                               "saudi arabia",
                                               "sa",
                                               "qatar",
                                               "qa",
                                               "kuwait",
                                               "kw",
                                               "oman",
                                               "om",
                                               "bahrain",
                                               "bh",
                                               "israel",
                                               "turkey",
                                               "tr",
                                               "egypt",
                                               "eg",
                                               "south africa",
                                               "za",
                                               "nigeria",
                                               "ng",
                                               "kenya",
                                               "ke",
                                               "russia",
                                               "ru",
                                               "in",
                                               "mauritius",
                                               "maldives"};
  return *kNames;
}

// The array length is deduced from the argument, so a word list can grow without a count to
// update. Stops at the first word found.
template <size_t N>
bool HasWord(std::string_view text, const std::string_view (&words)[N]) {
  for (std::string_view word : words) {
    if (Contains(text, word)) return true;
  }
  return false;
}

// Due is tested before paid, and a name that fits both takes the first: "payment_date_due" gives
// "due_date". A date with neither hint, such as "created_on", gets an empty meaning.
std::string ClassifyDate(std::string_view name_text) {
  if (Matches(DueDates(), name_text)) return "due_date";
  if (Matches(PaidDates(), name_text)) return "paid_date";
  return "";
}

// A chain of tests where the position of each matters, since one name often fits several patterns.
// Some tests read name_text, which may include the chat wording, and others just the column's own
// name; swapping them changes results for columns whose chat wording differs.
std::string ClassifyNumber(const VColumn& column, std::string_view name_text,
                           std::string_view lower) {
  // A key is a number by storage but not a figure, so it leaves before a name test could call it
  // money or a quantity.
  if (column.role == "id") return "";
  bool money_name = Matches(names::Money(), name_text);
  bool quantity = Matches(names::Quantities(), name_text);
  // The order pattern also hits names like "order_amount", so a money or quantity word takes the
  // column out of this branch and leaves it to the tests below.
  if (Matches(OrderReferences(), name_text) && !money_name && !quantity) return "order";
  if (column.format == "percent" || Matches(names::Percentages(), name_text)) return "percent";
  // A price is a per-unit figure, while an amount or total is already a sum. A price name that
  // also carries one of those words goes on and can still become money.
  if (Matches(names::Prices(), name_text) && !ContainsAny(lower, {"amount", "amt", "total"})) {
    return "price";
  }
  // Both exclusions look at the column's own name, so a word in the chat wording cannot remove a
  // meaning. They stand before the quantity test, so a limit on a quantity gets no meaning instead
  // of being taken for a quantity.
  if (Matches(names::NotFigures(), column.name)) return "";
  if (Matches(Limits(), column.name) && !Matches(names::Money(), column.name)) return "";
  // A quantity word beside "amount" or "amt" is not accepted here; the column goes on to the money
  // test.
  if (quantity && !ContainsAny(lower, {"amount", "amt"})) return "quantity";
  // An identifier-like name blocks money even when the format says money, unless the name itself
  // has a money word. Past that gate any one of three signs is enough: the column's format field,
  // the format that ColumnFormat() reports, or the money word.
  if (!Matches(names::IdentifierLike(), name_text) || money_name) {
    if (column.format == "money" || column.ColumnFormat().format == "money" || money_name) {
      return "money";
    }
  }
  return "";
}

// Handles every kind other than date and number. Names are tried first and sample values are the
// last resort. The sequence settles overlaps: "account_manager" fits both person and customer and
// becomes "person", and "product_line" fits both product and category and becomes "product".
std::string ClassifyOther(const VColumn& column, std::string_view name_text,
                          std::string_view lower) {
  // Uses the column's own name without the chat wording, because appended text would move the end
  // that the category pattern is anchored to. The strip serves the same anchor.
  std::string as_words(absl::StripAsciiWhitespace(Words(column.name)));
  // Runs first so that the last word outweighs what precedes it: "customer_type" is a category,
  // not a customer, and "product_group" is a category, not a product.
  if (Matches(CategoryEndings(), as_words)) return "category";
  // A status word is not enough when a place word is present as well. "delivery_status" returns
  // "status" here, while "city_status" still contains "city", goes on, and ends as "geography"
  // further down.
  if (Matches(Statuses(), name_text) &&
      !Matches(Places(), absl::StrReplaceAll(ToAbsl(lower), {{"status", ""}}))) {
    return "status";
  }
  // For text an order word needs an identifier part beside it: "invoice_no" is an order, while
  // "invoice_terms" goes on to the later tests.
  if (Matches(OrderReferences(), name_text) && ContainsAny(lower, {"id", "no", "number"})) {
    return "order";
  }
  if (Matches(Persons(), name_text)) return "person";
  if (Matches(Customers(), name_text)) return "customer";
  if (Matches(Channels(), name_text)) return "channel";
  if (Matches(Places(), name_text) && !ContainsAny(lower, {"postal", "pin", "zip"})) {
    return "geography";
  }
  if (Matches(Products(), name_text)) return "product";
  if (Matches(Categories(), name_text)) return "category";
  const std::vector<std::string>& samples = column.samples;
  // Samples are consulted just when no name test has hit. Personal columns are left out, and a
  // single sample is too little, since one value would make the share either 0 or 1.
  if (!column.personal && samples.size() > 1) {
    // The threshold is inclusive: 3 places in 5 samples give 0.6 and pass, 2 in 4 give 0.5 and
    // fail. It also guards against codes that are ordinary words: the samples "Yes" and "No" score
    // 0.5, because "no" is in the table. Places go before channels, so "Domestic" and "Export"
    // give "geography".
    if (Share(samples, [](const std::string& v) { return PlaceNames().contains(v); }) >= 0.6) {
      return "geography";
    }
    if (Share(samples, [](const std::string& v) { return HasWord(v, kStatusWords); }) >= 0.6) {
      return "status";
    }
    // Channel words are common parts of ordinary text, so this test also requires a short sample
    // list of at most 12 values.
    if (samples.size() <= 12 &&
        Share(samples, [](const std::string& v) { return HasWord(v, kChannelWords); }) >= 0.6) {
      return "channel";
    }
  }
  return "";
}

}  // namespace

// Returns the fraction of values that pass the test, from 0 to 1. The test receives the value
// trimmed and in lower case, so whatever it compares with must be lower case too. Blank values
// count in the total: three hits and two blanks make 0.6.
double Share(const std::vector<std::string>& values,
             const std::function<bool(const std::string&)>& test) {
  // Avoids dividing zero by zero; the 0 keeps an empty list below any positive threshold.
  if (values.empty()) return 0;
  size_t hits = 0;
  for (const std::string& value : values) {
    if (test(Lower(ToStd(absl::StripAsciiWhitespace(value))))) ++hits;
  }
  return static_cast<double>(hits) / static_cast<double>(values.size());
}

// Uses the name, the chat wording, the kind and, for text, the samples, so these must be filled in
// before the call. An empty result means that no rule applied.
std::string ClassifyColumn(const VColumn& column) {
  std::string name_text = column.name;
  // The chat wording is added when it says something the name does not. A column "cust_nm" with
  // the chat wording "customer name" is tested as "cust_nm customer name" and can hit the customer
  // pattern. The joining space matters: it is the non-letter that bounded patterns need between
  // the two parts.
  if (!column.chat.empty() && !EqualFold(column.chat, Words(column.name))) {
    name_text += " " + column.chat;
  }
  std::string lower = Lower(name_text);
  if (column.kind == "date") return ClassifyDate(name_text);
  if (column.kind == "number") return ClassifyNumber(column, name_text, lower);
  return ClassifyOther(column, name_text, lower);
}

// Corrects a name-based guess with the real value range and returns the guess unchanged in every
// other case. It changes nothing in the column; the caller has to store the result.
std::string RefineByValues(const VColumn& column, std::string_view guess,
                           const ColumnStats& stats) {
  // Guesses such as "order" or "quantity" rest on clearer names and pass through. Money, price and
  // no guess are the three that a rate column can end up with by name.
  if (column.kind != "number" || !(guess == "money" || guess == "price" || guess.empty())) {
    return std::string(guess);
  }
  // The rate words also stand inside longer names ("disc" in "discontinued"), and a column that
  // holds only 0 and 1 marks rows yes or no: its figure is the rows marked, not an average.
  const bool yes_or_no = stats.distinct <= 2 && stats.min == 0 && stats.max == 1;
  // Rates come from a short list and stay within 0 to 100. A "gst" column holding 5, 12, 18 and 28
  // has 4 distinct values from 5 to 28 and becomes "percent"; one reaching 4300 keeps its guess.
  // The lower bound of 1 on distinct keeps out a column with no values, whose minimum and maximum
  // say nothing.
  if (Matches(TaxOrDiscountRates(), column.name) && stats.distinct >= 1 && stats.distinct <= 8 &&
      stats.min >= 0 && stats.max <= 100 && !yes_or_no) {
    return "percent";
  }
  return std::string(guess);
}

// Overwrites the meaning and the guessed flag of every column in the vocabulary, so anything set
// on them before is lost. The caller's map is left unchanged, and stored entries that match no
// column are ignored.
void ApplySemantics(Vocab& vocab,
                    const std::unordered_map<std::string, store::ColumnSemantic>& stored) {
  for (VTable& table : vocab.MutableTables()) {
    for (VColumn& column : table.MutableColumns()) {
      // The lookup key must be built by the same function that produced the map's keys; a table
      // reference or column name that differs just misses, and the column is then classified
      // afresh.
      auto it = stored.find(store::SemanticKey(table.ref, column.name));
      if (it != stored.end()) {
        // A stored "none" records the decision that the column has no meaning. It becomes an empty
        // string here but, unlike a missing entry, it prevents a new guess. The guessed flag comes
        // from the store, so a stored guess remains marked as one.
        column.semantic = it->second.semantic == "none" ? "" : it->second.semantic;
        column.semantic_guessed = it->second.guessed;
      } else {
        column.semantic = ClassifyColumn(column);
        column.semantic_guessed = true;
      }
    }
  }
}

// Finds a sample that stands for a bad outcome and returns it exactly as it was sampled, with its
// own case, or an empty string when none fits. Just the samples are searched, so a bad value that
// was not sampled is not found.
std::string BadStatusValue(const VColumn& column) {
  // The words form the outer loop, so the word ranking beats the sample order: for the samples
  // "Refunded" and "Cancelled" the result is "Cancelled".
  for (std::string_view word : kBadOutcomeWords) {
    for (const std::string& sample : column.samples) {
      if (Lower(sample).starts_with(word)) return sample;
    }
  }
  // The second pass accepts the word later in the value, as in "Order Cancelled". It runs after
  // all words have failed as a beginning, so with the samples "Order Cancelled" and "Returned" the
  // first pass already returns "Returned", although "cancel" ranks higher.
  for (std::string_view word : kBadOutcomeWords) {
    for (const std::string& sample : column.samples) {
      if (Contains(Lower(sample), word)) return sample;
    }
  }
  return "";
}

}  // namespace ks::answer
