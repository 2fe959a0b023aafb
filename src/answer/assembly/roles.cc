#include "answer/assembly/roles.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "answer/ascii.h"
#include "answer/assembly/patterns.h"
#include "answer/vocab.h"

namespace ks::answer {
namespace {

// A running count named as the rows' own number ("No.", "#", "S.No", "index") only numbers the
// rows and is hidden; one named for a thing ("Game", "Round", "Week") counts those things, and
// questions name it ("which game had the highest attendance").
bool NamedAsRowNumber(const std::string& name) {
  static const RE2 kRowNumber(
      R"(^(?:|#|n|no|nr|nbr|num|number|sn|id|idx|index|(?:unnamed|s|sl|sr|serial|row|line|record|entry)(?: (?:no|nr|num|number|id|index|zero|\d+))?)$)");
  // "Unnamed: 0", "S.No": the words alone, whatever stands between them.
  std::string words = Words(name);
  RE2::GlobalReplace(&words, R"([^a-z0-9#]+)", " ");
  const absl::string_view trimmed = absl::StripAsciiWhitespace(words);
  return RE2::FullMatch(re2::StringPiece(trimmed.data(), trimmed.size()), kRowNumber);
}

// A running count called "id" is each record's key, by which people pick a row ("the name of id
// 4", "the id of MergeEdge"), even where the keys happen to run 1, 2, 3: it stays visible as an
// identifier. A row number an export adds ("No.", "#", "index") is the file's, not the record's.
bool NamedAsRecordKey(const std::string& name) { return Words(name) == "id"; }

using names::Matches;

struct Weighted {
  std::string_view word;
  int weight;
};

// The weight of the first word (in list order) that `lower` contains, or `otherwise`.
int FirstWeight(std::string_view lower, std::initializer_list<Weighted> words, int otherwise) {
  for (const Weighted& entry : words) {
    if (Contains(lower, entry.word)) return entry.weight;
  }
  return otherwise;
}

double Ratio(int64_t part, int64_t whole) {
  return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

struct Candidate {
  std::string name;
  int score = 0;
};

void SortByScore(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
}

// Fewer rows say too little: five league points may well run 45, 44, 43, 42, 41.
constexpr int64_t kMinIdentifierRows = 20;
// Codes of one length start at four digits (ZIP codes, invoice numbers); shorter numbers of one
// length are as often small amounts.
constexpr double kMinCodeValue = 1000;

// Words that make a number column's name an identifier wherever they stand ("store_id",
// "zip", "sku code"), and words that do so only at the end ("store no", "invoice number"):
// "number of staff" and "num_orders" count things.
bool NamedLikeIdentifier(std::string_view name) {
  static const absl::flat_hash_set<std::string_view> kAnywhere = {
      "id",   "ids",     "code",  "codes",  "zip", "zipcode", "postcode", "postal",
      "pin",  "pincode", "key",   "sku",    "ean", "upc",     "asin",     "gtin",
      "isbn", "serial",  "phone", "mobile", "idx", "uuid",    "ref"};
  static const absl::flat_hash_set<std::string_view> kAtEnd = {"no", "nos", "number", "num", "#"};
  const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
  for (const std::string& word : words) {
    if (kAnywhere.contains(word)) return true;
  }
  return !words.empty() && kAtEnd.contains(words.back());
}

// A name that is only the noun of a place or a kind of thing ("region", "departement", "type"),
// or of a group people are put in ("group", "sex"): whole numbers under it are the codes of
// those (region 84, sex 1 or 2), never a figure.
bool NamedForPlaceOrKind(std::string_view name) {
  static const absl::flat_hash_set<std::string_view> kNouns = {
      "region",  "department", "departement", "district", "county",   "province",
      "state",   "zone",       "territory",   "country",  "canton",   "arrondissement",
      "commune", "category",   "class",       "type",     "division", "segment",
      "channel", "sector",     "branch",      "store",    "shop",     "group",
      "sex",     "gender",     "cluster",     "cohort",   "tier"};
  return kNouns.contains(Lower(Words(name)));
}

bool WholeNumbers(const ColumnStats& column) {
  const std::string type = Lower(column.db_type);
  return type.find("int") != std::string::npos ||
         (column.min == std::floor(column.min) && column.max == std::floor(column.max) &&
          type.find("decimal") == std::string::npos && type != "double" && type != "float");
}

// A name that says money, or only qualifies a figure ("Total", "Net") over figures with
// fractions: whole-number totals count points, goals or medals as often as money.
bool NamesMoney(const ColumnStats& column) {
  const MoneyName said = MoneyInName(column.name);
  return said == MoneyName::kYes || (said == MoneyName::kQualifierOnly && !WholeNumbers(column));
}

int Digits(double value) {
  return value < 1 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
}

}  // namespace

bool IsRowCounter(const ColumnStats& column) {
  return column.kind == "number" && column.rows >= 3 && column.rows == column.filled &&
         column.filled == column.distinct && (column.min == 0 || column.min == 1) &&
         column.max - column.min == static_cast<double>(column.rows - 1);
}

namespace {

// True when the name ends in a plural of things counted ("Website Visits", "Page Views",
// "Calls"): its whole numbers count them, however different and alike in length they are. Not
// "Address", "Status" or "Basis", and not periods ("Years"), whose numbers may well be codes.
bool NamedAsCountOfThings(const std::string& name) {
  const std::string words = Words(name);
  const std::string last =
      words.substr(words.rfind(' ') == std::string::npos ? 0 : words.rfind(' ') + 1);
  static const absl::flat_hash_set<std::string_view> kPeriods = {
      "years", "seasons", "months", "weeks", "days", "hours", "minutes", "seconds", "decades"};
  return last.size() > 3 && last.back() == 's' && !last.ends_with("ss") && !last.ends_with("us") &&
         !last.ends_with("is") && !kPeriods.contains(last);
}

// True when only the column's numbers make it a code: whole, all different, each with as many
// digits, named neither as an identifier, as money, as a quantity or as a count of things, and
// no running count.
bool CodeByNumbersAlone(const ColumnStats& column) {
  if (column.kind != "number" || IsRowCounter(column) ||
      MoneyInName(column.name) != MoneyName::kNo || Matches(names::QuantityRole(), column.name) ||
      NamedLikeIdentifier(column.name) || NamedAsCountOfThings(column.name) ||
      !WholeNumbers(column) || column.filled < kMinIdentifierRows ||
      column.distinct != column.filled) {
    return false;
  }
  const bool running = column.max - column.min == static_cast<double>(column.filled - 1);
  return !running && column.min >= kMinCodeValue && Digits(column.min) == Digits(column.max);
}

}  // namespace

// Every whole number from 0 or 1 up to its largest stands in it, over many values and more rows
// than values. A quantity seldom holds each of a thousand numbers in turn.
bool IsRestartingCounter(const ColumnStats& column) {
  constexpr int64_t kMinCounterValues = 1000;
  return column.kind == "number" && WholeNumbers(column) && (column.min == 0 || column.min == 1) &&
         column.distinct >= kMinCounterValues && column.filled > column.distinct &&
         column.max - column.min == static_cast<double>(column.distinct - 1);
}

bool IsIdentifier(const ColumnStats& column) {
  if (column.kind != "number") return false;
  if (IsRowCounter(column) || IsRestartingCounter(column)) return true;
  if (MoneyInName(column.name) != MoneyName::kNo || Matches(names::QuantityRole(), column.name)) {
    return false;
  }
  if (NamedLikeIdentifier(column.name)) return true;
  if (!WholeNumbers(column)) return false;
  if (NamedForPlaceOrKind(column.name)) return true;
  if (column.filled < kMinIdentifierRows) return false;
  const bool all_distinct = column.distinct == column.filled;
  const bool running =
      all_distinct && column.max - column.min == static_cast<double>(column.filled - 1);
  return running || CodeByNumbersAlone(column);
}

int MoneyWordWeight(std::string_view lower_name) {
  return FirstWeight(lower_name,
                     {{"amount", 10},
                      {"amt", 10},
                      {"sales", 10},
                      {"revenue", 10},
                      {"net", 8},
                      {"gross", 8},
                      {"value", 6},
                      {"turnover", 9},
                      {"total", 5},
                      {"sale", 7},
                      {"billing", 6},
                      {"invoiced", 6},
                      {"income", 5},
                      {"profit", 3},
                      {"paid", 2},
                      {"payment", 2},
                      {"spend", 3},
                      {"cost", 1}},
                     0);
}

namespace {

// How strongly a number column reads as the table's figure, whatever its numbers say of codes.
MeasureScore ScoreFigure(const ColumnStats& column) {
  if (column.kind != "number" || column.personal || column.filled <= 0) return {};
  bool money = NamesMoney(column);
  if ((Matches(names::IdentifierLike(), column.name) && !money) ||
      Matches(names::RateLike(), column.name) || Matches(names::PeriodNamed(), column.name)) {
    return {};
  }
  MeasureScore out;
  out.quantity = Matches(names::QuantityRole(), column.name);
  double positive = Ratio(column.positive, column.filled);
  if (column.distinct <= 2 || positive < 0.5) return {};
  out.score = static_cast<int>(std::floor(10 * Ratio(column.filled, column.rows))) + 10;
  if (positive >= 0.9) out.score += 10;
  if (money && !out.quantity) {
    out.score += 50 + MoneyWordWeight(Lower(column.name));
  }
  std::string type = Lower(column.db_type);
  if (type == "double" || type.starts_with("decimal")) out.score += 3;
  return out;
}

}  // namespace

MeasureScore ScoreMeasure(const ColumnStats& column) {
  if (IsIdentifier(column)) return {};
  return ScoreFigure(column);
}

int ScoreDate(const ColumnStats& column) {
  if (column.kind != "date" || column.filled <= 0 || column.distinct < 2) return 0;
  int score = static_cast<int>(std::floor(20 * Ratio(column.filled, column.rows))) + 10;
  if (Matches(names::TransactionDate(), column.name)) score += 10;
  if (Matches(names::OtherDate(), column.name)) score -= 15;
  if (column.first_of_month == column.filled) score -= 8;
  return std::max(score, 1);
}

int ScoreGroup(const ColumnStats& column) {
  if (column.kind != "text" || column.personal || column.rows <= 0) return 0;
  int64_t n = column.distinct;
  if (!column.samples.empty() && column.samples.size() <= 99) {
    n = static_cast<int64_t>(column.samples.size());
  }
  double fill = Ratio(column.filled, column.rows);
  if (n < 2 || n > 50 || fill < 0.8 || Matches(names::IdentifierLike(), column.name)) return 0;
  std::string lower = Lower(column.name);
  if (Contains(lower, "currenc")) return 0;
  size_t long_samples = std::count_if(column.samples.begin(), column.samples.end(),
                                      [](const std::string& s) { return s.size() > 40; });
  if (long_samples * 2 > column.samples.size()) return 0;
  int score = 10 + FirstWeight(lower, {{"region", 30},    {"category", 29}, {"segment", 28},
                                       {"state", 27},     {"zone", 26},     {"branch", 25},
                                       {"channel", 24},   {"division", 23}, {"department", 22},
                                       {"product", 21},   {"type", 20},     {"status", 19},
                                       {"territory", 19}, {"city", 18},     {"customer", 17},
                                       {"brand", 16},     {"group", 15},    {"class", 14},
                                       {"country", 10},   {"fulfil", 9},    {"size", 6}},
                               10);
  if (n >= 3 && n <= 25) {
    score += 15;
  } else if (n == 2) {
    score += 2;
  } else {
    score += 5;
  }
  if (fill >= 0.95) score += 5;
  return score;
}

RoleGuess GuessTableRoles(const std::string& table_ref, const std::vector<ColumnStats>& columns) {
  RoleGuess guess{.table = table_ref};
  std::vector<Candidate> money, quantities, others, dates, groups;
  // A table rarely holds two codes that nothing but their numbers mark: several such columns
  // (employment counts by sector, month by month) are figures that happen to be whole and
  // different on every row.
  const bool codes_alike = std::count_if(columns.begin(), columns.end(), CodeByNumbersAlone) > 1;
  for (const ColumnStats& column : columns) {
    if (IsRowCounter(column) && NamedAsRowNumber(column.name) && !NamedAsRecordKey(column.name)) {
      guess.row_counters.push_back(column.name);
      continue;
    }
    const bool figure = codes_alike && CodeByNumbersAlone(column);
    if (!figure && IsIdentifier(column)) {
      guess.identifiers.push_back(column.name);
      continue;
    }
    MeasureScore measure = ScoreFigure(column);
    if (measure.score > 0) {
      if (measure.quantity) {
        quantities.push_back({column.name, measure.score});
      } else if (NamesMoney(column)) {
        money.push_back({column.name, measure.score});
      } else {
        others.push_back({column.name, measure.score});
      }
    }
    if (int score = ScoreDate(column); score > 0) dates.push_back({column.name, score});
    if (int score = ScoreGroup(column); score > 0) groups.push_back({column.name, score});
    if (Contains(Lower(column.name), "currenc") && column.samples.size() == 1 &&
        column.samples[0].size() == 3) {
      guess.currency = absl::AsciiStrToUpper(column.samples[0]);
    }
  }
  for (auto* list : {&money, &quantities, &others, &dates, &groups}) SortByScore(*list);
  if (!money.empty()) {
    guess.measure = money[0].name;
    guess.format = "money";
    if (!quantities.empty()) guess.quantity = quantities[0].name;
  } else if (!quantities.empty()) {
    guess.measure = quantities[0].name;
    guess.format = "number";
  } else if (!others.empty() && others[0].score >= 25) {
    guess.measure = others[0].name;
    guess.format = "number";
  }
  if (guess.format != "money") guess.currency.clear();
  if (!dates.empty()) guess.date = dates[0].name;
  if (!groups.empty()) guess.grouping = groups[0].name;
  for (size_t i = 1; i < groups.size() && i <= 2; ++i) guess.groupings.push_back(groups[i].name);
  return guess;
}

std::vector<store::GuessedRole> RoleGuess::Roles() const {
  std::vector<store::GuessedRole> out;
  auto add = [&](const std::string& column, std::string role, bool main, std::string format,
                 std::string currency, bool hide) {
    out.push_back({.table_ref = table,
                   .column = column,
                   .role = std::move(role),
                   .is_main = main,
                   .format = std::move(format),
                   .currency = std::move(currency),
                   .hide = hide});
  };
  if (!measure.empty()) add(measure, "measure", true, format, currency, false);
  if (!quantity.empty()) add(quantity, "measure", false, "number", "", false);
  if (!date.empty()) add(date, "date", true, "", "", false);
  if (!grouping.empty()) add(grouping, "grouping", true, "", "", false);
  for (const std::string& column : groupings) add(column, "grouping", false, "", "", false);
  for (const std::string& column : row_counters) add(column, "id", false, "", "", true);
  for (const std::string& column : identifiers) add(column, "id", false, "", "", false);
  return out;
}

nlohmann::ordered_json ToJson(const RoleGuess& guess) {
  nlohmann::ordered_json out;
  out["table"] = guess.table;
  auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) out[key] = value;
  };
  text("measure", guess.measure);
  text("quantity", guess.quantity);
  text("date", guess.date);
  text("grouping", guess.grouping);
  if (!guess.groupings.empty()) out["groupings"] = guess.groupings;
  if (!guess.row_counters.empty()) out["row_counters"] = guess.row_counters;
  if (!guess.identifiers.empty()) out["identifiers"] = guess.identifiers;
  text("format", guess.format);
  text("currency", guess.currency);
  return out;
}

}  // namespace ks::answer
