#include "answer/head_word_names.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "answer/ascii.h"
#include "answer/number_words.h"
#include "answer/short_names.h"
#include "answer/unit_names.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr int kEventDistance = 2;

// Business terms and the short forms they are written and said in; the first of each is the
// term written out. Only forms that mean nothing else in a question are among them ("pe" alone
// is physical education as often).
constexpr std::array<std::array<std::string_view, 6>, 13> kBusinessTerms = {{
    {"market capitalization", "market capitalisation", "market cap", "mkt cap"},
    {"price to earnings ratio", "price earnings ratio", "price/earnings ratio", "p/e ratio",
     "pe ratio", "p/e"},
    {"price to book ratio", "price book ratio", "p/b ratio", "pb ratio", "p/b"},
    {"earnings per share", "eps"},
    {"return on equity", "roe"},
    {"return on assets", "roa"},
    {"return on investment", "roi"},
    {"year to date", "year-to-date", "ytd"},
    {"year over year", "year-over-year", "year on year", "yoy"},
    {"trailing twelve months", "trailing 12 months", "ttm"},
    {"cost of goods sold", "cogs"},
    {"compound annual growth rate", "cagr"},
    {"average order value", "aov"},
}};

// Words that close a column name to say over which period its figure runs: "Volume 1 day",
// "EPS growth TTM YoY". Said of the figure, not of the rows to keep.
constexpr std::array<std::string_view, 7> kPeriodMarks = {"ttm", "yoy", "ytd",     "mtd",
                                                          "qtd", "qoq", "trailing"};

// Words after a figure that say how often or over what span it is kept ("rainfall_annual_mm",
// "habitat_yearround_pct"): the figure is said without them, with its unit.
constexpr std::array<std::string_view, 8> kSpanWords = {
    "annual", "yearly", "yearround", "quarterly", "monthly", "weekly", "daily", "hourly"};

bool IsSpanWord(std::string_view word) {
  return std::find(kSpanWords.begin(), kSpanWords.end(), word) != kSpanWords.end();
}

// The counts in a name's period also said in words ("1w" as "one week"), one to twelve.
constexpr int kLastCountWord = 12;

// A period's unit written out: "day" for "d", "days" or "day".
std::string_view UnitWord(std::string_view unit) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kUnits = {{
      {"h", "hour"},     {"hr", "hour"},  {"hour", "hour"}, {"hours", "hour"},  {"d", "day"},
      {"day", "day"},    {"days", "day"}, {"w", "week"},    {"wk", "week"},     {"week", "week"},
      {"weeks", "week"}, {"m", "month"},  {"mo", "month"},  {"month", "month"}, {"months", "month"},
      {"y", "year"},     {"yr", "year"},  {"year", "year"}, {"years", "year"},
  }};
  for (const auto& [written, word] : kUnits) {
    if (written == unit) return word;
  }
  return {};
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), absl::ascii_isdigit);
}

// The count and unit of a period written as one token ("24h", "1y") or as two ("12 months").
std::optional<std::pair<std::string_view, std::string_view>> PeriodOf(std::string_view count,
                                                                      std::string_view unit) {
  if (!IsDigits(count) || count.size() > 3 || UnitWord(unit).empty()) return std::nullopt;
  return std::pair(count, UnitWord(unit));
}

std::optional<std::pair<std::string_view, std::string_view>> PeriodToken(std::string_view token) {
  size_t digits = 0;
  while (digits < token.size() && absl::ascii_isdigit(token[digits])) ++digits;
  if (digits == 0 || digits == token.size()) return std::nullopt;
  return PeriodOf(token.substr(0, digits), token.substr(digits));
}

std::vector<std::string_view> SplitWords(std::string_view words) {
  std::vector<std::string_view> parts;
  for (size_t start = 0; start < words.size();) {
    const size_t space = std::min(words.find(' ', start), words.size());
    if (space > start) parts.push_back(words.substr(start, space - start));
    start = space + 1;
  }
  return parts;
}

// `parts` without the period phrases that close it ("volume 1 day" -> "volume").
void DropClosingPeriods(std::vector<std::string_view>& parts) {
  while (parts.size() > 1) {
    const std::string_view last = parts.back();
    const bool mark =
        std::find(kPeriodMarks.begin(), kPeriodMarks.end(), last) != kPeriodMarks.end();
    if (mark || PeriodToken(last)) {
      parts.pop_back();
    } else if (parts.size() > 2 && PeriodOf(parts[parts.size() - 2], last)) {
      parts.resize(parts.size() - 2);
      if (parts.size() > 1 && parts.back() == "trailing") parts.pop_back();
    } else {
      return;
    }
  }
}

// The words of a name that close it to say a figure is kept per person ("income per person",
// "gdp per capita"): the figure of a place or a group said by its bare noun ("countries with
// income over $50,000") is that one. Other rates ("goals per game") are not: their bare noun
// says a total as often.
constexpr std::array<std::string_view, 5> kPerPersonWords = {"person", "capita", "head",
                                                             "inhabitant", "resident"};

bool ClosesPerPerson(const std::vector<std::string_view>& parts) {
  return parts.size() > 2 && parts[parts.size() - 2] == "per" &&
         std::find(kPerPersonWords.begin(), kPerPersonWords.end(), parts.back()) !=
             kPerPersonWords.end();
}

// The name's head words: what stands before a comma, a "%", a bracket or a spaced dash, without
// the period phrase or the "per person" that closes it. Empty when the name has no such
// qualifier.
std::string HeadWords(std::string_view name) {
  size_t cut = name.find_first_of(",%(");
  const size_t dash = name.find(" - ");
  cut = std::min(cut, dash);
  const std::string whole = Words(name);
  const std::string head = Words(name.substr(0, std::min(cut, name.size())));
  std::vector<std::string_view> parts = SplitWords(head);
  DropClosingPeriods(parts);
  if (ClosesPerPerson(parts)) parts.resize(parts.size() - 2);
  std::string joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += ' ';
    joined += part;
  }
  if (joined == whole || joined.size() < 3 || IsStopWord(joined)) return {};
  return joined;
}

// The name's words without a span word before its unit ("habitat yearround pct" -> "habitat
// pct"); empty when it has none. The unit stays: it marks the figure, where the bare noun
// ("habitat") may name other things.
std::string WithoutSpanWord(std::string_view name) {
  const std::string words = Words(name);
  const std::vector<std::string_view> parts = SplitWords(words);
  if (parts.size() < 3 || !IsSpanWord(parts[parts.size() - 2])) return {};
  // The last word must be the unit: what stands before it is the name without its unit.
  const std::string rest = WordsWithoutUnit(words);
  if (rest.size() + parts.back().size() + 1 != words.size()) return {};
  std::string joined;
  for (size_t at = 0; at < parts.size(); ++at) {
    if (at == parts.size() - 2) continue;
    if (!joined.empty()) joined += ' ';
    joined += parts[at];
  }
  return joined;
}

// `words` with one business term said another way, for each way it is said.
void AddBusinessForms(const std::string& words, int distance, std::vector<HeadWordName>& names) {
  const std::string padded = " " + words + " ";
  for (const auto& term : kBusinessTerms) {
    // The longest form present, so that "p/e" within "p/e ratio" is not replaced alone.
    std::string_view found;
    for (std::string_view form : term) {
      if (!form.empty() && form.size() > found.size() &&
          padded.find(ks::StrCat(" ", form, " ")) != std::string::npos) {
        found = form;
      }
    }
    if (found.empty()) continue;
    const size_t at = padded.find(ks::StrCat(" ", found, " "));
    for (std::string_view form : term) {
      if (form.empty() || form == found) continue;
      std::string other = padded;
      other.replace(at + 1, found.size(), form);
      names.push_back({std::string(absl::StripAsciiWhitespace(other)), distance});
    }
  }
}

// Events whose rows a figure is kept for, said before the figure: "call duration", "trading
// volume", "trip distance".
constexpr std::array<std::string_view, 12> kEventNouns = {
    "call",   "trading", "trade",    "transaction", "trip",    "ride",
    "flight", "session", "shipment", "delivery",    "journey", "visit"};

void AddEventForms(const std::string& words, std::vector<HeadWordName>& names) {
  if (words.empty() || std::count(words.begin(), words.end(), ' ') > 1) return;
  for (std::string_view event : kEventNouns) {
    if (!words.starts_with(event)) names.push_back({ks::StrCat(event, " ", words), kEventDistance});
  }
}

// What a figure of a period run into its name measures, spelt out: "performance" for "perf".
std::string_view StemWord(std::string_view stem) {
  if (stem == "perf" || stem == "performance") return "performance";
  if (stem == "change" || stem == "chg") return "change";
  if (stem == "return" || stem == "returns" || stem == "ret") return "return";
  if (stem == "growth") return "growth";
  return {};
}

// "perf1w", "change24h", "return_1y", "1y_return": the period said before or after
// what is measured, as people say it ("1 week performance", "one-year return").
void AddPeriodFigureForms(std::string_view name, std::vector<HeadWordName>& names) {
  std::string compact;
  for (const char c : name) {
    if (absl::ascii_isalnum(c)) compact.push_back(absl::ascii_tolower(c));
  }
  const std::string_view text = compact;
  // The stem is the letters before the period's digits, or after its unit.
  const size_t digit = compact.find_first_of("0123456789");
  if (digit == std::string::npos) return;
  size_t unit_end = compact.find_first_not_of("0123456789", digit);
  if (unit_end == std::string::npos) return;
  std::string_view stem;
  std::optional<std::pair<std::string_view, std::string_view>> period;
  if (digit > 0) {
    stem = StemWord(text.substr(0, digit));
    period = PeriodToken(text.substr(digit));
  } else {
    while (unit_end < text.size() && stem.empty()) {
      ++unit_end;
      stem = StemWord(text.substr(unit_end));
    }
    period = PeriodToken(text.substr(0, unit_end));
  }
  if (stem.empty() || !period) return;
  const auto [count, unit] = *period;
  std::vector<std::string> counts = {std::string(count)};
  const int number = std::atoi(std::string(count).c_str());
  if (number >= 1 && number <= kLastCountWord) counts.emplace_back(CardinalWord(number));
  for (const std::string& said : counts) {
    names.push_back({ks::StrCat(said, " ", unit, " ", stem), 0});
    names.push_back({ks::StrCat(said, "-", unit, " ", stem), 0});
    names.push_back({ks::StrCat(stem, " ", said, " ", unit), 0});
  }
  names.push_back({ks::StrCat(count, unit.substr(0, 1), " ", stem), 0});
}

// The names worked out for one column name; see HeadWordNames.
std::vector<HeadWordName> WorkOutNames(std::string_view name) {
  std::vector<HeadWordName> names;
  const std::string whole = Words(name);
  AddBusinessForms(whole, 0, names);
  AddPeriodFigureForms(name, names);
  const std::string head = HeadWords(name);
  if (!head.empty()) {
    names.push_back({head, 1});
    AddBusinessForms(head, 1, names);
  }
  AddEventForms(head.empty() ? whole : head, names);
  if (const std::string spanless = WithoutSpanWord(name); !spanless.empty() && spanless != head) {
    names.push_back({spanless, 1});
    for (std::string& spelled : SpelledOutNames(spanless)) names.push_back({std::move(spelled), 1});
  }
  return names;
}

}  // namespace

bool MayHaveHeadWordNames(std::string_view name) {
  if (name.size() <= 4 || name.find_first_of(",%(/") != std::string_view::npos ||
      name.find(" - ") != std::string_view::npos) {
    return true;
  }
  // A period's count and unit: "1 day", "24h", "return_1y".
  for (size_t at = 0; at < name.size(); ++at) {
    if (!absl::ascii_isdigit(name[at])) continue;
    size_t next = at + 1;
    while (next < name.size() && (name[next] == ' ' || name[next] == '_' || name[next] == '-')) {
      ++next;
    }
    if (next < name.size() &&
        std::string_view("hdwmyHDWMY").find(name[next]) != std::string_view::npos) {
      return true;
    }
  }
  if (ClosesPerPerson(SplitWords(Words(name)))) return true;
  static constexpr std::array<std::string_view, 15> kTermParts = {
      "cap",    "earn",   "return",  "trail", "year", "cost",  "compound", "order",
      "equity", "annual", "quarter", "month", "week", "daily", "hour"};
  return std::any_of(kTermParts.begin(), kTermParts.end(), [&](std::string_view part) {
    return std::search(name.begin(), name.end(), part.begin(), part.end(), [](char a, char b) {
             return absl::ascii_tolower(static_cast<unsigned char>(a)) == b;
           }) != name.end();
  });
}

HeadWordNameList HeadWordNames(std::string_view name) {
  // Asked for every column of every question read, and again for each other column of a table
  // when a name is said: kept per thread, a bounded number of names at a time. A list handed
  // out outlives its forgetting.
  constexpr size_t kMostKept = size_t{1} << 16;
  thread_local absl::flat_hash_map<std::string, HeadWordNameList> kept;
  const absl::string_view key(name.data(), name.size());
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  if (kept.size() >= kMostKept) kept.clear();
  auto names = std::make_shared<const std::vector<HeadWordName>>(WorkOutNames(name));
  kept.emplace(std::string(name), names);
  return names;
}

void VisitHeadWordNamesSaid(const std::vector<HeadWordName>& names, bool with_events,
                            const std::function<bool(std::string_view)>& said,
                            const std::function<void(const HeadWordName&)>& visit) {
  // The events all stand before the same words: when the question says not those, it says
  // none of them.
  std::optional<bool> figure_said;
  for (const HeadWordName& name : names) {
    if (name.distance == kEventDistance) {
      if (!with_events) continue;
      if (!figure_said) figure_said = said(name.words.substr(name.words.find(' ') + 1));
      if (!*figure_said) continue;
    }
    if (said(name.words)) visit(name);
  }
}

bool HeadWordNameIsOwn(const VTable& table, const VColumn& column, const HeadWordName& name) {
  // Head words alone name a figure; a text column's qualifier ("Price - Currency") says which
  // figure it describes.
  if (name.distance > 0 && column.kind != "number") return false;
  // An event said before a figure says what the rows are only where no column is of the event.
  const std::string_view event = std::string_view(name.words).substr(0, name.words.find(' '));
  for (const VColumn& other : table.Columns()) {
    const std::string other_words = Words(other.name);
    if (name.distance == kEventDistance &&
        (" " + other_words + " ").find(ks::StrCat(" ", event, " ")) != std::string::npos) {
      return false;
    }
    if (&other == &column || other.hidden) continue;
    if (EqualFold(other_words, name.words) || EqualFold(other.chat, name.words)) {
      return false;
    }
    for (const HeadWordName& its : *HeadWordNames(other.name)) {
      if (its.distance <= name.distance && its.words == name.words) return false;
    }
  }
  return true;
}

}  // namespace ks::answer
