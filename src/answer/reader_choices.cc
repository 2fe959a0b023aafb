// The second half of the question reader: the vocabulary's terms found in the question, the
// choice of one table by scoring, and the choices filled from what was found.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/chart.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr int kMentionBonus = 50;
constexpr size_t kMeasurePrefixBytes = 12;
constexpr size_t kScatterMeasures = 3;
constexpr size_t kFromToBytes = 8;

int KindRank(std::string_view kind) {
  if (kind == "view") return 0;
  if (kind == "measure") return 1;
  if (kind == "column") return 2;
  return 3;
}

int KindWeight(std::string_view kind) {
  if (kind == "view") return 40;
  if (kind == "measure") return 30;
  if (kind == "column") return 20;
  return 10;
}

const RE2& NegationBefore() {
  static const RE2 kPattern(
      R"((?i)\b(excluding|exclude|except|without|not\s+counting|other\s+than|leaving\s+out|apart\s+from|not|non|ignoring|ignore)\b[\w\s-]{0,24}$)");
  return kPattern;
}

const RE2& NegationAfter() {
  static const RE2 kPattern(
      R"((?i)^[\s-]*(?:(?:orders?|ones|rows|lines|invoices|items|records|entries)\s+)?(?:(?:are|were|being)\s+)?(excluded|left\s+out|not\s+counted|not\s+included|removed|ignored|taken\s+out)\b)");
  return kPattern;
}

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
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
  const QuestionText in_question(road.lowered);
  VisitTerms(
      road.vocab, views,
      [&](Term& term) {
        std::vector<std::pair<size_t, size_t>> spans = WordIndex(road.lowered, term.words);
        std::erase_if(spans, [&](const auto& span) { return !road.Free(span.first, span.second); });
        if (spans.empty()) return;
        found.terms.push_back(std::move(term));
        for (const auto& [a, b] : spans) places.push_back({found.terms.size() - 1, a, b});
      },
      &in_question);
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

std::string_view TextOf(const Road& road, const Hit& hit) {
  return road.question.substr(hit.a, hit.b - hit.a);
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

void ReadMeasures(Road& road, const std::vector<Hit>& hits) {
  Choices& choices = road.out.choices;
  for (const Hit& hit : hits) {
    const Term& term = *hit.term;
    if (term.meas_id != 0) {
      choices.measures.push_back(Measure{.measure_id = term.meas_id, .from = "dictionary"});
    } else {
      choices.measures.push_back(
          Measure{.column = term.col->name, .agg = "sum", .from = term.from});
    }
    road.out.hints.push_back(StrCat("“", TextOf(road, hit), "” is the measure ", term.words));
  }
}

void ReadColumns(Road& road, const VTable& table, const std::vector<Hit>& hits) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  const bool scatter = choices.chart == "scatter" || choices.chart == "bubble";
  for (const Hit& hit : hits) {
    const VColumn& column = *hit.term->col;
    const size_t from = hit.a > kMeasurePrefixBytes ? hit.a - kMeasurePrefixBytes : 0;
    const std::string prefix = Lower(Trim(road.question.substr(from, hit.a - from)));
    const bool after_by = prefix.ends_with("by") || prefix.ends_with("per");
    const bool room =
        choices.measures.empty() || (scatter && choices.measures.size() < kScatterMeasures);
    if (column.kind == "number" && room && !after_by) {
      choices.measures.push_back(
          Measure{.column = column.name, .agg = "sum", .from = hit.term->from});
    } else if (column.kind != "date") {
      choices.groupings.push_back(Grouping{.column = column.name, .from = hit.term->from});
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
    if (column.kind == "number" && choices.measures.empty()) {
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

void ReadGrainGrouping(Road& road, const VTable* table) {
  if (road.grain.empty()) return;
  Choices& choices = road.out.choices;
  std::string date = choices.date_column;
  if (date.empty() && table != nullptr) {
    if (const VColumn* column = DefaultDate(road.vocab, *table)) date = column->name;
  }
  if (date.empty()) return;
  choices.groupings.push_back(Grouping{.column = date, .grain = road.grain, .from = "user"});
  if (choices.date_column.empty()) {
    choices.date_column = date;
    choices.date_column_from = "default";
  }
}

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

void ReadValues(Road& road, const std::vector<Hit>& hits) {
  for (const Hit& hit : hits) {
    const re2::StringPiece before(road.question.data(), hit.a);
    const re2::StringPiece after(road.question.data() + hit.b, road.question.size() - hit.b);
    const bool negated =
        RE2::PartialMatch(before, NegationBefore()) || RE2::PartialMatch(after, NegationAfter());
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

void ReadOutput(Road& road) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (!out.shortcut.empty() && !choices.output.empty()) return;
  const bool grouped = !choices.groupings.empty();
  const bool grain = std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                 [](const Grouping& grouping) { return !grouping.grain.empty(); });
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

void ReadWhich(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.output != "ranking" || choices.top || !road.out.wants_rank) return;
  if (!Contains(road.lowered, "which")) return;
  choices.top = Top{.n = 1, .asc = road.out.rank_asc, .from = "user"};
}

void ReadLeftovers(Road& road) {
  for (std::string& word : SplitWords(road.question, road.taken)) {
    const std::string lower = LowerKeepOffsets(word);
    if (IsStopWord(lower) || lower.size() < 2 || IsNumber(lower)) continue;
    road.out.leftover.push_back(std::move(word));
  }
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

void ReadTerms(Road& road) {
  const std::vector<const VTable*> views = NamedViews(road.vocab, road.lowered);
  const TermHits found = FindHits(road, views);
  const Chosen chosen = ChooseTable(road, views, found.hits);
  for (const Hit& hit : chosen.accepted) road.Take(hit.a, hit.b);
  Choices& choices = road.out.choices;
  if (chosen.table != nullptr) {
    choices.table = chosen.table->ref;
    choices.table_from = "dictionary";
  }
  ReadChart(road);
  ReadMeasures(road, OfKind(chosen.accepted, "measure"));
  if (chosen.table != nullptr) ReadColumns(road, *chosen.table, OfKind(chosen.accepted, "column"));
  ReadMentionedColumns(road, chosen.table);
  ReadGrainGrouping(road, chosen.table);
  ReadValues(road, OfKind(chosen.accepted, "value"));
  ReadPeriodChoice(road);
  ReadOutput(road);
  ReadWhich(road);
  ReadLeftovers(road);
  road.out.complete = IsComplete(road.out, chosen.table != nullptr);
}

}  // namespace ks::answer::internal
