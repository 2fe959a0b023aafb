// File: brief/choose.cc
#include "brief/choose.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "answer/assembly/choice_words.h"
#include "answer/check.h"
#include "base/ascii.h"
#include "brief/candidates.h"
#include "brief/card_text.h"
#include "brief/profile.h"
#include "live/answerkit/masking.h"

namespace ks::brief {
namespace {

using answer::Choices;
using answer::VColumn;
using answer::Vocab;
using answer::VTable;

// Counts only tables that yield candidates, so tables without any do not use up a place.
constexpr size_t kProfiledTables = 4;
constexpr size_t kMostPerGrouping = 2;

// Words that name an identifier, a code or a calendar part rather than a figure.
constexpr std::array<std::string_view, 35> kIdentifierWords = {
    "id",      "ids",    "code",     "codes", "no",      "nos",   "num", "number",  "sku",
    "asin",    "ean",    "upc",      "hsn",   "gstin",   "pan",   "pin", "pincode", "zip",
    "zipcode", "postal", "postcode", "phone", "mobile",  "index", "idx", "serial",  "year",
    "yr",      "month",  "week",     "day",   "quarter", "qtr",   "fy"};

// Knows lower-case ASCII only, so names must be lowered first. Digits and underscores count as
// word boundaries.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Matches whole words only: "order_id" and "fy24" match, but "paid" does not, since the "id" in it
// follows a letter.
bool HasIdentifierWord(std::string_view name) {
  const std::string lower = AsciiLower(name);
  for (std::string_view word : kIdentifierWords) {
    // Moves on by one character after a rejected hit, so "paid_id" is still caught at its second
    // "id".
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      const size_t end = at + word.size();
      if ((at == 0 || !IsLetter(lower[at - 1])) && (end == lower.size() || !IsLetter(lower[end]))) {
        return true;
      }
    }
  }
  return false;
}

// The weights act as ranks: 1000 for the main table exceeds all the others together (160), and
// money at 100 outweighs dates and view combined (60).
int Relevance(const VTable& table, const VTable* main_table) {
  int relevance = main_table != nullptr && main_table->ref == table.ref ? 1000 : 0;
  const auto& columns = table.Columns();
  auto any = [&](auto test) {
    return std::any_of(columns.begin(), columns.end(),
                       [&](const VColumn& column) { return !column.hidden && test(column); });
  };
  if (any([](const VColumn& column) { return column.semantic == "money"; })) relevance += 100;
  if (any([](const VColumn& column) { return column.kind == "date"; })) relevance += 50;
  if (table.kind == "view") relevance += 10;
  return relevance;
}

// From the surest sign of a figure to the weakest; AnyMeasure tries them in this order.
enum class Pass { kMoney, kQuantity, kAnyNumber };

// Hidden, personal, non-numeric and id columns are out in every pass; after that each pass looks
// at the column's meaning.
bool Passes(const VColumn& column, Pass pass) {
  if (column.hidden || Personal(column) || column.kind != "number" || column.role == "id") {
    return false;
  }
  switch (pass) {
    case Pass::kMoney:
      return column.semantic == "money";
    case Pass::kQuantity:
      return column.semantic == "quantity";
    case Pass::kAnyNumber:
      // Order numbers, percentages and prices give no useful sum, and a name with an identifier
      // word suggests a label rather than an amount.
      return column.semantic != "order" && column.semantic != "percent" &&
             column.semantic != "price" && !HasIdentifierWord(column.name);
  }
  return false;
}

// Whether the choices would show or add up a personal column. Candidates never pick one; this
// holds the line for any choices the check completed.
bool TouchesPersonal(const Vocab& vocab, const Choices& choices) {
  const VTable* table = vocab.Table(choices.table);
  auto personal = [&](const std::string& name) {
    if (name.empty() || name == "*") return false;
    // When the table or column is unknown, the name alone still decides through LooksPersonal.
    const VColumn* column = table == nullptr ? nullptr : table->Column(name);
    return (column != nullptr && Personal(*column)) || live::answerkit::LooksPersonal(name);
  };
  for (const answer::Grouping& grouping : choices.groupings) {
    if (personal(grouping.column)) return true;
  }
  for (const answer::Measure& measure : choices.measures) {
    if (personal(measure.column) || personal(measure.per) || personal(measure.over)) return true;
  }
  return false;
}

}  // namespace

// Profiles tables in order of relevance and pools their candidates, so a strong card from a lesser
// table can come before a weak one from the main table.
std::vector<Candidate> RankedCandidates(const Vocab& vocab, const answer::Calendar& calendar,
                                        const DataSpans& spans) {
  const std::optional<answer::MainMeasureOf> main = HomeMeasure(vocab);
  const VTable* main_table = main ? main->table : nullptr;
  std::optional<answer::Measure> main_measure;
  if (main) main_measure = main->measure;
  const CardEnv env{.vocab = &vocab, .calendar = calendar};
  std::vector<Candidate> all;
  size_t profiled = 0;
  for (const VTable* table : TablesByRelevance(vocab, main_table)) {
    if (profiled == kProfiledTables) break;
    TableProfile profile = ProfileTable(vocab, *table, main_table, main_measure);
    // A table without a span keeps whatever days its profile already has.
    if (const auto span = spans.find(table->ref); span != spans.end()) {
      profile.latest = span->second.latest;
      profile.earliest = span->second.earliest;
    }
    std::vector<Candidate> made = Candidates(env, profile);
    // Skipped before counting: if the second of six tables offers nothing, the fifth is still
    // tried.
    if (made.empty()) continue;
    ++profiled;
    std::move(made.begin(), made.end(), std::back_inserter(all));
  }
  // Being stable, the sort leaves equal scores in table order, so the more relevant table's card
  // comes first.
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    return a.card.score > b.card.score;
  });
  return all;
}

std::optional<Choices> PreparedChoices(const Vocab& vocab, const answer::Calendar& calendar,
                                       const Choices& choices) {
  Choices ready = choices;
  // The comparison is marked here separately, and only if it has no origin yet.
  if (ready.compare && ready.compare->from.empty()) ready.compare->from = "user";
  answer::MarkFrom(ready, "user");
  ready = ready.Clone();
  if (answer::Check(vocab, ready, calendar)) return std::nullopt;
  // Has to follow the check, because it must judge the completed choices and not the ones passed
  // in.
  if (TouchesPersonal(vocab, ready)) return std::nullopt;
  return ready;
}

// The pointers refer to the vocabulary's own tables, so it must outlive the result.
std::vector<const VTable*> TablesByRelevance(const Vocab& vocab, const VTable* main_table) {
  std::vector<std::pair<const VTable*, int>> ranked;
  for (const VTable& table : vocab.Tables())
    ranked.push_back({&table, Relevance(table, main_table)});
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    // Row count only breaks ties: a small table with money still comes before a huge one without.
    return a.first->rows > b.first->rows;
  });
  std::vector<const VTable*> out;
  for (const auto& [table, relevance] : ranked) out.push_back(table);
  return out;
}

// The pass is the outer loop, so a money column in the smallest table wins over a quantity column
// in the largest.
std::optional<answer::MainMeasureOf> AnyMeasure(const Vocab& vocab) {
  std::vector<const VTable*> tables;
  for (const VTable& table : vocab.Tables()) tables.push_back(&table);
  std::stable_sort(tables.begin(), tables.end(),
                   [](const VTable* a, const VTable* b) { return a->rows > b->rows; });
  const bool one_table = vocab.Tables().size() == 1;
  for (Pass pass : {Pass::kMoney, Pass::kQuantity, Pass::kAnyNumber}) {
    for (const VTable* table : tables) {
      for (const VColumn& column : table->Columns()) {
        if (!Passes(column, pass)) continue;
        // In the loosest pass a column must also have the measure role, unless the source has a
        // single table and so nothing better to offer.
        if (column.role == "measure" || pass != Pass::kAnyNumber || one_table) {
          return answer::MainMeasureOf{
              .table = table, .measure = {.column = column.name, .agg = "sum", .from = "default"}};
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<answer::MainMeasureOf> HomeMeasure(const Vocab& vocab) {
  std::optional<answer::MainMeasureOf> main = answer::MainMeasure(vocab);
  // A main measure without a table cannot be used for cards, so it counts as none.
  if (main && main->table != nullptr) return main;
  return AnyMeasure(vocab);
}

std::string QuestionOf(const Choices& choices, const Vocab& vocab, const HomeCard& card) {
  CardParams params = card.params;
  // The labels come from the prepared choices and replace those in the card's parameters, so the
  // question names the periods that will really run.
  if (choices.period) params["period"] = choices.period->label;
  if (choices.compare) params["compare"] = choices.compare->label;
  std::string_view question_template;
  if (card.kind == "versus") return answer::DescribeChoices(choices, vocab);
  // An overdue card with groupings does not match here and falls through to its kind's subtitle
  // below.
  if (card.kind == "overdue" && choices.groupings.empty()) {
    question_template = "{measure} past its {due}";
  } else if (card.kind == "status_share") {
    question_template = "What share of {orders} was {value}, {period}";
  } else if (card.kind == "top_customers") {
    question_template = "Top 10 {groups} by {measure}, {period}";
  } else if (const CardKind* kind = FindCardKind(card.kind)) {
    question_template = kind->subtitle;
  }
  return FillCard(question_template, params);
}

// Walks the candidates from best to worst and takes each that passes every limit. It may return
// fewer than kMostHomeCards, or none.
std::vector<HomeCard> ChooseHomeCards(const Vocab& vocab, const Context& ctx,
                                      const answer::Calendar& calendar, const DataSpans& spans,
                                      const Probe* probe) {
  std::vector<HomeCard> chosen;
  std::set<std::string> kinds;
  std::map<std::string, size_t> per_grouping;
  int probes = 0;
  for (Candidate& candidate : RankedCandidates(vocab, calendar, spans)) {
    if (chosen.size() == kMostHomeCards) break;
    HomeCard& card = candidate.card;
    // A kind is taken only once a card is chosen, so when the best candidate of a kind fails, the
    // next one of that kind still gets its turn.
    if (kinds.contains(card.kind)) continue;
    // Candidates without a grouping column have no such limit. For the others, a third card on the
    // same column is passed over.
    if (!candidate.group.empty() && per_grouping[candidate.group] >= kMostPerGrouping) continue;
    // Comes before the probe, so that refused choices use up none of the probes.
    std::optional<Choices> ready = PreparedChoices(vocab, calendar, card.choices);
    if (!ready) continue;
    if (probe != nullptr) {
      // Failed probes count too. Reaching the limit or a cancellation ends the search but keeps
      // the cards chosen so far.
      if (probes == kMostProbes || ctx.Canceled()) break;
      ++probes;
      if (!(*probe)(ctx, *ready)) continue;
    }
    card.choices = std::move(*ready);
    card.question = QuestionOf(card.choices, vocab, card);
    // The kind is recorded before the card is moved into the list, as its strings cannot be relied
    // on afterwards.
    kinds.insert(card.kind);
    if (!candidate.group.empty()) ++per_grouping[candidate.group];
    chosen.push_back(std::move(card));
  }
  return chosen;
}

}  // namespace ks::brief
