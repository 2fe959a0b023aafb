// The verb of what a figure counts: "which source generated the most" over net_generation, "how
// much did each store sell" over sales, "who scored the most" over score. When the reading names
// no figure and exactly one figure of the table shares the verb's stem, the verb names it. A verb
// of dying names the deaths a figure counts even in a count ("how many people died in 1976").
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/verb_measures.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Past forms whose stem is not the figure's ("sold" is what sales count).
constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
    {"sold", "sale"},   {"sell", "sale"},    {"sells", "sale"},  {"won", "win"},
    {"lost", "loss"},   {"spent", "spend"},  {"paid", "pay"},    {"kill", "death"},
    {"kills", "death"}, {"killed", "death"}, {"die", "death"},   {"died", "death"},
    {"dies", "death"},  {"drew", "draw"},    {"spend", "spend"}, {"spends", "spend"},
    {"pay", "pay"},     {"pays", "pay"},     {"earn", "earn"},   {"earns", "earn"}};

// The stem a figure's name shares with the verb: "generated" → "generat", "scores" → "scor";
// empty for a word that is no verb form or too short to say anything.
std::string VerbStem(std::string_view verb) {
  for (const auto& [form, stem] : kIrregular) {
    if (verb == form) return std::string(stem);
  }
  std::string stem(verb);
  if (stem.ends_with("ied")) {
    stem.replace(stem.size() - 3, 3, "y");
  } else if (stem.ends_with("ed") || stem.ends_with("es")) {
    stem.resize(stem.size() - 2);
  } else if (stem.ends_with("ing")) {
    stem.resize(stem.size() - 3);
  } else {
    return "";
  }
  return stem.size() >= 4 ? stem : std::string();
}

// True for a verb of money changing hands, whose amount is a table's money figure whatever
// that figure is called.
bool MoneyVerb(std::string_view verb) {
  static constexpr std::string_view kMoney[] = {"spent", "spend", "spends", "spending",
                                                "paid",  "pay",   "pays",   "earned",
                                                "earn",  "earns", "billed", "charged"};
  return std::find(std::begin(kMoney), std::end(kMoney), verb) != std::end(kMoney);
}

// True for a verb of paying out: what a customer spends is what a seller takes in.
bool SpendingVerb(std::string_view verb) {
  static constexpr std::string_view kSpending[] = {"spent", "spend", "spends", "spending",
                                                   "paid",  "pay",   "pays"};
  return std::find(std::begin(kSpending), std::end(kSpending), verb) != std::end(kSpending);
}

// The words that ask for an average of what each one is paid ("on average", "mean").
const RE2& AverageWords() {
  static const RE2 kAverage(R"(\b((?:on\s+)?average|mean|typical|typically)\b)");
  return kAverage;
}

// True when `verb` asks what each one is paid, on average or ranked by the pay: "the highest
// paid job title", "what do data scientists earn on average". A salary is money going out of
// an employer, which the verbs of money below leave alone, but to the people paid it is theirs.
// "Which gender earns the most" may ask for either total and is left alone; so is "who earns
// the most", which ranks the people themselves.
bool AsksWhatEachIsPaid(const Road& road, std::string_view verb, size_t verb_at) {
  static constexpr std::string_view kPaid[] = {"paid", "pay",   "pays",   "earned",
                                               "earn", "earns", "earning"};
  static const RE2 kRankedByPay(R"(\b(?:highest|lowest|best|worst|top|least|most)[\s-]+$)");
  if (std::find(std::begin(kPaid), std::end(kPaid), verb) == std::end(kPaid) ||
      road.lowered.find_first_not_of(' ') == road.lowered.find("who")) {
    return false;
  }
  return RE2::PartialMatch(road.lowered, AverageWords()) ||
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), verb_at), kRankedByPay);
}

// Takes the free words that asked for an average ("on average", "mean"): the pay is averaged.
void TakeAverageWords(Road& road) {
  re2::StringPiece rest(road.lowered), words;
  while (RE2::FindAndConsume(&rest, AverageWords(), &words)) {
    road.TakeIfFree(words);
  }
}

// True when the reading groups by the ones who buy: customers, clients, members, guests.
bool GroupedByBuyers(const Road& road, const VTable& table) {
  static const RE2 kBuyer(
      R"(\b(?:customers?|clients?|buyers?|purchasers?|shoppers?|members?|guests?|patrons?|subscribers?)\b)");
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  return groupings.size() == 1 && groupings.front().grain.empty() &&
         table.Column(groupings.front().column) != nullptr &&
         RE2::PartialMatch(Words(groupings.front().column), kBuyer);
}

// True for a verb of dying: the people it counts are the deaths a figure holds, so "how many
// people died" asks for that figure, not for rows.
bool DeathVerb(std::string_view verb) { return VerbStem(verb) == "death"; }

// True when a figure's name says it counts things: a word of it in the plural ("deaths",
// "fatalities") or a word of counting ("death toll", "number of dead"). A lone "death" beside
// "diagnosis" is when it happened.
bool NamedAsCountOfThings(const VColumn& column) {
  static const RE2 kCounting(R"(\b(?:toll|count|number|total|n|no|num)\b)");
  const std::string words = Words(column.name);
  if (RE2::PartialMatch(words, kCounting)) return true;
  for (absl::string_view word : absl::StrSplit(words, ' ')) {
    const std::string_view said(word.data(), word.size());
    if (!said.empty() && Singular(said) != said) return true;
  }
  return false;
}

// The one visible figure whose name has a word beginning with `stem`; null when none or several.
// Places and ranks are no amounts: "top ranked" asks for the smallest rank, which the readings
// of places answer.
const VColumn* FigureOfStem(const VTable& table, std::string_view stem) {
  static const RE2 kPlace(R"(\b(?:rank|ranking|ranked|place|placing|position|pos|seed|finish)\b)");
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id" || YearNumber(column)) {
      continue;
    }
    const std::string words = Words(column.name);
    if (RE2::PartialMatch(words, kPlace)) continue;
    bool shares = false;
    for (size_t at = 0; at < words.size() && !shares;) {
      const size_t end = std::min(words.find(' ', at), words.size());
      shares = std::string_view(words).substr(at, end - at).starts_with(stem);
      at = end + 1;
    }
    if (!shares) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The stem of a verb's plain form said after "did", "does" or "do" ("how much did wind
// generate" → "generat", "what does each store sell" → "sale"); empty when too short.
std::string PlainVerbStem(std::string_view verb) {
  for (const auto& [form, stem] : kIrregular) {
    if (verb == form) return std::string(stem);
  }
  std::string stem(verb);
  if (stem.ends_with('e')) stem.pop_back();
  return stem.size() >= 4 ? stem : std::string();
}

// The first free word after "did", "does" or "do" but for an article or "each", as [start, end):
// the plain form of a verb once its subject is read ("did fossil fuels generate", "does each plant
// produce"). A subject the reading passed over ("did the team generate") leaves none.
std::vector<std::pair<size_t, size_t>> VerbsAfterDo(const Road& road) {
  constexpr size_t kMostWordsAfter = 4;
  static const RE2 kDo(R"(\b(?:did|does|do)\s+)");
  static const RE2 kWord(R"(^([a-z]+)\s*)");
  static const RE2 kArticle(R"(the|a|an|each|every|all)");
  std::vector<std::pair<size_t, size_t>> verbs;
  re2::StringPiece rest(road.lowered);
  while (RE2::FindAndConsume(&rest, kDo)) {
    re2::StringPiece after = rest;
    re2::StringPiece word;
    for (size_t count = 0; count < kMostWordsAfter && RE2::Consume(&after, kWord, &word); ++count) {
      const size_t start = road.OffsetOf(word);
      if (!road.Free(start, start + word.size()) || RE2::FullMatch(word, kArticle)) continue;
      if (count > 0) verbs.emplace_back(start, start + word.size());
      break;
    }
  }
  return verbs;
}

// Reads the verb at [start, start + size) as the figure it names: added up where its figures
// add up, else averaged, as what each one is paid (`pay`) always is.
void TakeVerbFigure(Road& road, const VColumn& figure, const VColumn* pay, size_t start,
                    size_t size) {
  road.Take(start, start + size);
  road.out.choices.measures.push_back(
      Measure{.column = figure.name,
              .agg = FiguresAddUp(figure) && &figure != pay ? "sum" : "avg",
              .from = "user"});
  road.measure_at.emplace_back(figure.name, start);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, size), "” is what ", figure.name, " counts"));
}

// What a verb of the table of verbs and their measures did: named a figure, named two (the
// question does not say which it means), or was not said.
enum class VerbOutcome { kRead, kUnsure, kNone };

// True when the words after a verb bound it ("scored over 20", "earn more than 1000") or say
// where, by whom or of what it was done ("made in Japan", "cost of living"): the verb is then a
// condition or a description, which other readings take, not the figure asked for.
bool VerbIsBoundOrPlace(std::string_view after) {
  static const RE2 kAfter(
      R"(^\s+(?:only|over|above|under|below|more\s+than|less\s+than|fewer\s+than|at\s+least|at\s+most|exactly|between|by|in|from|with|at|of|to|into|\d))");
  return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kAfter);
}

// True when a ranking right after the verb says what it ranks by ("scored the most runs", "made
// the most films"): the things named are counted or are another figure, not the verb's measure.
bool RankedByWordAfter(std::string_view after) {
  static const RE2 kRanked(R"(^\s+(?:the\s+)?(?:most|least|more|less|fewest|fewer)\s+([a-z]+))");
  static const RE2 kNoThing(
      R"(money|in|on|during|at|from|of|over|across|since|per|than|overall|ever|of|each|every|this|that|last|so|far)");
  re2::StringPiece word;
  return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kRanked, &word) &&
         !RE2::FullMatch(word, kNoThing);
}

// Takes "money" of "made the most money": it says the figure is money, as the verb's is.
void TakeMoneyRanked(Road& road, std::string_view after) {
  static const RE2 kMoney(R"(^\s+(?:the\s+)?(?:most|least|more|less)\s+(money)\b)");
  re2::StringPiece money;
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kMoney, &money)) return;
  road.TakeIfFree(money);
}

// True when a verb that as often says no amount asks for one here: ranked right after it
// ("which film made the most") or asked how much or how long before it ("how much did it make",
// "how long do tortoises live"). "Cars made in Japan" and "where they live" ask for none.
bool AmountAsked(const Road& road, size_t start, size_t end) {
  static const RE2 kRankedAfter(R"(^\s+(?:the\s+)?(?:most|least|more|less)\b)");
  static const RE2 kHowBefore(R"(\bhow\s+(?:much|long)\b)");
  const std::string_view after = std::string_view(road.lowered).substr(end);
  return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kRankedAfter) ||
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kHowBefore);
}

// Takes "how long" or "how far" before the verb ("how long do tortoises live", "how far did
// each van travel"): it asks for the figure the verb names.
void TakeHowLong(Road& road, size_t verb_at) {
  static const RE2 kHowLong(R"(\b(how\s+(?:long|far))\b)");
  re2::StringPiece before(road.lowered.data(), verb_at), said;
  if (!RE2::PartialMatch(before, kHowLong, &said)) return;
  road.TakeIfFree(said);
}

// The figure's average, where the question asks for it ("which office earns the most on
// average"): the verb's figure is then each one's, averaged. One grouping at most, as a ranking
// of pairs says no one figure per thing.
void AverageIfAsked(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() > 1) return;
  re2::StringPiece rest(road.lowered), words;
  bool free = false;
  while (RE2::FindAndConsume(&rest, AverageWords(), &words)) {
    const size_t at = road.OffsetOf(words);
    free = free || road.Free(at, at + words.size());
  }
  if (!free) return;
  choices.measures.back().agg = "avg";
  TakeAverageWords(road);
}

// True when a condition of the reading is on `figure` already.
bool BoundedAlready(const Road& road, const VColumn& figure) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(),
                     [&](const Filter& filter) { return filter.column == figure.name; });
}

// True when the word at `start` follows a word that makes it a noun ("the average cost", "its
// cost"): no verb then.
bool SaidAsNoun(const Road& road, size_t start) {
  static const RE2 kBefore(
      R"(\b(?:the|a|an|its|their|his|her|average|avg|mean|median|total|highest|lowest|maximum|minimum|max|min|of|per|by)\s+$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kBefore);
}

// True when the verb ends a question about one row after "do", "does" or "did" ("what did the
// Deluxe Kit cost"): the row's own cell is asked, which the readings of a row's attribute give.
bool AskedOfNamedRow(const Road& road, size_t end) {
  static const RE2 kDoBefore(R"(\b(?:did|does|do)\b)");
  static const RE2 kEnd(R"(^\s*[?.!]?\s*$)");
  const std::string_view after = std::string_view(road.lowered).substr(end);
  return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kEnd) &&
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), end), kDoBefore) &&
         !road.out.choices.filters.empty();
}

// True when a word of the question other than the verb at `verb_at` names the verb's measure
// itself ("who made more in revenue"): the question names its figure, which the readings of
// columns take, and the verb says no more than that.
bool MeasureNamedBeside(const Road& road, const VerbMeasure& verb, size_t verb_at) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    if (road.OffsetOf(word) != verb_at &&
        NamesMeasureOf(verb, std::string_view(word.data(), word.size()))) {
      return true;
    }
  }
  return false;
}

// "which car costs the most", "who weighs the least", "which animal sleeps longest": a verb whose
// measure is one figure of the table names that figure. Two figures of its measure ("Bwt" and
// "Hwt" for "weighs") leave the question unsure.
VerbOutcome ReadVerbOfMeasure(Road& road, const VTable& table) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const VerbMeasure* verb = VerbMeasureOf(std::string_view(word.data(), word.size()));
    const size_t start = road.OffsetOf(word);
    if (verb == nullptr || verb->bounds_only || !road.Free(start, start + word.size()) ||
        SaidAsNoun(road, start) ||
        (verb->plain_form_asks_cell && AskedOfNamedRow(road, start + word.size()))) {
      continue;
    }
    const size_t end = start + word.size();
    const std::string_view after = std::string_view(road.lowered).substr(end);
    std::vector<const VColumn*> figures = FiguresOfVerb(table, *verb);
    // "grossed more worldwide": the word after says which of the verb's figures it means.
    std::pair<size_t, size_t> qualifier{0, 0};
    const VColumn* qualified =
        figures.size() > 1 ? FigureQualifiedAfter(road, figures, start, end, qualifier) : nullptr;
    if ((qualified == nullptr && RankedByWordAfter(after)) ||
        MeasureNamedBeside(road, *verb, start) ||
        (verb->needs_amount_words ? !AmountAsked(road, start, end)
                                  : qualified == nullptr && VerbIsBoundOrPlace(after))) {
      continue;
    }
    if (qualified != nullptr) figures = {qualified};
    if (figures.size() > 1) return VerbOutcome::kUnsure;
    // "scored only 20 points" read as a condition on the points: the verb says what it bounds.
    if (figures.empty() || BoundedAlready(road, *figures.front())) continue;
    TakeVerbFigure(road, *figures.front(), nullptr, start, word.size());
    if (qualified != nullptr) road.Take(qualifier.first, qualifier.second);
    TakeHowLong(road, start);
    TakeMoneyRanked(road, after);
    AverageIfAsked(road);
    return VerbOutcome::kRead;
  }
  return VerbOutcome::kNone;
}

// "which candidate owes the most debt" with the debt read: a verb whose figure is always the
// doer's own, its measure said after it, says nothing more than the figure read.
void TakeVerbOfOwnFigure(Road& road, const VTable& table, const Measure& measure) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const VerbMeasure* verb = VerbMeasureOf(std::string_view(word.data(), word.size()));
    const size_t start = road.OffsetOf(word);
    if (verb == nullptr || !verb->object_is_own_figure || !road.Free(start, start + word.size())) {
      continue;
    }
    const bool named_after = std::ranges::any_of(road.measure_at, [&](const auto& at) {
      return at.first == measure.column && at.second > start;
    });
    const std::vector<const VColumn*> figures = FiguresOfVerb(table, *verb);
    if (named_after && figures.size() == 1 && figures.front()->name == measure.column) {
      road.Take(start, start + word.size());
    }
  }
}

// "how far did Van A travel" with the distance read from "how far": the verb the amount was
// asked of names the figure read already, and says nothing more. Only after such a read "how":
// in "which opponent scored the most points" the verb says who scored, which is no figure.
void TakeVerbOfFigureRead(Road& road, const VTable& table) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  static const RE2 kHowAmount(R"(\b(how\s+(?:far|long|much))\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1) return;
  TakeVerbOfOwnFigure(road, table, measures.front());
  re2::StringPiece rest(road.lowered), how, word;
  if (!RE2::FindAndConsume(&rest, kHowAmount, &how)) return;
  const size_t how_at = road.OffsetOf(how);
  if (road.Free(how_at, how_at + how.size())) return;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const VerbMeasure* verb = VerbMeasureOf(std::string_view(word.data(), word.size()));
    const size_t start = road.OffsetOf(word);
    if (verb == nullptr || !road.Free(start, start + word.size())) continue;
    const std::vector<const VColumn*> figures = FiguresOfVerb(table, *verb);
    if (figures.size() == 1 && figures.front()->name == measures.front().column) {
      road.Take(start, start + word.size());
    }
  }
}

}  // namespace

void ReadMeasureVerb(Road& road, const VTable* table) {
  static const RE2 kVerb(
      R"(\b([a-z]{4,}(?:ed|es|ing)|sold|sell|sells|won|lost|spent|spend|spends|paid|pay|pays|earn|earns|kill|kills|die|died|dies|drew)\b)");
  // The people a verb of dying counts, said after it ("kill the most people").
  static const RE2 kPeople(
      R"(^\s+(?:the\s+)?(?:most|fewest|least|more|fewer)?\s*(people|persons|lives)\b)");
  // ... or before it ("how many people died", "people were killed").
  static const RE2 kPeopleBefore(
      R"(\b(people|persons)\s+(?:were\s+|have\s+been\s+|had\s+been\s+|got\s+)?$)");
  // A count counts the rows the verb happened to ("how many clubs were founded in 1900").
  static const RE2 kPeriodAfter(R"(^\s+(?:in|on|during|after|before|since|between|from|by)\s+\d)");
  Choices& choices = road.out.choices;
  if (table != nullptr) TakeVerbOfFigureRead(road, *table);
  if (table == nullptr || !choices.measures.empty() || !road.out.shortcut.empty() ||
      road.out.wants_list) {
    return;
  }
  const bool counts = AsksForCount(road);
  if (!counts && ReadVerbOfMeasure(road, *table) != VerbOutcome::kNone) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    if (!road.Free(start, start + verb.size())) continue;
    const std::string_view said(verb.data(), verb.size());
    if (counts && !DeathVerb(said)) continue;
    const std::string stem = VerbStem(said);
    // A verb before a year says which event a date records, as the readings of periods take it.
    const std::string_view after = std::string_view(road.lowered).substr(start + verb.size());
    if (stem.empty() ||
        (!DeathVerb(said) &&
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kPeriodAfter))) {
      continue;
    }
    const VColumn* figure = FigureOfStem(*table, stem);
    // "which supplier was paid the most": money paid or earned is the table's money figure, when
    // its name says nothing of which way the money went (spending is no store's takings, but
    // for its customers).
    if (figure == nullptr && MoneyVerb(said)) {
      figure = MainMoney(*table);
      // "which customer spent the most" over a store's sales: the store took what they spent.
      const bool spent_by_buyers = figure != nullptr && SpendingVerb(said) &&
                                   MoneyCameIn(*figure) && GroupedByBuyers(road, *table);
      if (figure != nullptr && !MoneyOfNoDirection(*figure) && !spent_by_buyers) figure = nullptr;
    }
    // What one is paid is each one's own: ranked or asked for a group, it is averaged.
    const VColumn* pay =
        figure == nullptr && AsksWhatEachIsPaid(road, said, start) ? PayFigure(*table) : nullptr;
    if (pay != nullptr) {
      figure = pay;
      TakeAverageWords(road);
    }
    // A count of those who died is a figure of deaths, not the day a death is kept at.
    if (figure == nullptr || (counts && DeathVerb(said) && !NamedAsCountOfThings(*figure))) {
      continue;
    }
    TakeVerbFigure(road, *figure, pay, start, verb.size());
    re2::StringPiece people;
    if (DeathVerb(said) &&
        (RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kPeople, &people) ||
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kPeopleBefore, &people))) {
      road.Take(people);
    }
    return;
  }
  // "how much did wind generate in 2015": the plain form after "did" asks for the figure, in
  // whatever period is said after it; a count counts rows the verb does not name.
  if (counts) return;
  for (const auto& [start, end] : VerbsAfterDo(road)) {
    const std::string stem =
        PlainVerbStem(std::string_view(road.lowered).substr(start, end - start));
    const VColumn* figure = stem.empty() ? nullptr : FigureOfStem(*table, stem);
    if (figure == nullptr) continue;
    TakeVerbFigure(road, *figure, nullptr, start, end - start);
    return;
  }
}

}  // namespace ks::answer::internal
