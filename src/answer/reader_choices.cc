// The second half of the question reader: the vocabulary's terms found in the question, the
// choice of one table by scoring, and the choices filled from what was found.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/chart.h"
#include "answer/check.h"
#include "answer/code_column_names.h"
#include "answer/numbered_things.h"
#include "answer/place_names.h"
#include "answer/reader_average_count_per_group.h"
#include "answer/reader_bare_ids.h"
#include "answer/reader_cell_options.h"
#include "answer/reader_cell_parts.h"
#include "answer/reader_cells_in_full.h"
#include "answer/reader_column_event_verbs.h"
#include "answer/reader_column_name_verbs.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_company_tickers.h"
#include "answer/reader_comparatives.h"
#include "answer/reader_counted_between.h"
#include "answer/reader_counted_people_harmed.h"
#include "answer/reader_counting_verbs.h"
#include "answer/reader_days_said.h"
#include "answer/reader_degree_bounds.h"
#include "answer/reader_either.h"
#include "answer/reader_entity_nouns.h"
#include "answer/reader_everyday_words.h"
#include "answer/reader_everyone_total.h"
#include "answer/reader_figure_of_each.h"
#include "answer/reader_figure_said_for_each.h"
#include "answer/reader_flags.h"
#include "answer/reader_gap_rows_said.h"
#include "answer/reader_gap_unread.h"
#include "answer/reader_group_gaps.h"
#include "answer/reader_how_many_qualified.h"
#include "answer/reader_journeys_compared.h"
#include "answer/reader_key_either.h"
#include "answer/reader_least.h"
#include "answer/reader_months_offered.h"
#include "answer/reader_most_rows.h"
#include "answer/reader_names_counted_over_time.h"
#include "answer/reader_need_verbs.h"
#include "answer/reader_next_by_time.h"
#include "answer/reader_noun_before_which.h"
#include "answer/reader_occasion_verbs.h"
#include "answer/reader_ordinal_pairs.h"
#include "answer/reader_other_rows.h"
#include "answer/reader_pair_groups.h"
#include "answer/reader_participle_figures.h"
#include "answer/reader_participle_nouns.h"
#include "answer/reader_period_average.h"
#include "answer/reader_phrasing.h"
#include "answer/reader_place_said.h"
#include "answer/reader_played.h"
#include "answer/reader_results.h"
#include "answer/reader_road.h"
#include "answer/reader_row_verbs.h"
#include "answer/reader_rows_of_column_tail.h"
#include "answer/reader_selling_verbs.h"
#include "answer/reader_share_heads.h"
#include "answer/reader_standings.h"
#include "answer/reader_status_initials.h"
#include "answer/reader_superlative_harmed.h"
#include "answer/reader_superlative_subjects.h"
#include "answer/reader_things_of_column.h"
#include "answer/reader_total_of_one_row.h"
#include "answer/reader_totals_grouped.h"
#include "answer/reader_two_way_against.h"
#include "answer/reader_two_way_rows.h"
#include "answer/reader_value_verbs.h"
#include "answer/reader_values_of_columns.h"
#include "answer/reader_when_plain.h"
#include "answer/reader_where_asked.h"
#include "answer/reader_win_terms.h"
#include "answer/reader_winners.h"
#include "answer/reader_won.h"
#include "answer/reader_years_joined.h"
#include "answer/short_names.h"
#include "answer/text_rank_forms.h"
#include "answer/year_cells.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

constexpr int kMentionBonus = 50;
constexpr size_t kMeasurePrefixBytes = 12;
constexpr size_t kScatterMeasures = 3;
constexpr size_t kFromToBytes = 8;
// A number column with more different values than this is a figure: its values are never
// the groups of a breakdown unless the question says "by", "per" or "each" before it.
constexpr int64_t kMostFigureGroups = 24;

// A table's row noun ranks below a measure, so a measure named like a table stays a measure,
// and above a column, so "customers" names the rows of customers, not its customer_name.
int KindRank(std::string_view kind) {
  if (kind == "view") return 0;
  if (kind == "measure") return 1;
  if (kind == kRowNoun) return 2;
  if (kind == "column") return 3;
  return 4;
}

// A table's own noun says more about the table than a column of another table that shares the
// word ("customers" for the table customers, not for the customer_name of orders).
int KindWeight(std::string_view kind) {
  if (kind == "view") return 40;
  if (kind == "measure") return 30;
  if (kind == kRowNoun) return 25;
  if (kind == "column") return 20;
  return 10;
}

const RE2& NegationBefore() {
  static const RE2 kPattern(
      R"((?i)\b(excluding|exclude|except|without|not\s+counting|other\s+than|leaving\s+out|apart\s+from|not|never|non|ignoring|ignore|[a-z]+n['’]t)\b[\w\s-]{0,24}$)");
  return kPattern;
}

const RE2& NegationAfter() {
  static const RE2 kPattern(
      R"((?i)^[\s-]*(?:[\w-]+\s+)?(?:(?:are|were|is|was|being)\s+)?(excluded|left\s+out|not\s+counted|not\s+included|removed|ignored|taken\s+out)\b)");
  return kPattern;
}

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The places of a phrase as whole words, its "ies" plural included when it ends in a consonant
// and "y" ("city" in "cities"), in order of position.
std::vector<std::pair<size_t, size_t>> PlacesOf(std::string_view lowered, std::string_view words) {
  std::vector<std::pair<size_t, size_t>> spans = WordIndex(lowered, words);
  constexpr std::string_view kVowels = "aeiouy";
  if (words.size() < 3 || !words.ends_with('y') ||
      kVowels.find(words[words.size() - 2]) != std::string_view::npos) {
    return spans;
  }
  const std::string plural = StrCat(words.substr(0, words.size() - 1), "ies");
  for (const auto& [start, end] : WordIndex(lowered, plural)) {
    if (end == start + plural.size()) spans.emplace_back(start, end);
  }
  std::sort(spans.begin(), spans.end());
  return spans;
}

// The lowered question followed by the singular of each of its "ies" plurals, so that the cheap
// test of which terms may stand in it passes "city" for "cities".
std::string WithSingulars(std::string_view lowered) {
  std::string out(lowered);
  constexpr std::string_view kEnding = "ies";
  for (size_t at = lowered.find(kEnding); at != std::string_view::npos;
       at = lowered.find(kEnding, at + 1)) {
    const size_t end = at + kEnding.size();
    if (end < lowered.size() && absl::ascii_isalnum(static_cast<unsigned char>(lowered[end]))) {
      continue;
    }
    size_t start = at;
    while (start > 0 && absl::ascii_isalnum(static_cast<unsigned char>(lowered[start - 1]))) {
      --start;
    }
    if (at - start < 2) continue;
    // The word before goes too, so that a name of two words passes ("direction categories").
    if (start > 1 && lowered[start - 1] == ' ' &&
        absl::ascii_isalpha(static_cast<unsigned char>(lowered[start - 2]))) {
      start = lowered.rfind(' ', start - 2) + 1;  // npos + 1 is the question's start
    }
    StrAppend(&out, " ", lowered.substr(start, at - start), "y");
  }
  return out;
}

// The terms that stand in the question and their hits, sorted longest first, then by kind.
// Hits point into `terms`, which is complete before the first hit is made.
struct TermHits {
  std::vector<Term> terms;
  std::vector<Hit> hits;
};

TermHits FindHits(const Road& road, const std::vector<const VTable*>& views) {
  TermHits found;
  struct Place {
    size_t term = 0;
    size_t a = 0;
    size_t b = 0;
  };
  std::vector<Place> places;
  const std::string with_singulars = WithSingulars(road.lowered);
  const QuestionText in_question(with_singulars);
  const auto place = [&](Term& term) {
    std::vector<std::pair<size_t, size_t>> spans = PlacesOf(road.lowered, term.words);
    std::erase_if(spans, [&](const auto& span) {
      return !road.FreeAroundGrain(span.first, span.second) ||
             CountWordOfShare(road, term, span.first, span.second);
    });
    if (spans.empty()) return;
    found.terms.push_back(std::move(term));
    for (const auto& [a, b] : spans) places.push_back({found.terms.size() - 1, a, b});
  };
  VisitTerms(road.vocab, views, place, &in_question);
  for (Term& term : RowNounTerms(road.vocab, in_question)) place(term);
  for (Term& term : KindOfRowsTerms(road.vocab, in_question)) place(term);
  for (Term& term : IdNounTerms(road.vocab, in_question)) place(term);
  for (Term& term : EntityNounTerms(road.vocab, in_question)) place(term);
  for (Term& term : TableNamedFigureTerms(road.vocab, in_question)) place(term);
  for (Term& term : InnerWordTerms(road.vocab, in_question)) place(term);
  for (Term& term : PeriodColumnTerms(road, in_question)) place(term);
  for (Term& term : RunTogetherTerms(road.vocab, in_question)) place(term);
  for (Term& term : ColumnWordTerms(road)) place(term);
  for (Term& term : ShortPartTerms(road)) place(term);
  for (Term& term : PlaceOfAllRowsTerms(road)) place(term);
  for (Term& term : CompoundHeadTerms(road)) place(term);
  for (Term& term : CountOfOneTerms(road)) place(term);
  for (Term& term : WinCountTerms(road)) place(term);
  for (Term& term : WinShareTerms(road)) place(term);
  for (Term& term : HarmedPeopleTerms(road)) place(term);
  for (Term& term : NamePartTerms(road, in_question)) place(term);
  for (Term& term : VerbFormTerms(road)) place(term);
  for (Term& term : NumberedThingTerms(road)) place(term);
  for (Term& term : DescribedNameTerms(road)) place(term);
  for (LetterTerm& letter : LetterColumnTerms(road)) {
    found.terms.push_back(std::move(letter.term));
    for (const auto& [a, b] : letter.spans) places.push_back({found.terms.size() - 1, a, b});
  }
  // A tersely written name is read only from words that no column or cell term holds.
  Marks taken(road.lowered.size(), 0);
  for (const Place& place : places) {
    if (found.terms[place.term].col == nullptr) continue;
    std::fill(taken.begin() + static_cast<std::ptrdiff_t>(place.a),
              taken.begin() + static_cast<std::ptrdiff_t>(place.b), 1);
  }
  for (Term& term : AbbreviatedNameTerms(road, taken)) place(term);
  // A value named by part of its cell is read only from words no other term holds.
  for (const Place& held : places) {
    std::fill(taken.begin() + static_cast<std::ptrdiff_t>(held.a),
              taken.begin() + static_cast<std::ptrdiff_t>(held.b), 1);
  }
  for (Term& term : CellPartTerms(road, taken)) place(term);
  // A figure said after an extreme or an aggregate wins over the rows' noun that holds the same
  // words ("the largest distance" over stopping-distances, whose figure is dist), and takes the
  // other words of the table's name said before it ("the longest stopping distance").
  std::vector<char> noun_over_figure(places.size(), 0);
  std::vector<Term> figures_with_name;
  for (size_t noun = 0; noun < places.size(); ++noun) {
    const Place& said = places[noun];
    const VTable* noun_table = found.terms[said.term].table;
    if (found.terms[said.term].kind != kRowNoun || noun_table == nullptr) continue;
    for (const Place& figure : places) {
      const Term& term = found.terms[figure.term];
      if (term.col == nullptr || term.table != noun_table || figure.a < said.a ||
          figure.b > said.b) {
        continue;
      }
      const std::optional<size_t> start =
          FigureStartAfterExtreme(road, *noun_table, *term.col, figure.a, figure.b, said.a);
      if (!start) continue;
      noun_over_figure[noun] = 1;
      if (*start < figure.a) {
        Term named = term;
        named.words = road.lowered.substr(*start, figure.b - *start);
        figures_with_name.push_back(std::move(named));
      }
      break;
    }
  }
  for (size_t noun = places.size(); noun > 0; --noun) {
    if (noun_over_figure[noun - 1]) {
      places.erase(places.begin() + static_cast<std::ptrdiff_t>(noun - 1));
    }
  }
  for (Term& term : figures_with_name) place(term);
  for (Term& term : BeforeAfterTerms(road)) place(term);
  for (Term& term : KindAfterColumnTerms(road, found.terms)) place(term);
  for (const Place& place : places) {
    found.hits.push_back({&found.terms[place.term], place.a, place.b});
  }
  std::stable_sort(found.hits.begin(), found.hits.end(), [](const Hit& x, const Hit& y) {
    const size_t x_length = x.b - x.a;
    const size_t y_length = y.b - y.a;
    if (x_length != y_length) return x_length > y_length;
    return KindRank(x.term->kind) < KindRank(y.term->kind);
  });
  return found;
}

// A grain word that an accepted term holds is part of a name ("monthly recurring revenue"),
// not a time grain.
void DropGrainInsideName(Road& road, const std::vector<Hit>& accepted) {
  if (road.grain.empty()) return;
  const auto holds = [&](const Hit& hit) {
    return hit.a <= road.grain_at && road.grain_end <= hit.b;
  };
  if (std::none_of(accepted.begin(), accepted.end(), holds)) return;
  road.grain.clear();
  road.grain_word.clear();
  road.out.wants_trend = AsksForTrend(road);
}

struct Chosen {
  const VTable* table = nullptr;
  std::vector<Hit> accepted;
};

// Scores every candidate table by the hits it can claim without overlap.
Chosen ChooseTable(const Road& road, const std::vector<const VTable*>& views,
                   const std::vector<Hit>& hits) {
  std::vector<const VTable*> candidates;
  for (const VTable& table : road.vocab.Tables()) candidates.push_back(&table);
  candidates.insert(candidates.end(), views.begin(), views.end());

  Chosen best;
  int best_score = 0;
  std::vector<char> marks(road.question.size());
  for (const VTable* candidate : candidates) {
    std::fill(marks.begin(), marks.end(), 0);
    std::vector<Hit> accepted;
    int score = 0;
    for (const Hit& hit : hits) {
      if (hit.term->table != candidate) continue;
      if (std::any_of(marks.begin() + static_cast<std::ptrdiff_t>(hit.a),
                      marks.begin() + static_cast<std::ptrdiff_t>(hit.b),
                      [](char mark) { return mark != 0; })) {
        continue;
      }
      std::fill(marks.begin() + static_cast<std::ptrdiff_t>(hit.a),
                marks.begin() + static_cast<std::ptrdiff_t>(hit.b), 1);
      accepted.push_back(hit);
      score += static_cast<int>(hit.b - hit.a) + KindWeight(hit.term->kind);
    }
    for (const ColumnRef& ref : road.mentioned) {
      if (ref.table == candidate) score += kMentionBonus;
    }
    if (score <= 0) continue;
    const bool better =
        best.table == nullptr || score > best_score ||
        (score == best_score && candidate->Columns().size() > best.table->Columns().size());
    if (better) {
      best = {candidate, std::move(accepted)};
      best_score = score;
    }
  }
  if (best.table == nullptr && road.vocab.Tables().size() == 1) {
    best.table = &road.vocab.Tables().front();
  }
  return best;
}

std::vector<Hit> OfKind(const std::vector<Hit>& hits, std::string_view kind) {
  std::vector<Hit> out;
  for (const Hit& hit : hits) {
    if (hit.term->kind == kind) out.push_back(hit);
  }
  std::stable_sort(out.begin(), out.end(), [](const Hit& x, const Hit& y) { return x.a < y.a; });
  return out;
}

void ReadChart(Road& road) {
  Parsed& out = road.out;
  const std::string chart = ReadChartWords(
      road.lowered, [&](size_t start, size_t end) { return road.Free(start, end); },
      [&](size_t start, size_t end) { road.Take(start, end); });
  if (chart.empty()) return;
  out.choices.chart = chart;
  out.choices.chart_from = "user";
  if (chart == "scatter" || chart == "bubble") {
    bool marker = false;
    std::vector<std::string> ranges;
    for (const Found& found : out.periods) {
      marker = marker || !found.marker.empty();
      if (found.as_of || !found.period || !found.marker.empty()) continue;
      const std::string range = found.period->start + found.period->end;
      if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
    }
    if (!marker && ranges.size() < 2) out.wants_change = false;
  } else if (chart == "histogram") {
    out.wants_share = false;
    out.wants_rank = false;
  }
}

}  // namespace

bool HoldsRates(const VTable* table, const VColumn& column) {
  if (table != nullptr && IsCurrencyCodeColumn(*table, column)) return true;
  static const absl::flat_hash_set<std::string_view> kRateWords = {
      "price",      "prices", "rate", "rates",   "pct", "percent",
      "percentage", "ratio",  "avg",  "average", "mean"};
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return kRateWords.contains(word); });
}

namespace {

// The aggregation of a measure read from a column: what the words before it ask for, else a
// sum, or the average for rates and prices ("price of the Kettle"). A price is never added up,
// so "highest price by symbol" asks for the largest single one.
// Gives the figures whose own term said an extreme ("the maximum temperature") that extreme,
// once the reading is whole: two named rows set against each other keep each row's own figure.
void ReadExtremesInTerms(Road& road) {
  if (road.two_rows_read) return;
  for (Measure& measure : road.out.choices.measures) {
    for (const auto& [column, extreme] : road.extremes_in_terms) {
      if (measure.column == column && (measure.agg == "sum" || measure.agg == "avg") &&
          measure.per.empty() && measure.over.empty()) {
        measure.agg = extreme;
      }
    }
  }
}

// "max" or "min" when the figure's own term says it ("the maximum temperature" for temp_max,
// "max price" for max_price): each row holds an extreme, and the one asked for is the extreme
// of them, never their total nor their mean; empty otherwise.
std::string ExtremeInTerm(const Road& road, const Hit& hit) {
  static const absl::flat_hash_set<std::string_view> kHighest = {"max", "maximum", "highest",
                                                                 "peak"};
  static const absl::flat_hash_set<std::string_view> kLowest = {"min", "minimum", "lowest"};
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  for (const absl::string_view piece :
       absl::StrSplit(absl::string_view(said.data(), said.size()), absl::ByAnyChar(" -_"))) {
    const std::string_view word(piece.data(), piece.size());
    if (kHighest.contains(word)) return "max";
    if (kLowest.contains(word)) return "min";
    // "the high temperature" of temp_max: the day's high, said of the column holding it.
    if ((word == "high" || word == "low") && hit.term->col != nullptr &&
        !ThingAtExtreme(Words(hit.term->col->name), word == "high").empty()) {
      return word == "high" ? "max" : "min";
    }
  }
  return "";
}

std::string SumUnlessSaid(Road& road, const Hit& hit) {
  std::string agg = TakeAggregationBefore(road, hit.a);
  if (!agg.empty()) return agg;
  const std::string in_term = ExtremeInTerm(road, hit);
  if (hit.term->col == nullptr || !HoldsRates(hit.term->table, *hit.term->col)) {
    // A superlative said before it ("the highest max price") is read with the ranking, a total
    // ("the total max price") adds up as said.
    static const RE2 kTotalBefore(R"((?:^|\W)(?:total|sum\s+of(?:\s+the)?|combined)\s+$)");
    if (!in_term.empty() && !road.out.wants_rank && hit.term->col != nullptr &&
        !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kTotalBefore)) {
      road.extremes_in_terms.emplace_back(hit.term->col->name, in_term);
    }
    return "sum";
  }
  // "the total price of premium diamonds" adds the prices up, as said.
  if (TakeTotalBefore(road, hit.a)) return "sum";
  agg = TakeExtremeBefore(road, hit.a);
  if (!agg.empty()) return agg;
  if (!in_term.empty()) road.extremes_in_terms.emplace_back(hit.term->col->name, in_term);
  return "avg";
}

// The measure a number column's term asks for. Rates and prices are never added up, so count
// words before one count the rows that hold it ("how many prices for IBM").
Measure FigureMeasure(Road& road, const Hit& hit) {
  const VColumn& column = *hit.term->col;
  // "closing prices" over close are prices as well.
  const std::string_view said = hit.term->words;
  if (HoldsRates(hit.term->table, column) || said.ends_with(" price") ||
      said.ends_with(" prices")) {
    if (const std::optional<CountWords> count = CountWordsBefore(road, hit.a)) {
      road.Take(count->start, count->end);
      return Measure{.column = "*", .agg = "count", .from = "user"};
    }
    if (TakeCountOfDailyFigures(road, hit)) {
      return Measure{.column = "*", .agg = "count", .from = "user"};
    }
  }
  return Measure{.column = column.name, .agg = SumUnlessSaid(road, hit), .from = hit.term->from};
}

// True when the column hit stands next to a value of its own column ("the North region",
// "region North"): it names what the value is, and the filter already holds it.
bool NamesItsValue(const Road& road, const Hit& column_hit, const std::vector<Hit>& values) {
  // Blanks, and the quote mark a value may be put in ("the album "Night Drive"").
  const auto blank_between = [&](size_t start, size_t end) {
    if (start > end) return false;
    for (size_t at = start; at < end; ++at) {
      const char c = road.question[at];
      if (c != ' ' && c != '-' && c != ':' && c != '\t' && c != '"') return false;
    }
    return true;
  };
  for (const Hit& value : values) {
    if (value.term->col != column_hit.term->col) continue;
    if (blank_between(value.b, column_hit.a) || blank_between(column_hit.b, value.a)) return true;
    if (CodeNounBetween(road, column_hit.b, value.a)) return true;
    if (ValueSaidAtColumn(road, value.b, column_hit)) return true;
  }
  return false;
}

// True when a number column is the thing a ranking asks for ("which age had the fewest
// people"): its values are the groups, and another figure is what they are ranked by.
bool AskedAmongRanked(const Road& road, const std::string& prefix) {
  return road.out.wants_rank && (prefix == "which" || prefix.ends_with(" which") ||
                                 prefix == "what" || prefix.ends_with(" what"));
}

void ReadMeasures(Road& road, const std::vector<Hit>& hits) {
  Choices& choices = road.out.choices;
  for (const Hit& hit : hits) {
    const Term& term = *hit.term;
    if (term.col != nullptr && term.meas_id == 0 && NamesYearOfPeriod(road, *term.col)) {
      continue;  // the period's filter on this column is added with the period
    }
    // "which age had the fewest people": the ages are ranked by the other figure, also where
    // the dictionary publishes a measure named as the column.
    const VColumn* ranked = term.col;
    if (ranked == nullptr && term.table != nullptr) ranked = term.table->Column(term.words);
    if (ranked != nullptr && ranked->kind == "number" &&
        AskedAmongRanked(road, PrefixBefore(road, hit.a))) {
      choices.groupings.push_back(Grouping{.column = ranked->name, .from = term.from});
      road.out.group_at.try_emplace(ranked->name, hit.a);
      road.out.hints.push_back(
          StrCat("“", TextOf(road, hit), "” is the column ", ranked->name, " ranked"));
      continue;
    }
    if (term.meas_id != 0) {
      choices.measures.push_back(Measure{.measure_id = term.meas_id, .from = "dictionary"});
    } else {
      choices.measures.push_back(FigureMeasure(road, hit));
      road.measure_at.emplace_back(choices.measures.back().column, hit.a);
    }
    road.out.hints.push_back(StrCat("“", TextOf(road, hit), "” is the measure ", term.words));
  }
}

}  // namespace

// Two values of one column asked for alike ("in Mumbai and Delhi", "excluding Mumbai and
// Delhi") are one condition: the column is one of them, or none of them. Separate "=" filters
// would all have to hold at once and always give an empty answer.
void AddValueFilter(Choices& choices, const std::string& column, bool negated,
                    const std::string& value) {
  const std::string_view one = negated ? "!=" : "=";
  const std::string_view many = negated ? "not_in" : "in";
  for (Filter& filter : choices.filters) {
    if (filter.column != column || filter.from != "user" ||
        (filter.op != one && filter.op != many)) {
      continue;
    }
    if (std::find(filter.values.begin(), filter.values.end(), value) == filter.values.end()) {
      filter.values.emplace_back(value);
    }
    if (filter.values.size() > 1) filter.op = std::string(many);
    return;
  }
  choices.filters.push_back(
      Filter{.column = column, .op = std::string(one), .values = {value}, .from = "user"});
}

// True when the value at [start, end) is negated by the words before or after it; negation
// words after it ("... are excluded") are taken, so they are no leftovers.
bool ReadNegation(Road& road, size_t start, size_t end) {
  const re2::StringPiece before(road.question.data(), start);
  const re2::StringPiece after(road.question.data() + end, road.question.size() - end);
  re2::StringPiece negation_after;
  if (RE2::PartialMatch(after, NegationAfter(), &negation_after)) {
    const size_t at = static_cast<size_t>(negation_after.data() - road.question.data());
    road.Take(at, at + negation_after.size());
    return true;
  }
  re2::StringPiece negation;
  return (RE2::PartialMatch(before, NegationBefore(), &negation) &&
          !NegationSaidOfValueBefore(
              road, static_cast<size_t>(negation.data() - road.question.data()), start)) ||
         NegatedAsOutside(road, start) || LeftOutOfTheOthers(road, start, end);
}

namespace {

// The word just before a column term that the column holds as a value but that gave no value
// term (a stop word such as "Growth", or a word of two letters such as "US"): "the Growth plan".
// Null when there is none; `start` and `end` get the word's bytes.
const std::string* ValueBefore(const Road& road, const Hit& hit, size_t& start, size_t& end) {
  const std::string_view question = road.question;
  const auto word_byte = [](char c) {
    return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80 || c == '\'';
  };
  end = hit.a;
  while (end > 0 && (question[end - 1] == ' ' || question[end - 1] == '-')) --end;
  start = end;
  while (start > 0 && word_byte(question[start - 1])) --start;
  if (start == end || !road.Free(start, end)) return nullptr;
  const std::string_view word = question.substr(start, end - start);
  for (const std::string& sample : hit.term->col->samples) {
    if (EqualFold(Trim(sample), word)) return &sample;
  }
  return nullptr;
}

// True when "per X" follows an average and X names each row once: the average over the rows is
// already the average per X, and grouping by X would show each row's own figure. So is "of a
// state" or "for one store": any one of them, never each in turn.
bool AveragedPerRow(const Road& road, const VTable& table, const VColumn& column,
                    const std::string& prefix) {
  static const RE2 kAnyOne(R"((?:^|\s)(?:of|for|in)\s+(?:a|an|one)$)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool per = prefix.ends_with("per") || RE2::PartialMatch(prefix, kAnyOne);
  return per && OneRowPerValue(table, column) &&
         std::any_of(measures.begin(), measures.end(),
                     [](const Measure& measure) { return measure.agg == "avg"; });
}

// True when the table's name ends with the plural that named a column ("cities" of worldcities):
// each row is one of those things, and two that share a name are still two.
bool RowsCalled(const VTable& table, std::string_view plural) {
  const std::vector<std::string> words = TableNameWords(table);
  if (words.empty() || plural.size() <= 3 || !plural.ends_with('s')) return false;
  return words.back().ends_with(Lower(plural));
}

// "by number of cylinders", "for each number of doors": the words "number of" between the
// grouping word and a figure, whose values are then the groups; their bytes, nullopt when none.
std::optional<std::pair<size_t, size_t>> GroupedByNumberOf(const Road& road, size_t at) {
  static const RE2 kNumberOf(R"((?:\bby|\bper|\beach)\s+(?:the\s+)?((?:number|count)\s+of)\s+$)");
  re2::StringPiece words;
  const re2::StringPiece before(road.lowered.data(), at);
  if (!RE2::PartialMatch(before, kNumberOf, &words)) return std::nullopt;
  const size_t start = road.OffsetOf(words);
  if (!road.Free(start, start + words.size())) return std::nullopt;
  return std::pair(start, start + words.size());
}

// "how many Texas ZIP codes", "how many UK SWIFT codes": the count words before a value of
// another column said right before the column counted.
std::optional<CountWords> CountWordsBeforeValue(const Road& road, const Hit& hit,
                                                const std::vector<Hit>& values) {
  for (const Hit& value : values) {
    if (value.b > hit.a || value.term->col == hit.term->col ||
        road.lowered.find_first_not_of(' ', value.b) != hit.a) {
      continue;
    }
    return CountWordsBefore(road, value.a);
  }
  return std::nullopt;
}

// True for a number column of too many values to group by (prices, weights), which is not a
// column of years.
bool FigureOfManyValues(const VColumn& column) {
  return column.kind == "number" && column.distinct > kMostFigureGroups && !YearNumber(column);
}

// True when only blanks or a hyphen stand between the term of a figure already measured and
// `hit`.
bool RightAfterFigure(const Road& road, const Hit& hit) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    if (figure.end > hit.a ||
        std::none_of(measures.begin(), measures.end(),
                     [&](const Measure& measure) { return measure.column == figure.column; })) {
      return false;
    }
    const std::string_view between =
        std::string_view(road.question).substr(figure.end, hit.a - figure.end);
    return between.find_first_not_of(" -\t") == std::string_view::npos;
  });
}

// True when the reading groups by a number column of many values that the question named
// with no "by", "per", "each" or "which" before it: its values are no groups anyone asks for.
bool GroupedByUnaskedFigure(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  return std::any_of(
      road.out.choices.groupings.begin(), road.out.choices.groupings.end(),
      [&](const Grouping& grouping) {
        const VColumn* column = table->Column(grouping.column);
        const auto at = road.out.group_at.find(grouping.column);
        if (column == nullptr || !FigureOfManyValues(*column) || at == road.out.group_at.end() ||
            grouping.column == road.figure_of_extreme_row) {
          return false;
        }
        static const RE2 kGroupedBy(
            R"((?:\bby|\bper|\beach|\bevery)\s+(?:the\s+)?(?:(?:number|count)\s+of\s+)?$)");
        const re2::StringPiece before(road.lowered.data(), at->second);
        return !RE2::PartialMatch(before, kGroupedBy) &&
               !AskedAmongRanked(road, PrefixBefore(road, at->second));
      });
}

void ReadColumns(Road& road, const VTable& table, const std::vector<Hit>& hits,
                 const std::vector<Hit>& values, bool rows_named) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  const bool scatter = choices.chart == "scatter" || choices.chart == "bubble";
  for (const Hit& hit : hits) {
    const VColumn& column = *hit.term->col;
    if (QuantityWordOfExtreme(road, hit)) continue;
    if (NamesYearOfPeriod(road, column)) {
      // "founded in 1900": the said year's filter on this column is added with the period.
      out.hints.push_back(
          StrCat("“", TextOf(road, hit), "” is the column ", column.name, " of ", table.ref));
      continue;
    }
    const std::string prefix = PrefixBefore(road, hit.a);
    const std::optional<std::pair<size_t, size_t>> number_of = GroupedByNumberOf(road, hit.a);
    if (number_of) road.Take(number_of->first, number_of->second);
    const bool after_by = prefix.ends_with("by") || prefix.ends_with("per") || number_of;
    // "top 3 distributors by worldwide gross": the figure the named groups are ranked by; "top
    // 3 cars by horsepower", the figure the rows are.
    const bool ranked_by = after_by && choices.top && (!choices.groupings.empty() || rows_named) &&
                           &hit == &hits.back();
    const bool room =
        choices.measures.empty() || (scatter && choices.measures.size() < kScatterMeasures);
    std::optional<CountWords> count = CountWordsBefore(road, hit.a);
    if (!count) count = CountWordsBeforeValue(road, hit, values);
    if (!count && column.kind == "text" && !column.personal)
      count = TotalBefore(road, column, hit.a);
    if (ReadCellAsked(road, hit, count)) continue;
    // An identifier (a store number, a ZIP code) names things: it is counted or grouped by,
    // never added up.
    const bool identifier = column.role == "id" || NumbersNameKinds(column);
    const bool counted = count && (count->distinct || column.kind == "text" || identifier);
    size_t value_start = 0;
    size_t value_end = 0;
    const std::string* value_before = column.kind == "text" && !column.personal
                                          ? ValueBefore(road, hit, value_start, value_end)
                                          : nullptr;
    const bool measured =
        std::any_of(choices.measures.begin(), choices.measures.end(),
                    [&](const Measure& measure) { return measure.column == column.name; });
    if (measured && !after_by) {
      road.column_named_twice = true;
      road.column_named_twice_at = hit.a;
    } else if (column.kind == "number" && !identifier && !YearNumber(column) && room &&
               (!after_by || ranked_by) && !counted && !AskedAmongRanked(road, prefix)) {
      // A column of years is never added up: it falls through to a grouping below.
      choices.measures.push_back(FigureMeasure(road, hit));
      road.measure_at.emplace_back(choices.measures.back().column, hit.a);
    } else if (counted && column.kind != "date") {
      // "number of distinct customers", "how many cities": the different values are counted.
      road.Take(count->start, count->end);
      road.value_counted_as_column |= CountsAQualifierOfItsColumn(road, hit);
      if (!count->distinct && column.kind == "text" && RowsCalled(table, TextOf(road, hit))) {
        choices.measures.push_back(Measure{.column = "*", .agg = "count", .from = "user"});
        out.hints.push_back(StrCat("“", TextOf(road, hit), "” are the rows of ", table.ref));
      } else {
        choices.measures.push_back(
            Measure{.column = column.name, .agg = "count_distinct", .from = hit.term->from});
      }
    } else if (NamesItsValue(road, hit, values)) {
      // Confirms the value's filter; a grouping would split the one value it keeps.
    } else if (identifier && !after_by && !out.wants_rank) {
      // Names the things the rows are about ("Sick leave"); only "by store" or "which store"
      // groups by it. A look-up may still show it ("what year was ...").
      road.identifiers_named.push_back(&column);
    } else if (value_before != nullptr) {
      road.Take(value_start, value_end);
      road.values_beside.emplace_back(value_start, value_end);
      AddValueFilter(choices, column.name, ReadNegation(road, value_start, value_end),
                     *value_before);
      out.hints.push_back(StrCat("“", road.question.substr(value_start, value_end - value_start),
                                 "” is the value '", *value_before, "' of ", column.name));
    } else if (AveragedPerRow(road, table, column, prefix)) {
      // "the average number of losses per coach" over a row per coach averages over the rows.
    } else if (FigureOfManyValues(column) && !after_by && GenericFigureHead(column) &&
               RightAfterFigure(road, hit)) {
      // "the spot price of n2-standard-8" over spot and price: the figure's head noun.
      road.figure_heads.push_back(&column);
    } else if (NamesRowsOfFigure(road, hit) || NamesKindOfRows(road, hit, values)) {
      // The rows the figure is over: no grouping.
    } else if (NamesPartOfLongerValue(road, hit, values)) {
      road.value_ends_unsure = true;
    } else if (column.kind != "date") {
      // Said again ("which state has the highest state tax rate"), it is the same grouping.
      const bool grouped =
          std::any_of(choices.groupings.begin(), choices.groupings.end(),
                      [&](const Grouping& grouping) { return grouping.column == column.name; });
      if (!grouped) {
        choices.groupings.push_back(Grouping{.column = column.name, .from = hit.term->from});
      }
      out.group_at.try_emplace(column.name, hit.a);
    } else if (choices.date_column.empty()) {
      choices.date_column = column.name;
      choices.date_column_from = hit.term->from;
    }
    out.hints.push_back(
        StrCat("“", TextOf(road, hit), "” is the column ", column.name, " of ", table.ref));
  }
}

void ReadMentionedColumns(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  for (const ColumnRef& ref : road.mentioned) {
    if (table != nullptr && ref.table != table) continue;
    const VColumn& column = *ref.column;
    // The column a year is said of is its filter, added with the period.
    if (NamesYearOfPeriod(road, column)) continue;
    // A column of years is never added up.
    if (column.kind == "number" && column.role != "id" && !YearNumber(column) &&
        choices.measures.empty()) {
      choices.measures.push_back(Measure{.column = column.name, .agg = "sum", .from = "user"});
    } else if (column.kind == "date") {
      choices.date_column = column.name;
      choices.date_column_from = "user";
    } else if (choices.output == "list") {
      choices.columns.push_back(column.name);
    } else {
      choices.groupings.push_back(Grouping{.column = column.name, .from = "user"});
    }
  }
}

// The table's year number, for tables kept by year without a date; null when none. Of several
// ("budget year", "forecast year") only one named "year" alone is the table's.
const VColumn* YearColumn(const VTable& table) {
  std::vector<const VColumn*> years;
  for (const VColumn& column : table.Columns()) {
    if (YearNumber(column)) years.push_back(&column);
  }
  if (years.size() == 1) return years.front();
  const auto plain = std::find_if(years.begin(), years.end(), [](const VColumn* column) {
    const std::string words = Words(column->name);
    return words == "year" || words == "yr";
  });
  return plain == years.end() ? nullptr : *plain;
}

// The table's years written as labels, for tables kept by year without a date or a year number:
// a visible text column named year or fiscal year whose every sampled cell is one year with an
// optional "FY" before it ("FY2019", "FY 2020", "2021"); null when none or several.
const VColumn* YearLabelColumn(const VTable& table) {
  static const RE2 kYearLabel(R"((?i)\s*(?:fy\s*-?\s*)?\d{4}\s*)");
  return OnlyColumnWhere(table, [](const VColumn& column) {
    const std::string words = Words(column.name);
    if (column.hidden || column.personal || column.kind != "text" || column.samples.empty() ||
        (words != "year" && words != "fiscal year" && words != "fy" && words != "financial year")) {
      return false;
    }
    return std::all_of(column.samples.begin(), column.samples.end(),
                       [](const std::string& cell) { return RE2::FullMatch(cell, kYearLabel); });
  });
}

// The table's month, for tables kept by month without a date: a column named month whose cells
// are month numbers or month names ("Month" of 5 to 9, "month" of January to December); null
// when none or several. Names are put in calendar order where the series is written.
const VColumn* MonthColumn(const VTable& table) {
  constexpr int64_t kMonths = 12;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    const std::string words = Words(column.name);
    if (column.hidden || (words != "month" && words != "mth")) return false;
    const bool numbered =
        column.kind == "number" && column.distinct > 0 && column.distinct <= kMonths;
    const bool named =
        column.kind == "text" && !column.samples.empty() &&
        std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
          return MonthNumber(TrimSpace(cell)).has_value();
        });
    if (!numbered && !named) return false;
    return true;
  });
}

void ReadGrainGrouping(Road& road, const VTable* table) {
  if (road.grain.empty()) return;
  Choices& choices = road.out.choices;
  std::string date = choices.date_column;
  if (date.empty() && table != nullptr) {
    if (const VColumn* column = DefaultDate(road.vocab, *table)) date = column->name;
  }
  if (date.empty() && table != nullptr && (road.grain == "year" || road.grain == "fy")) {
    // "hires per year" over a table with a year number, or years written as labels ("FY2019"):
    // its values are the years.
    const VColumn* year = YearColumn(*table);
    if (year == nullptr) year = YearLabelColumn(*table);
    if (year != nullptr) {
      choices.groupings.push_back(Grouping{.column = year->name, .from = "user"});
      road.out.group_at.try_emplace(year->name, road.grain_at);
      road.out.wants_trend = !road.grain_asked;
      return;
    }
  }
  if (date.empty() && table != nullptr && road.grain == "month" && YearColumn(*table) == nullptr) {
    // "average ozone by month" over a table with a month column and no year: its values are the
    // months. Beside a year, the same month of every year would be added together.
    if (const VColumn* month = MonthColumn(*table)) {
      // Month numbers are no dates a trend can follow: the months are a breakdown.
      choices.groupings.push_back(Grouping{.column = month->name, .from = "user"});
      road.out.group_at.try_emplace(month->name, road.grain_at);
      road.out.wants_trend = false;
      return;
    }
  }
  if (date.empty() && table != nullptr) {
    // With no date nor year to follow, a grain word that the table's name holds describes the
    // figure ("the yearly average temperature" over country-by-yearly-average-temperature): it
    // makes no trend. Any other grain there is a breakdown the table cannot give.
    const std::string said = road.lowered.substr(road.grain_at, road.grain_end - road.grain_at);
    // "the average deaths per month" over rows of one month each averages over the rows.
    const bool averaged = Contains(road.lowered, "average") ||
                          std::any_of(choices.measures.begin(), choices.measures.end(),
                                      [](const Measure& measure) { return measure.agg == "avg"; });
    const bool over_rows =
        said.starts_with("per ") && averaged && RowsAreOnePeriodEach(*table, road.grain);
    if (!over_rows && !Contains(StrCat(" ", Words(table->name), " "), StrCat(" ", said, " "))) {
      road.period_unplaced = true;
      road.out.hints.push_back(
          StrCat("“", said, "” is a time grain, but ", table->ref, " has no date to follow it by"));
    }
    road.grain.clear();
    road.out.wants_trend = AsksForTrend(road);
    return;
  }
  if (date.empty()) return;
  choices.groupings.push_back(Grouping{.column = date, .grain = road.grain, .from = "user"});
  if (choices.date_column.empty()) {
    choices.date_column = date;
    choices.date_column_from = "default";
  }
}

void ReadValues(Road& road, const std::vector<Hit>& hits) {
  std::vector<Hit> negated_hits;
  for (const Hit& hit : hits) {
    const bool negated =
        ReadNegation(road, hit.a, hit.b) || NegatedAsListGoesOn(road, negated_hits, hit);
    if (negated) negated_hits.push_back(hit);
    TakeCodeWordBefore(road, hit);
    AddValueFilter(road.out.choices, hit.term->col->name, negated, hit.term->value);
    road.out.hints.push_back(StrCat("“", TextOf(road, hit), "” is the value '", hit.term->value,
                                    "' of ", hit.term->col->name));
  }
}

bool FromTo(std::string_view lowered, const Period& main) {
  const std::string phrase = Lower(main.phrase);
  const size_t at = phrase.empty() ? std::string_view::npos : lowered.find(phrase);
  if (at == std::string_view::npos) return false;
  const size_t from = at > kFromToBytes ? at - kFromToBytes : 0;
  const std::string_view before = Trim(lowered.substr(from, at - from));
  return before.ends_with("from") || before.ends_with("between");
}

void ReadPeriodChoice(Road& road) {
  Choices& choices = road.out.choices;
  std::string marker;
  const Found* main = nullptr;
  const Found* second = nullptr;
  for (const Found& found : road.out.periods) {
    if (found.as_of) continue;
    if (!found.marker.empty()) {
      marker = found.marker;
      continue;
    }
    if (!found.period) continue;
    if (main == nullptr) {
      main = &found;
    } else if (second == nullptr && (found.period->start != main->period->start ||
                                     found.period->end != main->period->end)) {
      second = &found;
    }
  }
  if (main == nullptr || main->period->kind == "all") return;
  choices.period = main->period;
  if (second != nullptr) {
    if (FromTo(road.lowered, *main->period)) {
      choices.period = second->period;
      choices.compare = main->period;
    } else {
      choices.compare = second->period;
    }
  } else if (!marker.empty()) {
    choices.compare = road.calendar.RelativeTo(marker, *main->period);
  }
}

// The year a period's edge "YYYY-01-01" begins; nullopt for an empty edge or one inside a year.
std::optional<int> YearEdge(const std::string& edge) {
  int year = 0;
  if (edge.size() != 10 || !edge.ends_with("-01-01") ||
      !absl::SimpleAtoi(edge.substr(0, 4), &year)) {
    return std::nullopt;
  }
  return year;
}

// The filter on a year column that keeps the whole calendar years of `period`, open ends
// included ("before 1980" keeps the years up to 1979); nullopt when an edge falls inside a year.
std::optional<Filter> WholeYears(const Period& period, const std::string& column) {
  const std::optional<int> first = YearEdge(period.start);
  const std::optional<int> after = YearEdge(period.end);
  if ((!period.start.empty() && !first) || (!period.end.empty() && !after) || (!first && !after)) {
    return std::nullopt;
  }
  Filter filter{.column = column, .from = "user"};
  if (!first) {
    filter.op = "<";
    filter.values = {*after};
  } else if (!after) {
    filter.op = ">=";
    filter.values = {*first};
  } else if (*after <= *first) {
    return std::nullopt;
  } else if (*after == *first + 1) {
    filter.op = "=";
    filter.values = {*first};
  } else {
    filter.op = "between";
    filter.values = {*first, *after - 1};
  }
  return filter;
}

// One calendar year as a filter on a column of years written as text: the cells that hold it
// ("17 Jul 2003", "Published (2003)"); nullopt for any other period, whose ends no text compares.
std::optional<Filter> YearWithinText(const Period& period, const std::string& column) {
  std::optional<Filter> filter = WholeYears(period, column);
  if (!filter || filter->op != "=") return std::nullopt;
  filter->op = "contains";
  filter->values = {std::to_string(filter->values.front().get<int>())};
  return filter;
}

// "Volumes published in 2008": the column named right before the year is the one the year is
// read on, not a grouping besides; grouping by it would split the year's rows by their cells
// ("July 2008", "December 2008"). "Published by year" still groups.
void DropGroupingNamingYear(Road& road, const std::string& column) {
  Parsed& out = road.out;
  const auto at = out.group_at.find(column);
  if (at == out.group_at.end() || !SaidRightBeforePeriod(road, at->second) ||
      GroupSaidByWord(road, at->second)) {
    return;
  }
  std::erase_if(out.choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == column; });
  out.group_at.erase(at);
}

// A table kept by year without a date reads whole calendar years as a filter on its year
// column ("population of Norway in 2012", "titles won between 1983 and 1993", "before 1980").
// A period that has no date to apply to leaves the reading incomplete rather than dropped
// unseen.
void ReadYearFilter(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.period || !choices.date_column.empty() ||
      DefaultDate(road.vocab, *table) != nullptr) {
    return;
  }
  // "Founded in 1900" keeps the year the verb names, not the table's first year column.
  const VColumn* named = YearNamedBeforePeriod(road, *table);
  const VColumn* year = named != nullptr ? named : YearColumn(*table);
  if (year == nullptr) year = SeasonNumber(*table);
  // Years written as text are compared as text: a cell holds the year or it does not.
  const VColumn* year_text =
      year == nullptr ? YearsAsText(*table) : (year->kind == "text" ? year : nullptr);
  if (year_text != nullptr) year = year_text;
  const Period& period = *choices.period;
  if (year != nullptr && named == nullptr) {
    if (const VColumn* other = OtherYearsNamedBeforePeriod(road, *table, *year)) {
      // The year said belongs to the column named before it: reading it on the table's year
      // column would count the wrong rows.
      road.period_unplaced = true;
      road.out.hints.push_back(StrCat("“", period.phrase, "” may be meant for ", other->name,
                                      " rather than ", year->name));
      return;
    }
  }
  if (year != nullptr && period.relative && LetGoOfLastYearAsked(road)) return;
  if (year != nullptr && period.relative) {
    // "the previous year" in a table kept by year names a row's neighbour, not the year
    // before today: counting from today would pick a year the rows may not reach.
    road.period_unplaced = true;
    road.out.hints.push_back(StrCat("“", period.phrase, "” counts from today, but ", table->ref,
                                    " is kept by ", year->name));
    return;
  }
  std::optional<Filter> filter;
  // Cells read year by year (a span among them) are compared by the year they name, which
  // a cell that merely holds the year's digits may not be ("1957–1960" in 1958).
  const bool cell_years = year_text != nullptr && HoldsYearCells(*year_text);
  if (year != nullptr && !choices.compare && !cell_years) {
    filter =
        year_text != nullptr ? YearWithinText(period, year->name) : WholeYears(period, year->name);
  }
  if (!filter && year == year_text && !choices.compare)
    filter = YearSpanWithinText(period, *table, year);
  if (!filter && year == year_text && !choices.compare) {
    const size_t hints = road.out.hints.size();
    filter = YearBoundWithinText(road, period, *table, year);
    if (!filter && road.out.hints.size() > hints) return;
  }
  if (!filter) {
    road.period_unplaced = true;
    // The words as typed: the label may name a financial year for a plain year.
    const std::string& said = period.phrase.empty() ? period.label : period.phrase;
    road.out.hints.push_back(
        StrCat("“", said, "” is a period, but ", table->ref, " has no date to apply it to"));
    return;
  }
  choices.filters.push_back(*filter);
  DropGroupingNamingYear(road, year->name);
  if (named != nullptr) TakeWordsNamingYear(road, *named);
  // The words as said ("in 2004"): the label may name a financial year the table knows nothing of.
  road.out.hints.push_back(StrCat("“", period.phrase, "” is read on ", year->name));
  choices.period.reset();
}

void ReadOutput(Road& road) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (!out.shortcut.empty() && !choices.output.empty()) return;
  const bool grouped = !choices.groupings.empty();
  const bool grain =
      std::any_of(choices.groupings.begin(), choices.groupings.end(), [](const Grouping& grouping) {
        return !grouping.grain.empty() && grouping.grain != "weekday";
      });
  std::string output;
  if (out.wants_list && choices.measures.empty()) {
    output = "list";
  } else if (choices.chart == "histogram") {
    output = "distribution";
  } else if ((choices.chart == "pie" || choices.chart == "donut") && !choices.compare && grouped) {
    output = "share";
  } else if (choices.compare && grouped) {
    output = "change";
  } else if (choices.compare) {
    output = "comparison";
  } else if (out.wants_share && grouped) {
    output = "share";
  } else if (road.grain_asked && out.wants_rank && grouped) {
    // "which quarter had the most returns" ranks the quarters.
    output = "ranking";
  } else if (grain || out.wants_trend) {
    output = "trend";
  } else if (grouped) {
    output = "ranking";
  } else {
    output = "number";
  }
  choices.output = output;
  choices.output_from = "user";
}

// The way one thing is asked for by its extreme ("the group with the largest mass", "the
// station that has the fewest platforms", "job title with the lowest salary" said first, the
// noun singular, the "the" perhaps left out as in "origin with most flights"): true for the
// smallest; nullopt when not so asked.
std::optional<bool> OneWithTheMost(const Road& road) {
  static const RE2 kOneWith(
      R"((?:^|\bthe\s+)(?:[a-z]+\s+)?([a-z]+)\s+(?:with|that\s+has|that\s+had|having)\s+(?:the\s+)?)"
      R"((most|highest|largest|biggest|greatest|lowest|least|smallest|fewest)\b)");
  re2::StringPiece noun, word;
  if (!RE2::PartialMatch(road.lowered, kOneWith, &noun, &word) || noun.ends_with("s") ||
      noun == "one" || IsStopWord(std::string_view(noun.data(), noun.size()))) {
    return std::nullopt;
  }
  return word == "lowest" || word == "least" || word == "smallest" || word == "fewest";
}

// True when a superlative, with at most one word after it, stands right before the singular
// name of the one grouping: "the highest paid job title", "the lowest rated film", "biggest
// source of net generation".
bool SuperlativeBeforeGrouping(const Road& road) {
  static const RE2 kSuperlative(
      R"(\b(?:highest|lowest|best|worst|most|least|top|biggest|largest|greatest|smallest|leading))"
      R"((?:[\s-]+[a-z]+)?\s+$)");
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() != 1 || !groupings.front().grain.empty()) return false;
  const std::string name = Words(groupings.front().column);
  for (const auto& [start, end] : WordIndex(road.lowered, name)) {
    if (end != start + name.size()) continue;  // a plural ranks them all
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kSuperlative)) return true;
  }
  return false;
}

void ReadWhich(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.output != "ranking" || choices.top) return;
  if (!road.out.wants_rank) {
    // A ranking read from the grouping alone still asks for the one thing said singular.
    if (const std::optional<bool> low = OneWithTheMost(road);
        low && choices.groupings.size() == 1) {
      choices.top = Top{.n = 1, .asc = *low, .from = "user"};
    }
    return;
  }
  if (!Contains(road.lowered, "which") && !road.grain_asked && !WhatNamesGrouping(road) &&
      !OneWithTheMost(road) && !SuperlativeBeforeGrouping(road)) {
    return;
  }
  choices.top = Top{.n = 1, .asc = road.out.rank_asc, .from = "user"};
}

// "Lost against the Lions" over a table of games says who the game was played against, not a
// change: when "against" is the question's only change word and the table has an opponent
// column, the word is taken and no change is asked for.
void ReadAgainstAsOpponent(Road& road, const VTable* table) {
  if (!road.change_from_words_only || table == nullptr) return;
  if (std::none_of(table->Columns().begin(), table->Columns().end(), OpponentColumn)) return;
  const std::vector<std::pair<size_t, size_t>> against = WordIndex(road.lowered, "against");
  if (against.empty() || ChangeWordOutside(road, against)) return;
  for (const auto& [start, end] : against) road.Take(start, end);
  road.out.wants_change = false;
}

// "how much rain fell in May": "fell" right after a figure asked with "how much" says how the
// amount came, not that it changed, and is set aside with the verbs of conditions; "how much did
// the price fall" asks for the change.
void SetAsideVerbOfAmountFallen(Road& road, const std::vector<Hit>& accepted) {
  static const RE2 kHowMuch(R"(^\s*how\s+much\s+(?:the\s+)?$)");
  static const RE2 kFell(R"(^\s+(fell|fall|falls|fallen)\b)");
  for (const Hit& hit : accepted) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || column->kind != "number" ||
        !RE2::FullMatch(re2::StringPiece(road.lowered.data(), hit.a), kHowMuch)) {
      continue;
    }
    re2::StringPiece verb;
    const std::string_view after = std::string_view(road.lowered).substr(hit.b);
    if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kFell, &verb)) continue;
    const size_t start = road.OffsetOf(verb);
    road.condition_verbs.emplace_back(start, start + verb.size());
  }
}

// The words that ask for the most or the least of something.
bool IsRankWord(std::string_view lower_word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "top",    "best",  "most",   "highest", "largest",  "biggest", "leading",
      "bottom", "worst", "lowest", "least",   "smallest", "fewest",  "greatest"};
  return kWords.contains(lower_word);
}

// "last" and "previous" free of any period ("the last price of AAPL") pick one row in time,
// which a single figure over all the rows does not answer.
bool IsEdgeWord(std::string_view lower_word) {
  return lower_word == "last" || lower_word == "previous";
}

// A count of what the table holds is often said with words about the table itself ("how many
// albums are listed", "the number of players in the table", "how many times did Canada
// appear", "how many strikes happened at night", "what share of them occurred at dawn", with the
// common misspellings "happend" and "occured"): they say where, not which.
void TakeCountFillers(Road& road) {
  static const RE2 kFillers(
      R"(\b(listed|shown|recorded|appears?|appeared|occurs?|occurr?ed|happen|happens|happene?d|t(?:ook|ake|akes)\s+place|(?:in|on)\s+(?:the|this)\s+(?:table|list|chart))\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool counts_only =
      !measures.empty() && std::all_of(measures.begin(), measures.end(), [](const Measure& m) {
        return m.agg == "count" || m.agg == "count_distinct";
      });
  const std::string& output = road.out.choices.output;
  if (!counts_only || (output != "number" && output != "share")) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece words;
  while (RE2::FindAndConsume(&rest, kFillers, &words)) {
    road.TakeIfFree(words);
  }
  // "how many trees were measured", "how many readings were taken": said in the passive of what
  // the rows are, a verb of observing says how the table was made, not which rows count. Verbs
  // of tallying people ("surveyed", "counted") are left to the tables of counts they describe.
  static const RE2 kObserved(
      R"(\b(?:were|was|are|is|been)\s+(measured|tested|observed|studied|examined|taken|)"
      R"(collected|logged|registered|reported|included|entered|checked|monitored|weighed|timed|)"
      R"(tracked)\b)");
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kObserved, &words)) {
    road.TakeIfFree(words);
  }
  // "how many tickets came in during January", "how many orders did we receive in March": a
  // verb of the rows arriving, said before the time they arrived in or closing the question,
  // says how each row came to be, not which rows count.
  static const RE2 kArrived(
      R"(\b(c(?:ame|omes?)\s+in|(?:did|do)\s+(?:we|you|i)\s+(?:receive|get)|(?:were|was)\s+)"
      R"(received)(?:\s+(?:in|during|on|since|between|before|after|from|last|this)\b|\s*\??\s*$))");
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kArrived, &words)) {
    road.TakeIfFree(words);
  }
}

// True for a stop word with "is" run on ("what's", "there's"), which says no more than the word.
// People often type the question words without the apostrophe ("whats the total"); only those
// few are read so, as a plural such as "dos" or "ins" may be a value.
bool StopWordWithIs(std::string_view lower_word) {
  for (const std::string_view run_on : {"whats", "hows", "whos", "thats", "theres"}) {
    if (lower_word == run_on) return true;
  }
  for (const std::string_view ending : {std::string_view("'s"), std::string_view("\u2019s")}) {
    if (lower_word.size() > ending.size() && lower_word.ends_with(ending)) {
      return IsStopWord(lower_word.substr(0, lower_word.size() - ending.size()));
    }
  }
  return false;
}

// A sum nobody asked for, over figures that stand alone (ratings, ages, temperatures: "rating
// by distributor"), is their average once every other reading had its say: those readings take
// a sum as the sign that no aggregation was said. Not beside a word asking for the most or the
// least, whose own readings answer it.
void AverageFiguresThatStandAlone(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Rows named one by one and grouped by the names ("A or B") each hold their own figure.
  const Choices& choices = road.out.choices;
  for (const Grouping& grouping : choices.groupings) {
    for (const Filter& filter : choices.filters) {
      if (EqualFold(filter.column, grouping.column)) return;
    }
  }
  for (Measure& measure : road.out.choices.measures) {
    if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
        !measure.over.empty()) {
      continue;
    }
    const VColumn* column = table->Column(measure.column);
    // Places in a ranking ("T3") are averaged only where the question says so: a figure asked
    // of places with no word of how is left for the check to refuse.
    if (column == nullptr || column->kind != "number" || column->text_number == kTiedRankUnit ||
        (FiguresAddUp(*column) && !(choices.period && CalledALevel(road, measure)) &&
         !CalledALevelByItsNoun(road, *column, measure))) {
      continue;
    }
    const auto at = std::find_if(road.measure_at.begin(), road.measure_at.end(),
                                 [&](const auto& entry) { return entry.first == measure.column; });
    if (at == road.measure_at.end()) continue;
    // "The highest temperature" of a group is its largest reading, not its average; so is "the
    // least altitude", as such figures are never added up. A total said stays a total, which
    // the check refuses.
    static const RE2 kMostBefore(R"((?:^|\W)(?:most|least|fewest)\s+$)");
    static const RE2 kTotalBefore(R"((?:^|\W)(?:total|sum\s+of(?:\s+the)?|combined)\s+$)");
    const re2::StringPiece before(road.lowered.data(), at->second);
    if (RE2::PartialMatch(before, kTotalBefore)) continue;
    if (ExtremeWordBefore(road, at->second) || RE2::PartialMatch(before, kMostBefore)) {
      if (road.out.wants_rank) measure.agg = road.out.rank_asc ? "min" : "max";
      continue;
    }
    // An average of places is asked by name ("average finish") or not at all: "the most
    // players place" counts players, and the total stays for the check to refuse.
    if (NamesPlaceInOrder(Words(column->name))) continue;
    measure.agg = "avg";
  }
}

// True when a two-letter stop word is written in capitals in a question that is not, is a code
// of a country or a US state ("US", "IN", "OR") and the table has a column of such places whose
// values are not sampled: the code may be one of them ("which US state" over country, state),
// not the pronoun, so it is left for a look-up to say.
bool StopWordAsCode(const Road& road, const VTable* table, std::string_view word) {
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto small = [](char c) { return c >= 'a' && c <= 'z'; };
  if (table == nullptr || word.size() != 2 || !std::all_of(word.begin(), word.end(), capital) ||
      std::none_of(road.question.begin(), road.question.end(), small)) {
    return false;
  }
  static const RE2 kCountries(R"(\b(?:country|countries|nation)\b)");
  static const RE2 kStates(R"(\b(?:state|states)\b)");
  const bool country = !PlaceNamesOf(PlaceKind::kCountry, word).empty();
  const bool state = !PlaceNamesOf(PlaceKind::kUsState, word).empty();
  return std::any_of(table->Columns().begin(), table->Columns().end(), [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal || !column.samples.empty()) {
      return false;
    }
    const std::string words = Words(column.name);
    return (country && RE2::PartialMatch(words, kCountries)) ||
           (state && RE2::PartialMatch(words, kStates));
  });
}

// A lone letter is mostly noise (a stray key, the "s" of a split possessive), but over a column
// of one-letter cells ("the frequency of z" over letters) it names a row no step read: passing
// over it would answer for every row.
bool LetterNamesCell(const VTable* table, std::string_view lower) {
  if (table == nullptr || lower.size() != 1 || lower == "a" || lower == "i" ||
      !absl::ascii_isalpha(static_cast<unsigned char>(lower.front()))) {
    return false;
  }
  return std::any_of(table->Columns().begin(), table->Columns().end(), [&](const VColumn& column) {
    return column.kind == "text" && !column.hidden &&
           std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
             return cell.size() == 1 &&
                    absl::ascii_tolower(static_cast<unsigned char>(cell.front())) == lower.front();
           });
  });
}

void ReadLeftovers(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  // A ranking word over a single figure asks for the one thing with the most, which the
  // figure does not say ("who had the most caps").
  const bool single_figure = choices.groupings.empty() && choices.output == "number";
  const auto says_not = [](const Filter& filter) {
    return filter.op == "!=" || filter.op == "not_in" || filter.op == "is_null";
  };
  const bool negated = std::any_of(choices.filters.begin(), choices.filters.end(), says_not) ||
                       std::any_of(choices.share_of.begin(), choices.share_of.end(), says_not);
  // "current" before a period ("the current year") says when; before anything else ("the
  // current communes", "current members") it keeps some of the rows, which no step read.
  static const RE2 kCurrentThing(
      R"(\bcurrent\s+(?:(year|years|month|months|quarter|quarters|week|weeks|day|days|fy|financial|fiscal|calendar|period|date)\b)?)");
  bool current_keeps_rows = false;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece period_word;
  while (RE2::FindAndConsume(&rest, kCurrentThing, &period_word)) {
    if (period_word.empty()) current_keeps_rows = true;
  }
  // "last" before a verb of a time ("last updated", "last seen") names that time, not a row.
  static const RE2 kLastDone(
      R"(\b(?:last|previous)\s+(?:[a-z]+ed|seen|done|run|paid|sold|held|won|made|met|set)\b)");
  const bool edge_names_time = single_figure && RE2::PartialMatch(road.lowered, kLastDone);
  for (std::string& word : SplitWords(road.question, road.taken)) {
    const std::string lower = LowerKeepOffsets(word);
    if (lower == "current" && current_keeps_rows) {
      road.out.leftover.push_back(std::move(word));
      continue;
    }
    // An average that no measure took leaves the reading unsure of what it adds up, and a
    // number that no step took is a condition it would leave out ("more than 60 points").
    // A negation no step read would turn the answer round: it is passed over only beside a
    // condition that says it (the steps reading "not in Texas" leave the word free).
    // "never" and a negated verb ("aren't", "didn't") say the same as "not".
    const bool said_not = lower == "never" || lower.ends_with("n't") || lower.ends_with("n\u2019t");
    if (said_not && negated) continue;
    const bool negation = (lower == "not" || lower == "without") && !negated;
    const bool stop =
        IsStopWord(lower) && !negation && !said_not && !IsAggregationWord(lower) &&
        !(single_figure && (IsRankWord(lower) || (IsEdgeWord(lower) && !edge_names_time))) &&
        !StopWordAsCode(road, table, word);
    // The possessive ending of a name the reading took ("Asloum's") says nothing more.
    const bool possessive = lower == "'s" || lower == "\u2019s";
    if (stop || possessive || StopWordWithIs(lower) ||
        (lower.size() < 2 && !IsNumber(lower) && !LetterNamesCell(table, lower))) {
      continue;
    }
    road.out.leftover.push_back(std::move(word));
  }
}

// A word the reader passed over that is also a value of the chosen table ("annual" as a grain
// and a billing cycle, "US" as a stop word and a country, "Growth" as a change word and a plan)
// may be a filter the reading lacks: such a reading is unsure and is not answered on its own.
// Returns false, with a hint, when so.
// True when `value` is a short code written in capitals ("IN", "OR", "ME") and every place the
// question says `word` is in lower case right before words the reading took ("in TX", "or
// Ohio", "in the UK"): a preposition or conjunction there, not the code. "the us" at the end
// stays unsure.
bool PrepositionBeforeTaken(const Road& road, std::string_view word, std::string_view value) {
  if (value.size() > 3 ||
      std::any_of(value.begin(), value.end(), [](char c) { return !(c >= 'A' && c <= 'Z'); })) {
    return false;
  }
  const std::string_view question = road.question;
  bool seen = false;
  for (size_t at = question.find(word); at != std::string_view::npos;
       at = question.find(word, at + 1)) {
    const size_t end = at + word.size();
    const bool whole =
        (at == 0 || question[at - 1] == ' ') && (end < question.size() && question[end] == ' ');
    // A preposition left at the end ("what state is it in?") names nothing.
    const bool stranded = (at > 0 && question[at - 1] == ' ') &&
                          question.find_first_not_of(" ?.!", end) == std::string_view::npos &&
                          (word == "in" || word == "at" || word == "on" || word == "from");
    seen = seen || stranded;
    if (!whole) continue;
    size_t next = question.find_first_not_of(' ', end);
    if (next != std::string_view::npos && question.substr(next).starts_with("the ")) {
      next = question.find_first_not_of(' ', next + 4);
    }
    if (next == std::string_view::npos || road.Free(next, next + 1)) return false;
    seen = true;
  }
  return seen;
}

// True when the reading already leaves out the rows of `value` (a "Total" row), as standing
// for all the others or by keeping other values of its column: the word "total" then asks for
// the sum of the rows kept.
bool LeftOutAsRowOfAll(const Choices& choices, std::string_view column, std::string_view value) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const bool holds =
        std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& cell) {
          return cell.is_string() && cell.get<std::string>() == value;
        });
    if (filter.column != column) return false;
    if (filter.op == "not_in") return filter.from == "default" && holds;
    return (filter.op == "=" || filter.op == "in") && !holds;
  });
}

// True when every "all" or "every" of the question stands right before the rows' noun ("across
// all heroes"): it says the rows are all taken, never a value of the same spelling.
bool QuantifiesRowsOnly(const Road& road, std::string_view word) {
  if (word != "all" && word != "every") return false;
  static const RE2 kBeforeNoun(R"(\b(?:all|every)\b\s*(?:(?:the|of\s+the)\s+)?())");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  bool seen = false;
  while (RE2::FindAndConsume(&rest, kBeforeNoun, &noun)) {
    const size_t at = road.OffsetOf(noun);
    const bool rows = std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                                  [&](const auto& span) { return span.first == at; });
    if (!rows) return false;
    seen = true;
  }
  return seen;
}

bool SureOfPassedWords(Road& road, const VTable* table) {
  if (table == nullptr) return true;
  std::vector<std::string> passed;
  if (!road.grain_word.empty()) passed.push_back(road.grain_word);
  for (const std::string& word : SplitWords(road.question, road.taken)) {
    std::string lower = LowerKeepOffsets(word);
    // A change word the reading acted on was not passed over.
    if (road.out.wants_change && IsChangeWord(lower)) continue;
    if (IsStopWord(lower) && std::find(passed.begin(), passed.end(), lower) == passed.end()) {
      passed.push_back(std::move(lower));
    }
  }
  if (passed.empty()) return true;
  size_t longest = 0;
  for (const std::string& word : passed) longest = std::max(longest, word.size());
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    for (const std::string& sample : column.samples) {
      const std::string_view value = Trim(sample);
      if (value.size() > longest) continue;
      for (const std::string& word : passed) {
        if (!EqualFold(value, word) || PrepositionBeforeTaken(road, word, value) ||
            QuantifiesRowsOnly(road, word) ||
            LeftOutAsRowOfAll(road.out.choices, column.name, sample)) {
          continue;
        }
        road.out.hints.push_back(StrCat("“", word, "” may also be a value of ", column.name));
        return false;
      }
    }
  }
  return true;
}

// True when the question asks for a person or a thing ("who had ...", "which team ...") but the
// reading gives one figure for everything, or cuts a figure to a top N without naming what
// is ranked ("at least 5 goals").
bool AnswersAnotherQuestion(const Road& road) {
  const Choices& choices = road.out.choices;
  // A gap's top, or a yes or no's, says which way its two figures are set (ReadGapOfTwoColumns).
  if (!choices.groupings.empty() || choices.output == "list" || choices.output == "difference" ||
      choices.output == "yes_no") {
    return false;
  }
  // A top on one figure over two periods names the period above (ReadWhichOfTwoPeriods).
  if (choices.top) return !(choices.compare && choices.output == "comparison");
  const std::string_view lowered = road.lowered;
  const size_t start = lowered.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view opening = lowered.substr(start);
  if (WhichIsTheExtremeFigure(road)) return false;
  if (road.edge_time_asked && opening.starts_with("which ")) return false;
  return opening.starts_with("who ") || opening.starts_with("whom ") ||
         opening.starts_with("whose ") || opening.starts_with("which ");
}

bool IsComplete(const Parsed& out, bool chosen) {
  const Choices& choices = out.choices;
  if (!out.leftover.empty() || !chosen) return false;
  const bool figures =
      !choices.measures.empty() || (choices.output == "list" && !choices.columns.empty());
  if (!figures) return false;
  if (out.wants_share && choices.output != "share") return false;
  return !out.wants_change || choices.compare.has_value() || choices.output == "trend";
}

}  // namespace

bool OpponentColumn(const VColumn& column) {
  static const RE2 kName(R"((?i)\b(opponents?|opposing|opposition|against|rivals?|versus|vs)\b)");
  return column.kind == "text" && !column.hidden && RE2::PartialMatch(Words(column.name), kName);
}

std::string PrefixBefore(const Road& road, size_t at) {
  const size_t from = at > kMeasurePrefixBytes ? at - kMeasurePrefixBytes : 0;
  return Lower(Trim(road.question.substr(from, at - from)));
}

void ReadTerms(Road& road) {
  const std::vector<const VTable*> views = NamedViews(road.vocab, road.lowered);
  const TermHits found = FindHits(road, views);
  Chosen chosen = ChooseTable(road, views, found.hits);
  DropScaleWordsOfNumbers(road, chosen.accepted);
  KeepCollectionNamesFree(road, chosen.table, chosen.accepted);
  DropGrainInsideName(road, chosen.accepted);
  DropShareInsideName(road, chosen.accepted);
  DropRunUnit(road, chosen.accepted);
  for (const Hit& hit : chosen.accepted) road.Take(hit.a, hit.b);
  TakeRunWords(road);
  TakeRankedPlace(road);
  TakeRunningOfTimes(road, chosen.accepted);
  Choices& choices = road.out.choices;
  if (chosen.table != nullptr) {
    choices.table = chosen.table->ref;
    choices.table_from = "dictionary";
  }
  std::vector<Hit> values = OfKind(chosen.accepted, "value");
  ReadChart(road);
  std::vector<Hit> measures = OfKind(chosen.accepted, "measure");
  std::deque<Term> percent_terms;
  ReadPercentColumnNamed(road, chosen.table, chosen.accepted, measures, percent_terms);
  std::vector<Hit> columns = OfKind(chosen.accepted, "column");
  std::deque<Term> singular_terms;
  ReadSingularCountedAfterOne(road, chosen.table, chosen.accepted, columns, singular_terms);
  for (const std::vector<Hit>* hits : {&measures, &columns}) {
    for (const Hit& hit : *hits) {
      if (hit.term->col != nullptr && hit.term->col->kind == "number") {
        road.figures.push_back({.start = hit.a, .end = hit.b, .column = hit.term->col->name});
      }
    }
  }
  WidenTotalsOverWhatTheyCount(road, chosen.table, measures, columns);
  ReadCompassBound(road, chosen.table, measures, columns);
  ReadDensityBound(road, chosen.table, measures, columns);
  ReadCodesAfterColumns(road, columns);
  ReadStatusWordsOfColumns(road, chosen.table, columns);
  std::deque<Term> cells_in_full;
  ReadCellsInFull(road, chosen.table, chosen.accepted, columns, values, cells_in_full);
  ReadIdNumbers(road, chosen.table, columns);
  ReadNumberedRow(road, chosen.table);
  ReadColumnsCompared(road, chosen.table, measures, columns);
  ReadNumberConditions(road, measures);
  ReadNumberConditions(road, columns);
  DropShareOfPercentBounds(road);
  ReadSettingNumbers(road, chosen.table, measures);
  ReadSettingNumbers(road, chosen.table, columns);
  ReadNumberedLabels(road, chosen.table, measures);
  ReadNumberedLabels(road, chosen.table, columns);
  ReadOrdinalLabels(road, chosen.table, measures);
  ReadOrdinalLabels(road, chosen.table, columns);
  ReadNumberedTimes(road, chosen.table);
  ReadBoundOfOneDuration(road, chosen.table);
  ReadConditionOnVerbFigure(road, chosen.table);
  ReadAmountOfNounBound(road, chosen.table, measures, columns);
  ReadNamedFigureComparative(road, chosen.table, measures, columns);
  ReadBoundInUnit(road, chosen.table, measures, columns, values);
  ReadComparativeBound(road, chosen.table);
  ReadHeatBound(road, chosen.table);
  ReadDegreesBound(road, chosen.table);
  ReadComparativeAroundFigure(road, chosen.table, measures, columns);
  ReadConditionOnOnlyFigure(road, chosen.table);
  ReadRangeOnOnlyFigure(road, chosen.table);
  TakeAreaUnitsOfBounds(road, chosen.table);
  ReadSignOfFigure(road, chosen.table, measures, columns);
  ReadWordConditions(road, chosen.table);
  ReadHyphenCounts(road, chosen.table, measures, columns);
  ReadTradeConditions(road, chosen.table, measures, columns);
  TakeMeasuringNounsOfFigures(road, chosen.table);
  DropColumnRestatingValue(road, columns, values);
  ReadMeasures(road, measures);
  if (chosen.table != nullptr) {
    ReadColumns(road, *chosen.table, columns, values, !OfKind(chosen.accepted, kRowNoun).empty());
  }
  ReadOwnerBeforeFigure(road, chosen.table);
  ReadMentionedColumns(road, chosen.table);
  ReadColumnInBrackets(road, chosen.table);
  ReadAgainstAsOpponent(road, chosen.table);
  ReadFigureHeads(road, chosen.table);
  ReadAverageOfTheFileName(road, chosen.table);
  ReadExtremeOfTwoNames(road, chosen.table);
  if (road.change_from_words_only) {
    SetAsideVerbOfAmountFallen(road, chosen.accepted);
    std::vector<std::pair<size_t, size_t>> named = road.values_beside;
    named.insert(named.end(), road.condition_verbs.begin(), road.condition_verbs.end());
    for (const Hit& hit : chosen.accepted) named.emplace_back(hit.a, hit.b);
    if (!ChangeWordOutside(road, named)) road.out.wants_change = false;
  }
  ReadDateAsked(road, chosen.table);
  ReadDayGrainOfDayRows(road, chosen.table);
  ReadQuarterGrain(road, chosen.table);
  ReadMonthGrain(road, chosen.table);
  ReadGrainGrouping(road, chosen.table);
  ReadMonthOfYearGrain(road, chosen.table);
  ReadValuesOfTwoColumns(road, chosen.table, values, found.hits);
  PlaceWinnerOfVerb(road, chosen.table);
  ReadValues(road, values);
  ReadMarkedValues(road, chosen.table, values);
  PassOverRowWordsOfValues(road, chosen.table, values);
  ReadDecoratedValues(road, chosen.table);
  TakeVerbOfMedalWon(road, chosen.table);
  // The outcome readers pass over the words after a row noun ("games ended in a").
  std::vector<Hit> nouns = OfKind(chosen.accepted, kRowNoun);
  DropRowNounsSetAgainstValues(road, chosen.table, values, found.hits, nouns);
  for (const Hit& noun : nouns) road.row_nouns.emplace_back(noun.a, noun.b);
  ReadFinalsOutcomes(road, chosen.table);
  ReadResultWords(road, chosen.table);
  ReadOutcomesCounted(road, chosen.table);
  TakeRunUnitLeft(road);
  ReadTextPatterns(road, chosen.table);
  ReadNamedWithinNames(road, chosen.table);
  ReadWordsWithinCells(road, chosen.table);
  ReadWordInNamedColumn(road, chosen.table);
  ReadItemOfListedCells(road, chosen.table);
  ReadPlaceValues(road, chosen.table);
  ReadPlaceCodes(road, chosen.table);
  ReadStatusInitials(road, chosen.table);
  ReadCompanyTickers(road, chosen.table);
  ReadDayOfYearlessDays(road, chosen.table);
  ReadMonthOfYearlessDays(road, chosen.table);
  ReadDayOfDatesOfOneYear(road, chosen.table);
  ReadAged(road, chosen.table);
  TakeAgedBeforeAgeGroup(road, chosen.table, values);
  ReadPlaceAdjectives(road, chosen.table);
  ReadPlaceOfNationals(road, chosen.table);
  ReadOrderVerbs(road, chosen.table);
  ReadMeasureVerb(road, chosen.table);
  ReadMeasureWords(road, chosen.table, nouns);
  ReadOnlyFigureAsked(road, chosen.table);
  ReadBareTotals(road, chosen.table);
  ReadPriceOfOne(road, chosen.table);
  ReadNounsAsColumns(road, nouns, found.hits);
  ReadGivenColumns(road, chosen.table, values);
  ReadRowCount(road, chosen.table, nouns, found.hits);
  ReadCountNoun(road, chosen.table);
  ReadCountOfVerbFigure(road, chosen.table);
  ReadFreeRowNouns(road, chosen.table, values);
  ReadPeopleAnEventBefell(road, chosen.table);
  ReadCountedColumn(road, chosen.table, nouns);
  ReadCountColumn(road, chosen.table);
  ReadTotalWordBesideTotalRow(road, chosen.table);
  ReadTotalOfNamedFigure(road, chosen.table);
  ReadMedalCountBound(road, chosen.table);
  ReadRowsOfMedalBound(road, chosen.table);
  ReadMedalTotal(road, chosen.table);
  ReadPartsAddedUp(road, chosen.table);
  ReadLongestHeld(road, chosen.table);
  ReadListedPartsAddedUp(road, chosen.table);
  ReadAggregateNamedFigure(road, chosen.table);
  ReadMeasuringNounAsOnlyFigure(road, chosen.table);
  ReadQuartersOfDatesOfOneYear(road, chosen.table);
  ReadPeriodChoice(road);
  ReadYearsCompared(road);
  ReadFiscalYearColumn(road, chosen.table);
  ReadBoundOnYearColumn(road, chosen.table);
  ReadPeriodAsYearColumn(road, chosen.table);
  ReadPeriodInColumns(road, chosen.table);
  ReadYearBeforeYearNoun(road, chosen.table, chosen.accepted);
  ReadTwoYearsOfGap(road, chosen.table);
  ReadYearsOrOnYearColumn(road, chosen.table);
  ReadTotalOfTwoYears(road, chosen.table);
  ReadYearSaidAfterFrom(road, chosen.table);
  ReadPeriodOnDateParts(road, chosen.table);
  ReadYearMonthPeriod(road, chosen.table);
  ReadQuarterParts(road, chosen.table);
  ReadYearFilter(road, chosen.table);
  SettleQuarterGrain(road, chosen.table);
  SettleMonthGrain(road, chosen.table);
  ReadYearsOrOnYearColumn(road, chosen.table);
  ReadMonthOfEveryYear(road, chosen.table);
  ReadMonthNumbers(road, chosen.table);
  ReadWeekdaysOfEveryWeek(road, chosen.table);
  ReadFlagAdjective(road, chosen.table, nouns);
  ReadFlagNoun(road, chosen.table);
  ReadFlagWords(road, chosen.table, values);
  ReadHowRowsCame(road, chosen.table);
  ReadEventVerbs(road, chosen.table);
  ReadNoneOf(road, chosen.table);
  ReadNotFinished(road, chosen.table);
  ReadEntityOfRows(road, chosen.table, nouns);
  ReadLabelOfRows(road, chosen.table, nouns);
  ReadSubjectOfSuperlative(road, chosen.table);
  ReadTopRowsOfTheirNoun(road, chosen.table, nouns);
  ReadWhoWonTheMost(road, chosen.table);
  ReadDoerOfMostRows(road, chosen.table);
  ReadWhoWonMostOften(road, chosen.table);
  ReadWhoHasTheMost(road, chosen.table);
  ReadRowWithTheMost(road, chosen.table);
  ReadWhoEarnsTheMost(road, chosen.table);
  ReadWhoOfPeople(road, chosen.table);
  ReadWhichValueHasTheMost(road, chosen.table);
  ReadValueNamingItsColumn(road, chosen.table);
  ReadMostOfAValue(road, chosen.table, values);
  ReadMoreOfAValue(road, chosen.table, values);
  ReadFigureHeldAsPercent(road, chosen.table);
  ReadCountAtExtreme(road, chosen.table);
  TakePeopleOfAttendance(road, chosen.table);
  ReadNounBeforeRecords(road, chosen.table);
  ReadOutput(road);
  ShowRowsByTheirName(road, chosen.table);
  ShowRowsByTheirKey(road, chosen.table);
  ReadFigureOfTheRow(road, chosen.table);
  ReadShareOfThings(road, chosen.table, chosen.accepted);
  ReadPeopleOfShareOfCombinations(road, chosen.table);
  ReadParticipleAsFigureAboveZero(road, chosen.table);
  ReadShareOfRows(road, chosen.table, nouns);
  ReadRateOfFlag(road, chosen.table);
  ReadShareOfFigure(road, chosen.table, chosen.accepted);
  TakeWordsOfShareRead(road);
  ReadShareOfFigureByThings(road, chosen.table, chosen.accepted);
  KeepShareToRowsWithFigure(road, chosen.table);
  ReadAveragePerThing(road, chosen.table);
  ReadCountNounPerPeriod(road, chosen.table);
  ReadTotalOfAll(road);
  ReadAggregateWords(road, chosen.table, chosen.accepted);
  ReadExtremeOfAny(road);
  ReadExtremeAmongAll(road, chosen.table);
  ReadWhich(road);
  ReadAverageAcrossRanked(road);
  ReadColumnCountedUnderMost(road, chosen.accepted, nouns);
  ReadMostOfThings(road, chosen.table, chosen.accepted);
  ReadDifferentPeople(road, chosen.table);
  ReadRankedByNumberOfThings(road, chosen.table, chosen.accepted);
  ReadMakingVerb(road, nouns);
  JoinNameWordBeforeFigure(road, chosen.table);
  ReadCompassExtreme(road, chosen.table, nouns);
  ReadNamedSuperlative(road, chosen.table, nouns);
  ReadWhoAtSuperlative(road, chosen.table);
  ReadTopScorer(road, chosen.table);
  ReadExtremeSaidAroundFigure(road, chosen.table);
  ReadExtremeFigure(road, chosen.table);
  ReadOneFigureAtItsExtreme(road, chosen.table);
  ReadTemperatureExtreme(road, chosen.table);
  ReadStartOrEndAtEdge(road, chosen.table, nouns);
  TakeTradedThingSubject(road, chosen.table);
  ReadGroupOfCode(road, chosen.table);
  ReadExtremeOfAnyRow(road, chosen.table);
  TakeExtremeRestatedInBrackets(road);
  ReadTimeTakenExtreme(road, chosen.table);
  TakeTimeTakenWords(road, chosen.table);
  ReadRankedTimes(road, chosen.table);
  NameWhoAtTimeExtreme(road, chosen.table);
  ReadHowLongOfExtreme(road, chosen.table);
  NameNumberedRowsAtExtreme(road, chosen.table);
  ReadTimeBounds(road, chosen.table);
  ReadDailyAverage(road, chosen.table);
  ReadDailyFigureOfRows(road, chosen.table);
  ReadDailyTotal(road, chosen.table);
  ReadYearlyAverage(road, chosen.table);
  ReadPeriodAverage(road, chosen.table);
  ReadOneRowEach(road, chosen.table);
  ReadJourneysCounted(road, chosen.table);
  ReadCompassAtTime(road, chosen.table);
  ReadWhenAtExtreme(road, chosen.table);
  ReadWhenOfNamedRows(road, chosen.table);
  ReadWhenOfNumberedRow(road, chosen.table);
  ReadCountColumnOfMost(road, chosen.table);
  ReadGroupsRankedByCounts(road, chosen.table);
  ReadCountPerGroup(road, chosen.table);
  ReadAskedInWords(road, chosen.table);
  ReadYearsHeld(road, chosen.table);
  ReadYearsLived(road, chosen.table);
  ReadMostYearsHeld(road, chosen.table);
  ReadTimeLengths(road, chosen.table);
  ReadScoreFigures(road, chosen.table);
  ReadScoreConditions(road, chosen.table);
  ReadYearsApart(road, chosen.table);
  ReadYearsLastedBefore(road, chosen.table);
  ReadYearsOlder(road, chosen.table);
  ReadYearsBetweenNamed(road, chosen.table);
  ReadYearsSpanned(road, chosen.table);
  ReadHowLong(road, chosen.table);
  ReadFigureOfTopRow(road, chosen.table);
  ReadFinishingPlace(road, chosen.table);
  ReadNthPlace(road, chosen.table);
  ReadPlaceBound(road, chosen.table);
  ReadEitherValue(road, chosen.table);
  ReadWhereOfEdgeRow(road, chosen.table);
  ReadRowOrder(road, chosen.table);
  ReadWinnerNextInTime(road, chosen.table);
  TakeVerbBeforeNeighbour(road);
  TakeWordsOfSuccession(road);
  TakeVerbOfMeetingAtPlace(road, chosen.table);
  TakeWhereOfPlaceShown(road, chosen.table);
  ReadNextInTime(road, chosen.table);
  ReadNextOfStatedRow(road, chosen.table);
  ReadNeighbourInOrder(road, chosen.table);
  ReadEdgeOfTime(road, chosen.table);
  ReadCodeOfNoun(road, chosen.table, chosen.accepted);
  ReadNounBeforeBareId(road, chosen.table);
  ReadWhichNounOfBareIds(road, chosen.table);
  ReadEdgeOfNamedDate(road, chosen.table);
  ReadAttributeByVerb(road, chosen.table, nouns);
  LetWhenAskForTimeNamed(road, chosen.table);
  LetWhenAskForPlainTime(road, chosen.table);
  LetWhereAskForPlace(road, chosen.table);
  // "who started to reign in 1702": the year of a span's edge picks the rows the look-up shows.
  ReadYearOfSpanEdge(road, chosen.table);
  ReadLookup(road, chosen.table);
  ReadWhoWon(road, chosen.table);
  ReadWinsOfTwoCounted(road, chosen.table);
  TakeWhenOfTimeShown(road, chosen.table);
  TakeWhenOfPlainTimeShown(road, chosen.table);
  TakeWhereOfPlaceAsked(road, chosen.table);
  JoinNumbersSaidWithOr(road, chosen.table);
  JoinFigureSaidForEachValue(road, chosen.table, chosen.accepted);
  JoinWordOfferedBesideValue(road, chosen.table);
  ReadComparativeFigure(road, chosen.table);
  const std::optional<OrdinalPair> ordinal_pair = JoinOrdinalPlaces(road, chosen.table);
  ReadWhichOfTwoYears(road, chosen.table);
  ReadMonthsOfferedOnDate(road, chosen.table);
  TakeVerbOfFigureSold(road, chosen.table);
  ReadJourneysCompared(road, chosen.table);
  ReadJourneysOfTwoOptions(road, chosen.table);
  ReadWhichOfTwo(road, chosen.table, chosen.accepted);
  ReadRowsOfTwoCounted(road, chosen.table, chosen.accepted);
  ReadValuesCompared(road, chosen.table);
  LetGoOfTimeAsFigure(road, chosen.table);
  ReadWhichOfTwoInTime(road, chosen.table);
  ReadEitherOfTwoInTime(road, chosen.table, chosen.accepted);
  TakeWordsOfComingAbout(road, chosen.table);
  ReadTwoNumbersOfOneColumn(road, chosen.table);
  const std::optional<GapRowsSaid> gap_rows = SayRowsOfGap(road, chosen.table, chosen.accepted);
  ReadGapOfTwo(road, chosen.table, chosen.accepted);
  SettleRowsOfGap(road, gap_rows);
  ReadGapOfTwoColumns(road, chosen.table, chosen.accepted);
  ReadGapOfNumberedColumns(road, chosen.table);
  ReadGapOfTwoPeriods(road, chosen.table);
  ReadGapOfTwoYearRows(road, chosen.table);
  TakeAggregateSaidAgain(road);
  ReadYesOrNoOfTwo(road, chosen.table, chosen.accepted);
  ReadEitherOfTwo(road, chosen.table, chosen.accepted);
  ReadRowsOfTwoSetAgainst(road, chosen.table, chosen.accepted);
  ReadFigureAgainstNumber(road, chosen.table);
  ReadRowsCountedAgainstNumber(road, chosen.table);
  SettleOrdinalPair(road, ordinal_pair);
  ReadWhichOfTwoPeriods(road, chosen.table);
  ReadEdgeOfNumbering(road, chosen.table);
  ReadFirstOrLast(road, chosen.table);
  ReadFirstOfPeopleListed(road, chosen.table);
  ReadEdgeByFigure(road, chosen.table);
  ReadFigureAtEdgeTime(road, chosen.table);
  TakeComingAboutAtEdge(road, chosen.table);
  TakeSeasonOfEdgeRow(road, chosen.table);
  TakeRowsNounAtTimeEdge(road, chosen.table);
  ReadRowAtEdgeDate(road, chosen.table, nouns);
  ReadOldest(road, chosen.table, nouns);
  TakePersonHarmedAfterAgeWord(road, chosen.table);
  ReadRankedAttributes(road, chosen.table);
  StandPlacesHighestAtSmallest(road, chosen.table);
  ReadThanNamedRow(road, chosen.table);
  TakeWordsOfSameAs(road, chosen.table);
  ReadFateParticiples(road, chosen.table);
  TakeCountFillers(road);
  TakeTerritoriesBesidePlaces(road);
  ReadFigureHad(road, chosen.table);
  ReadNounOfRowsNowCounted(road, chosen.table);
  ReadUnitPhrases(road, chosen.table);
  ReadCountedUnits(road, chosen.table);
  ReadResultVerbsBeforeExactFigures(road);
  ReadPassiveVerbOfThingsCounted(road, chosen.table);
  ReadGamesOfOutcomeColumn(road, chosen.table);
  TakeGamesBeforeWinVerb(road, chosen.table);
  TakeGettingVerbAfterWins(road, chosen.table);
  TakeVerbOfWinningRow(road, chosen.table);
  TakeVerbOfMostWon(road, chosen.table);
  TakeVerbOfHonoursList(road, chosen.table);
  ReadPlaceVerbBeforePlace(road, chosen.table);
  ReadPlainVerbs(road, chosen.table);
  TakeWordsOfTableSubject(road, chosen.table);
  ReadFirstOfValueKind(road, chosen.table);
  TakeVerbOfTakingPartAtEdge(road, chosen.table);
  ReadListedAsSaid(road, chosen.table);
  AverageFiguresThatStandAlone(road, chosen.table);
  ReadOnlyOneDoer(road, chosen.table);
  ReadOnlyOne(road, chosen.table);
  TakeNounOfClaimedRow(road);
  ReadOtherRowsOfNamedValue(road, chosen.table);
  ReadClaimedRowCount(road, chosen.table);
  ReadLightVerbs(road, chosen.table);
  ReadAgentVerbs(road, chosen.table);
  TakeParticiplesAfterFigures(road);
  TakeNounOfParticipleFigure(road, chosen.table);
  TakeStateParticipleAfterFigure(road, chosen.table);
  ReadEmptyCells(road, chosen.table);
  ReadOpenSpans(road, chosen.table);
  ReadCellsHeldOrLacking(road, chosen.table);
  ReadColumnWordBeforeValue(road, chosen.table);
  TakeGroupWordAfterValue(road, chosen.table);
  TakeHarmVerbBeforeCause(road, chosen.table);
  PassOverTableNameSaid(road, chosen.table);
  PassOverWordOfEveryRow(road, chosen.table);
  PassOverTableNameNoun(road, chosen.table);
  ReadCountedRowPhrase(road, chosen.table);
  PassOverCollectionNames(road, chosen.table);
  ReadEventWords(road, chosen.table);
  ReadKindNouns(road, chosen.table);
  ReadProfitMargin(road, chosen.table);
  ReadQuantityVerbs(road, chosen.table);
  ReadRestatedForms(road, chosen.table);
  LeaveOutRowsOfAll(road, chosen.table);
  if (ReadEarlyYears(road, chosen.table)) {
    // "were wages higher in 1700 or 1750": an early year joined to another offers the two.
    ReadYearsOrOnYearColumn(road, chosen.table);
    ReadWhichOfTwoYears(road, chosen.table);
  }
  ReadEarlyYearSpans(road, chosen.table);
  ReadDistinctCount(road, chosen.table, found.hits);
  ReadMostCommonCount(road, chosen.table);
  ReadPeriodsCounted(road, chosen.table);
  ReadChangeSignVerb(road, chosen.table);
  ReadBiggestChangeOfFigure(road, chosen.table);
  ReadNoneOnPeriods(road, chosen.table);
  ReadPeriodTotalsCounted(road, chosen.table);
  TakeVerbOfBoundFigure(road, chosen.table);
  TakeScoringVerbOfFigure(road, chosen.table);
  ReadPeriodsOverPeriodRows(road, chosen.table);
  LeaveDaysOfThingsUnread(road, chosen.table);
  TakeBelongingOfYearsCounted(road, chosen.table);
  ReadHeadNouns(road, chosen.table, chosen.accepted);
  TakeVerbBeforeMostRows(road);
  TakeVerbOfMostRows(road, chosen.table, nouns);
  TakeSendingVerbOfMostRows(road, chosen.table);
  TakeClosingCountVerbs(road, chosen.table);
  PassOverPresenceWords(road, chosen.table);
  PassOverFillerWords(road, chosen.table);
  PassOverColumnWord(road, chosen.table);
  PassOverSeasonOfTable(road, chosen.table);
  PassOverValueGlosses(road, chosen.table, values);
  PassOverNounOfValue(road, chosen.table, values);
  PassOverRowWordBeforeId(road, chosen.table, values);
  PassOverPlaceOfJourneySide(road, chosen.table);
  ReadBlanksLeftOut(road, chosen.table);
  ReadLinkingVerbs(road, chosen.table, values);
  ReadValueVerbs(road, chosen.table, values);
  ReadVerbOfValueColumn(road, chosen.table);
  ReadWhoByColumnVerb(road, chosen.table);
  ReadVerbNamingReadColumn(road, chosen.table);
  ReadDraftVerbs(road, chosen.table);
  ReadEventVerbBeforeKeptValue(road, chosen.table);
  ReadEverydayHeads(road, chosen.table, chosen.accepted);
  NameGroupedCodeByItsName(road, chosen.table);
  ReadCountWords(road, chosen.table);
  CountThingsNumberedByColumn(road, chosen.table);
  CountColumnAfterQualifiedHowMany(road, chosen.table);
  ReadGroupCounts(road, chosen.table);
  DropGroupOfTwoOptions(road, chosen.table);
  CountKeyColumnNamed(road, chosen.table);
  ReadEitherOfKeyCounts(road, chosen.table, chosen.accepted);
  // "How many more candidates were men than women": the key counted for each is a gap asked.
  if (!road.two_rows_read) ReadGapOfTwo(road, chosen.table, chosen.accepted);
  AverageOverKeyRows(road, chosen.table);
  ReadFigureOfPlace(road, chosen.table);
  ReadFigureOfThing(road, chosen.table);
  ReadKindBeforeNames(road, chosen.table);
  ReadWhichRowsAsList(road, chosen.table, nouns);
  ReadWhichThingsAsList(road, chosen.table, nouns);
  ReadColumnValuesAsList(road, chosen.table);
  ReadBusiestAsMostRows(road, chosen.table);
  PlaceValueInCountedColumn(road);
  // A value placed in a column named for a place ("did X finish fourth") makes that name a place.
  ReadPlaceVerbBeforePlace(road, chosen.table);
  ReadAggregationsApart(road, chosen.table);
  ReadAverageNumberOfThings(road, chosen.table);
  ReadNamedValues(road, chosen.table);
  ReadRowsNamedByColumns(road, chosen.table);
  TakePeopleOfFigure(road, chosen.table);
  TakePeopleOfMostFigure(road, chosen.table);
  ReadPeopleLivingIn(road, chosen.table);
  PassOverTableSubject(road, chosen.table);
  TakeColumnWordAfterName(road, chosen.table);
  TakeButBeforeNegation(road);
  TakeWordsOfAddingUp(road);
  ReadAverageOverRowsNoun(road, chosen.table);
  ReadNoneCounted(road, chosen.table);
  ReadCountsOfCombinations(road, chosen.table);
  TakeCountingVerbOfCombinations(road, chosen.table);
  ReadFigureOfPeopleParticiple(road, chosen.table, chosen.accepted);
  ReadRankOfPeopleParticiple(road, chosen.table, chosen.accepted);
  TakePlaceTakenAsHappening(road, chosen.table);
  ReadPlaceSaidAsCondition(road, chosen.table);
  TakeVerbOfOccasionsCounted(road, chosen.table);
  TakeVerbOfFigureGained(road, chosen.table);
  TakeVerbOfTenure(road, chosen.table);
  ReadShownRows(road, chosen.table);
  TakeVerbOfEveryRowsDeath(road, chosen.table);
  ReadScoreOfSide(road, chosen.table);
  ReadWinsNotTimeOfWin(road, chosen.table);
  TakeVerbOfEdgeOccasion(road, chosen.table);
  TakeVerbOfTakingPartCounted(road, chosen.table);
  TakeVerbOfNamedWinners(road, chosen.table);
  ReadMostWonOfNamedWinners(road, chosen.table);
  TakeFormsOfTableName(road, chosen.table);
  TakeTimesOfRowCount(road, chosen.table);
  TakeWordsOfKeptValue(road, chosen.table);
  TakeEveryoneOfTotal(road);
  TakeRowNounBeforeWhich(road, chosen.table);
  ReadAverageCountPerGroup(road, chosen.table);
  ReadTotalOfOneRowsCell(road, chosen.table);
  CountRowsOfColumnTail(road, chosen.table);
  TakeNameOfShownCell(road, chosen.table);
  ReadMatchTable(road, chosen.table);
  ReadTakingsBound(road, chosen.table);
  ReadTotalOverListedRows(road, chosen.table);
  ReadGrossInPlace(road, chosen.table);
  TakeNeedVerb(road, chosen.table);
  ReadSuperlativeOfRowNoun(road, chosen.table);
  TakeNounBeforeBareIdName(road, chosen.table);
  ReadSingleRowOfRanking(road, chosen.table);
  ReadLeftovers(road, chosen.table);
  ReadTotalOfRowOfAll(road, chosen.table);
  ReadExtremesInTerms(road);
  RegroupOwnerOfRows(road, chosen.table);
  RankPlacesBestFirst(road, chosen.table);
  TopOneOfComparative(road);
  CountTimesOverHeldColumns(road);
  ReadLongestRun(road, chosen.table);
  DropGroupingsKeptToOneValue(road, chosen.table);
  ReadMonthsAsSeries(road, chosen.table);
  SettleRowsOfNumberedLabels(road);
  CountThingsByTheirNumbers(road, chosen.table);
  ReadRankedSingleFigure(road, chosen.table);
  ReadRankedPlace(road);
  ReadOptionHeldByRows(road, chosen.table);
  NoteNamesCountedOverTime(road, chosen.table);
  const bool flags_counted = CountFlaggedRowsForFlagValues(road, chosen.table);
  const bool totals_left_out = LeaveOutTotalRowsOfNegation(road, chosen.table);
  road.out.complete =
      !road.period_unplaced && !road.column_named_twice && !road.row_order_asked &&
      !GroupedByUnaskedFigure(road, chosen.table) && !OneFigureAskedByGroups(road, chosen.table) &&
      !AnswersAnotherQuestion(road) && !DoubtfulReading(road, chosen.table) &&
      !ValuesOfOneColumnApart(road) && IsComplete(road.out, chosen.table != nullptr) &&
      SureOfPassedWords(road, chosen.table) && !road.value_of_two_columns &&
      !OnlyPassedOver(road) && !road.counted_beside_counts && !road.count_column_unsure &&
      !CellAskedUnshown(road) && !FigureNamedUnused(road, chosen.accepted);
  if (RanksRowsOfOneEach(road, chosen.table)) road.out.complete = false;
  if (RanksBothOfTwoOffered(road)) road.out.complete = false;
  if (FigureRankedByFigureAgainst(road, chosen.table, chosen.accepted)) road.out.complete = false;
  if (CountryLeftUnread(road)) road.out.complete = false;
  if (road.row_subject_unsure) road.out.complete = false;
  if (road.summed_levels) road.out.complete = false;
  if (road.share_whole_unsure) road.out.complete = false;
  if (road.daily_total_unsure) road.out.complete = false;
  if (road.times_unsure) road.out.complete = false;
  if (CountsNameApartFromItsPairs(road, chosen.table)) road.out.complete = false;
  if (PeriodSaidNegated(road)) road.out.complete = false;
  if (ExtremeAskedUnclearly(road, chosen.table)) road.out.complete = false;
  if (RanksRowsByTheirNumbers(road, chosen.table)) road.out.complete = false;
  if (CountsCellsOfAPluralColumn(road, chosen.table)) road.out.complete = false;
  if (GroupedByOwnerOfRows(road, chosen.table)) road.out.complete = false;
  if (FilterOnNounOfEveryRow(road, chosen.table)) road.out.complete = false;
  if (RanksFigureBesideGroupedExtreme(road, chosen.table)) road.out.complete = false;
  if (FigureCountedByPlural(road, chosen.table)) road.out.complete = false;
  if (TwoValuesKeptAtOnce(road)) road.out.complete = false;
  if (NegatedOverRepeatedValues(road, chosen.table)) road.out.complete = false;
  if (WhenShownByNoTime(road, chosen.table)) road.out.complete = false;
  if (road.run_unread) road.out.complete = false;
  if (road.ranked_place_unread > 0) road.out.complete = false;
  if (LastWordUnread(road)) road.out.complete = false;
  NoteTimeOfEdgeRow(road, chosen.table);
  if (SharesCountedBesideShareColumn(road, chosen.table)) road.out.complete = false;
  if (FiguresListedAsGroups(road, chosen.table)) road.out.complete = false;
  if (SumsTimeOfEvent(road, chosen.table)) road.out.complete = false;
  if (!WeighRowsOfTally(road, chosen.table)) road.out.complete = false;
  if (OutcomeCountedOfNoCount(road, chosen.table)) road.out.complete = false;
  if (BoundReadAsEqualValue(road)) road.out.complete = false;
  if (HarmedCountedAsRows(road, chosen.table)) road.out.complete = false;
  if (FigureOfEachReadAsOne(road, chosen.table)) road.out.complete = false;
  if (CountsTheTwoBetween(road)) road.out.complete = false;
  if (GapAskedUnread(road)) road.out.complete = false;
  if (!totals_left_out) road.out.complete = false;
  if (!flags_counted) road.out.complete = false;
  if (CountsTotalRowsPicked(road, chosen.table)) road.out.complete = false;
  if (chosen.table != nullptr && (MonthOfManyYearsRanked(road, *chosen.table) ||
                                  MostOfARowFigureOverRepeatedGroups(road, *chosen.table) ||
                                  SizeOfOneRowCounted(road, *chosen.table))) {
    road.out.complete = false;
  }
  if (GroupsFigureSaidAddedUp(road, chosen.table)) road.out.complete = false;
  KeepValuesOfColumns(road);
}

}  // namespace ks::answer::internal
