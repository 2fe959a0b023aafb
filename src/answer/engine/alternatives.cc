/*
 * Works out other readings of a stored answer for a person who says something in it is wrong.
 * Alternatives loads the answer, parses its choices and passes them to Variants, where a Builder
 * makes edited copies suited to the stated problem. The copies are tried in the order they were
 * built: each is checked, written as SQL, run and shaped, until enough are kept or enough queries
 * have run. The kept readings are returned as JSON and also put in OfferedReadings, a store of
 * limited size behind a mutex, where Get finds them by answer id.
 */
#include "answer/engine/alternatives.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <utility>

#include "answer/assembly/choice_words.h"
#include "answer/assembly/services.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/anchor.h"
#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/period_phrases.h"
#include "answer/shape.h"
#include "answer/sql_writer.h"
#include "answer/suggest.h"
#include "base/ascii.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "resultarea/area.h"

namespace ks::answer {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxOffered = 3;
// Counts queries sent, including those that fail or find no data. Candidates dropped before their
// query is sent cost nothing here.
constexpr int kMaxRuns = 8;
constexpr int kClosestValues = 3;

// Drops what the result area kept of a run of a candidate or a look-up.
void DropQuietly(const EngineServices& services, const std::string& session_key, const Ran& ran) {
  // Without a result id there is nothing in the result area to drop.
  if (ran.result_id.empty()) return;
  try {
    services.results->Drop(session_key, ran.result_id);
  } catch (const std::exception&) {
    // Already swept: nothing is left behind either way.
  }
}

bool SameText(std::string_view a, std::string_view b) {
  return absl::EqualsIgnoreCase(ToAbsl(a), ToAbsl(b));
}

// The classic edit distance, on bytes of lower-cased texts.
size_t EditDistance(std::string_view a, std::string_view b) {
  // Only one row of the table is kept: after round i, row[j] is the distance from the first i
  // bytes of a to the first j bytes of b. With an empty a the loop below never runs and the result
  // is b.size().
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // diagonal is the previous row's value at j - 1, saved before it was overwritten. From "may"
      // to "mar" the last step adds 1 to a diagonal of 0, so the distance is 1.
      const size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Up to `n` other sample values for `value`: those that resemble it (one holds the other, or
// they differ in few letters) best first, then the rest in sample order. The value itself is
// never among them.
std::vector<std::string> Closest(std::string_view value, const std::vector<std::string>& samples,
                                 int n) {
  const std::string wanted = AsciiLower(value);
  std::vector<std::pair<size_t, size_t>> resembling;  // (distance, sample index)
  std::vector<size_t> others;
  for (size_t index = 0; index < samples.size(); ++index) {
    const std::string sample = AsciiLower(samples[index]);
    if (sample == wanted) continue;
    const size_t distance = EditDistance(wanted, sample);
    const bool contains =
        !wanted.empty() && (absl::StrContains(sample, wanted) || absl::StrContains(wanted, sample));
    // The distance allowed grows with the wanted text: one edit up to five bytes, two from six to
    // eight, three from nine. "london" therefore accepts "londn" but not a text three edits away.
    if (contains || distance <= std::max<size_t>(1, wanted.size() / 3)) {
      // A text that holds the other counts as at most one edit, whatever its length: "york" and
      // "new york" are four edits apart but rank as 1, beside a slip of one letter.
      resembling.emplace_back(contains ? std::min(distance, size_t{1}) : distance, index);
    } else {
      others.push_back(index);
    }
  }
  // The sort must be stable, so that samples at the same distance stay in sample order.
  std::stable_sort(resembling.begin(), resembling.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  auto add = [&](size_t index) {
    if (static_cast<int>(out.size()) >= n) return;
    for (const std::string& taken : out) {
      if (SameText(taken, samples[index])) return;
    }
    out.push_back(samples[index]);
  };
  // At most n resembling samples are tried. One that repeats an earlier sample in another case
  // uses up its turn, and the free place is filled from the others below.
  for (size_t taken = 0; taken < resembling.size() && taken < std::min<size_t>(n, 6); ++taken) {
    add(resembling[taken].second);
  }
  for (size_t index : others) add(index);
  return out;
}

// Phrase and label are ignored, so two phrases that resolve to the same days are offered once.
bool SamePeriodDates(const Period& a, const Period& b) {
  return a.start == b.start && a.end == b.end;
}

// Builds the candidates of one reading: each a copy of the answer's choices, notes cleared,
// every choice without an origin marked as the person's.
class Builder {
 public:
  // The builder keeps references to all three arguments, so they must outlive it. table_ is null
  // when the vocab does not find the table, and the methods test for that before using it.
  Builder(const Choices& choices, const Vocab& vocab, const Calendar& calendar)
      : base_(choices), vocab_(vocab), calendar_(calendar), table_(vocab.Table(choices.table)) {}

  // Empties the builder, so it is called once, after the last building method.
  std::vector<Variant> Take() { return std::move(out_); }

  void Periods();
  void Measures();
  void Words();
  void Missing();
  void Chart();

 private:
  Choices Copy() const {
    Choices copy = base_.Clone();
    copy.notes.clear();
    return copy;
  }
  void Add(std::string label, std::string detail, Choices choices) {
    // This fills in only the origins still missing. A building method that changes a choice copied
    // with its origin must therefore set "user" on it itself.
    MarkFrom(choices, "user");
    out_.push_back({std::move(label), std::move(detail), std::move(choices)});
  }
  std::string Chat(std::string_view column) const { return ChatOf(table_, column); }

  const Choices& base_;
  const Vocab& vocab_;
  const Calendar& calendar_;
  const VTable* table_;
  std::vector<Variant> out_;
};

// The order of the candidates matters, because Alternatives stops once it has enough. The general
// phrases come first, then periods derived from the answer's own.
void Builder::Periods() {
  std::vector<Period> candidates;
  for (std::string_view phrase : {"last 3 months", "this FY so far", "last quarter", "last FY"}) {
    if (auto period = Resolve(calendar_, phrase)) candidates.push_back(*period);
  }
  const std::optional<Period>& current = base_.period;
  if (current) {
    const auto start = ParseDay(current->start);
    const auto end = ParseDay(current->end);
    // When a stored date does not parse, the financial year candidates are left out and the rest
    // are still built.
    if (start && end) {
      const int fy = calendar_.FYOf(*start);
      const DayRange year = calendar_.FYRange(fy);
      // An answer over a whole financial year is offered its last quarter and a calendar year. An
      // answer over anything else is offered the whole financial year that its first day falls in.
      if (year.start == *start && year.end == *end) {
        const DayRange last = calendar_.QuarterRange(fy, 4);
        candidates.push_back(calendar_.Make(StrCat("last quarter of ", calendar_.FYLabel(fy)),
                                            "quarter", false, last.start, last.end));
        // Six months past the start picks the calendar year that holds the middle of the financial
        // year: a start in April 2023 gives October 2023, so 2023, and a start in July 2023 gives
        // January 2024, so 2024. When the financial year is the calendar year, the two have the
        // same dates and the loop below drops the candidate.
        const int middle_year = absl::CivilDay(absl::CivilMonth(*start) + 6).year();
        candidates.push_back(calendar_.Make(absl::StrFormat("calendar year %d", middle_year),
                                            "year", false, absl::CivilDay(middle_year, 1, 1),
                                            absl::CivilDay(middle_year + 1, 1, 1)));
      } else {
        candidates.push_back(
            calendar_.Make(calendar_.FYLabel(fy), "fy", false, year.start, year.end));
      }
    }
    if (auto earlier = calendar_.YearBefore(*current)) {
      earlier->phrase = "same period last year";
      // Third place, behind two of the general phrases, gives the same period last year a fair
      // chance of being among the few offered.
      const auto at = candidates.size() < 2 ? candidates.end() : candidates.begin() + 2;
      candidates.insert(at, *earlier);
    }
    if (auto before = calendar_.Previous(*current)) {
      before->phrase = "previous period";
      candidates.push_back(*before);
    }
  }

  // These point into candidates, so nothing may be added to that vector from here on. The answer's
  // own period goes in first and so is never offered back.
  std::vector<const Period*> seen;
  if (current) seen.push_back(&*current);
  for (Period& period : candidates) {
    const bool repeated = std::any_of(seen.begin(), seen.end(), [&](const Period* earlier) {
      return SamePeriodDates(*earlier, period);
    });
    if (repeated) continue;
    seen.push_back(&period);
    Choices copy = Copy();
    period.from = "user";
    period.label = calendar_.Label(period);
    copy.period = period;
    // A comparison has to move with the period, or the new period would be set against the year
    // before the old one. It is cleared when the calendar gives no year before.
    if (copy.compare) {
      copy.compare = calendar_.YearBefore(period);
      if (copy.compare) copy.compare->from = "user";
    }
    if (copy.date_column.empty()) {
      const VColumn* date = table_ != nullptr ? DefaultDate(vocab_, *table_) : nullptr;
      if (date == nullptr) return;  // no date to put a period on: no period candidates at all
      copy.date_column = date->name;
    }
    Add(UpperFirst(period.phrase), period.label, std::move(copy));
  }

  // The last candidate keeps the period and counts it by another date column, the first one that
  // is not in use. Without a period there is nothing to move to another date.
  if (!current || table_ == nullptr) return;
  for (const VColumn* date : table_->DateColumns()) {
    if (SameText(date->name, base_.date_column)) continue;
    Choices copy = Copy();
    copy.date_column = date->name;
    copy.date_column_from = "user";
    const std::string chat = Chat(date->name);
    Add(StrCat("Using ", chat), StrCat(calendar_.Label(*current), " by ", chat), std::move(copy));
    break;
  }
}

// Only the first measure is replaced; further measures stay in each copy. Published measures come
// first, then columns of the table, then the average.
void Builder::Measures() {
  if (base_.measures.empty()) return;
  const Measure& current = base_.measures.front();
  for (const StoreMeasure& published : vocab_.measures) {
    if (published.id == current.measure_id) continue;
    // A published measure tied to a table is offered only for that table; one with no table_ref is
    // offered for any.
    if (!published.table_ref.empty() &&
        (table_ == nullptr || vocab_.Table(published.table_ref) != table_)) {
      continue;
    }
    Choices copy = Copy();
    // The whole measure is replaced rather than edited, so that no column, aggregate or "per" of
    // the old one is left beside the published definition.
    copy.measures.front() = Measure{.name = published.name,
                                    .measure_id = published.id,
                                    .definition = published.expression,
                                    .format = published.format,
                                    .currency = published.currency,
                                    .from = "user"};
    const bool blank = absl::StripAsciiWhitespace(ToAbsl(published.description)).empty();
    Add(published.name, blank ? published.expression : published.description, std::move(copy));
  }
  if (table_ == nullptr) return;
  const VColumn* current_column = current.column.empty() ? nullptr : table_->Column(current.column);
  for (const VColumn& column : table_->Columns()) {
    if (column.kind != "number" || column.hidden || column.personal) continue;
    // Adding up or averaging identifiers says nothing, so a number column whose name ends in "_id"
    // is passed over.
    if (SameText(column.name, current.column) || absl::EndsWith(AsciiLower(column.name), "_id")) {
      continue;
    }
    // Like is swapped for like: a column must have the format of the current one. When the current
    // measure has no known column, number columns of every format pass.
    if (current_column != nullptr &&
        column.ColumnFormat().format != current_column->ColumnFormat().format) {
      continue;
    }
    Choices copy = Copy();
    // The way of counting carries over, with "sum" where none was set, while the name is left out
    // because it described the old column.
    copy.measures.front() = Measure{.column = column.name,
                                    .agg = current.agg.empty() ? "sum" : current.agg,
                                    .per = current.per,
                                    .from = "user"};
    Add(UpperFirst(Chat(column.name)), "", std::move(copy));
  }
  if (current.agg == "sum" && !current.column.empty()) {
    Choices copy = Copy();
    Measure& average = copy.measures.front();
    average.agg = "avg";
    // The copied name belongs to the sum and would be wrong on an average.
    average.name.clear();
    average.from = "user";
    Add(StrCat("Average ", Chat(current.column)), "", std::move(copy));
  }
}

// Changes one filter or grouping at a time and leaves the rest as they were, so each candidate
// differs from the answer in one word. Filters come first, each with its nearest values and then
// without the filter.
void Builder::Words() {
  for (size_t index = 0; index < base_.filters.size(); ++index) {
    const Filter& filter = base_.filters[index];
    const VColumn* column = table_ != nullptr ? table_->Column(filter.column) : nullptr;
    // Only a filter on a single value can have it swapped, and only where the column has samples
    // to choose from.
    if (column == nullptr || column->samples.empty() || filter.values.size() != 1) continue;
    const nlohmann::json& old_value = filter.values.front();
    // A number or another value that is no string is compared by its JSON text, so 5 becomes "5".
    const std::string old_text =
        old_value.is_string() ? old_value.get<std::string>() : old_value.dump();
    for (const std::string& value : Closest(old_text, column->samples, kClosestValues)) {
      if (SameText(value, old_text)) continue;
      Choices copy = Copy();
      copy.filters[index].values = {value};
      copy.filters[index].from = "user";
      Add(absl::StrFormat("%s: %s", UpperFirst(Chat(filter.column)), value),
          StrCat("instead of ", old_text), std::move(copy));
    }
    Choices without = Copy();
    without.filters.erase(without.filters.begin() + static_cast<std::ptrdiff_t>(index));
    Add(StrCat("Without \u201c", FilterText(table_, filter), "\u201d"), "", std::move(without));
  }
  static constexpr std::pair<std::string_view, std::string_view> kGrains[] = {
      {"month", "By month"},
      {"quarter", "By quarter (financial year)"},
      {"fy", "By financial year"}};
  for (size_t index = 0; index < base_.groupings.size(); ++index) {
    const Grouping& grouping = base_.groupings[index];
    // A grouping by time stays on its column and changes only its grain: "month" gives candidates
    // for "quarter" and "fy". It never reaches the dimensions below.
    if (!grouping.grain.empty()) {
      for (const auto& [grain, label] : kGrains) {
        if (grain == grouping.grain) continue;
        Choices copy = Copy();
        copy.groupings[index].grain = grain;
        copy.groupings[index].from = "user";
        Add(std::string(label), "", std::move(copy));
      }
      continue;
    }
    if (table_ == nullptr) continue;
    for (const VColumn* dimension : Dimensions(*table_)) {
      if (SameText(dimension->name, grouping.column)) continue;
      Choices copy = Copy();
      // The first dimension other than the current one replaces the grouping, and the loop stops
      // there, so each grouping adds at most one such candidate.
      copy.groupings[index] = Grouping{.column = dimension->name, .from = "user"};
      Add(StrCat("By ", AsciiLower(Chat(dimension->name))),
          StrCat("instead of ", Chat(grouping.column)), std::move(copy));
      break;
    }
  }
}

// Looks for what the answer may have left out: rows to exclude, a grouping, or a comparison with
// the year before.
void Builder::Missing() {
  if (table_ != nullptr) {
    for (const VColumn& column : table_->Columns()) {
      if (column.kind != "text" || column.personal) continue;
      const bool filtered =
          std::any_of(base_.filters.begin(), base_.filters.end(),
                      [&](const Filter& f) { return SameText(f.column, column.name); });
      // A column that already has a filter is left alone, whatever the filter says.
      if (filtered) continue;
      for (const std::string& value : column.samples) {
        const std::string lower = AsciiLower(value);
        // The prefix takes in "Cancelled", "Canceled" and "cancellation"; the other words must
        // match whole. Each matching sample gives a candidate of its own, so a column with
        // "Cancelled" and "Void" gives two.
        if (!absl::StartsWith(lower, "cancel") && lower != "void" && lower != "returned" &&
            lower != "rejected") {
          continue;
        }
        Choices copy = Copy();
        copy.filters.push_back(
            Filter{.column = column.name, .op = "!=", .values = {value}, .from = "user"});
        Add(StrCat("Excluding ", value), StrCat(Chat(column.name), " is not ", value),
            std::move(copy));
      }
    }
    if (base_.groupings.empty()) {
      const std::vector<const VColumn*> dimensions = Dimensions(*table_);
      if (!dimensions.empty()) {
        Choices copy = Copy();
        copy.groupings.push_back(Grouping{.column = dimensions.front()->name, .from = "user"});
        copy.output = "ranking";
        copy.output_from = "user";
        Add(StrCat("By ", AsciiLower(Chat(dimensions.front()->name))), "", std::move(copy));
      }
    }
  }
  if (base_.period && !base_.compare) {
    if (auto earlier = calendar_.YearBefore(*base_.period)) {
      Choices copy = Copy();
      earlier->from = "user";
      earlier->label = calendar_.Label(*earlier);
      copy.compare = *earlier;
      // Without groupings there are two totals to set side by side; with them, the answer shows
      // how each group changed.
      copy.output = base_.groupings.empty() ? "comparison" : "change";
      copy.output_from = "user";
      Add(StrCat("Compared with ", earlier->label), "", std::move(copy));
    }
  }
}

// Changes only the kind of output. The SQL may come out the same, which is why Alternatives
// compares the output as well before it drops a candidate as a repeat.
void Builder::Chart() {
  std::string output;
  std::string label;
  if (base_.output == "share" || base_.output == "trend") {
    output = "ranking", label = "Ranking";
  } else if (base_.output == "change") {
    output = "comparison", label = "Comparison of two periods";
  } else if (base_.output == "ranking") {
    output = "share", label = "Share of the total";
  } else if (base_.output == "comparison" && !base_.groupings.empty()) {
    // A comparison without groupings has no parts whose change could be shown, so it falls through
    // and gets no candidate.
    output = "change", label = "What changed";
  } else {
    return;
  }
  Choices copy = Copy();
  copy.output = output;
  copy.output_from = "user";
  Add(label, "", std::move(copy));
}

}  // namespace

// Maps each accepted problem word to its kind; "time_period" and "period" share one. The view
// returned points at constant text, so it does not depend on the argument's lifetime. An unknown
// word gives nullopt, which Alternatives turns into an error.
std::optional<std::string_view> ProblemKind(std::string_view problem) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"time_period", "period"}, {"period", "period"}, {"measure", "numbers"},
      {"numbers", "numbers"},    {"word", "word"},     {"missing", "missing"},
      {"chart", "chart"},        {"other", "other"}};
  for (const auto& [word, kind] : kKinds) {
    if (word == problem) return kind;
  }
  return std::nullopt;
}

Json ToJson(const Alternative& alternative) {
  Json out = {{"id", alternative.id}, {"label", alternative.label}};
  if (!alternative.detail.empty()) out["detail"] = alternative.detail;
  out["headline"] = alternative.headline;
  if (!alternative.value_text.empty()) out["value_text"] = alternative.value_text;
  if (alternative.value) out["value"] = *alternative.value;
  out["status"] = alternative.status;
  // With exceptions turned off, text that does not parse gives a discarded value instead of a
  // throw.
  out["choices"] = Json::parse(alternative.choices.Json(), nullptr, false);
  if (alternative.chart) out["chart"] = *alternative.chart;
  return out;
}

// At least one place is needed: with a capacity of zero, the loop in Put would go on to take the
// last element of an empty list.
OfferedReadings::OfferedReadings(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

// Never returns null: an unknown answer gets one shared empty list. A caller can go on reading its
// list after Put has replaced or evicted the entry, because it shares ownership.
OfferedReadings::List OfferedReadings::Get(int64_t answer_id) const {
  static const List kNone = std::make_shared<const std::vector<Alternative>>();
  std::lock_guard lock(mu_);
  auto it = by_answer_.find(answer_id);
  return it == by_answer_.end() ? kNone : it->second.readings;
}

void OfferedReadings::Put(int64_t answer_id, std::vector<Alternative> readings) {
  auto list = std::make_shared<const std::vector<Alternative>>(std::move(readings));
  std::lock_guard lock(mu_);
  // An earlier entry for the same answer goes first, so that replacing it in a full store does not
  // push out another answer.
  if (auto it = by_answer_.find(answer_id); it != by_answer_.end()) {
    ages_.erase(it->second.age);
    by_answer_.erase(it);
  }
  // ages_ runs from newest to oldest by Put; Get does not refresh an entry. With a capacity of 2,
  // putting 1, 2, 1 and then 3 evicts 2.
  while (by_answer_.size() >= capacity_) {
    by_answer_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(answer_id);
  // The entry keeps its position in ages_, so a later Put can remove it from there without a
  // search.
  by_answer_.emplace(answer_id, Entry{std::move(list), ages_.begin()});
}

size_t OfferedReadings::size() const {
  std::lock_guard lock(mu_);
  return by_answer_.size();
}

// Builds the candidates without running anything. A complaint about the numbers tries measures
// before periods, since a wrong period also gives wrong numbers. An empty problem or "other" falls
// to the last branch, which tries periods, measures and omissions.
std::vector<Variant> Variants(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
                              std::string_view problem) {
  Builder builder(choices, vocab, calendar);
  if (problem == "word") {
    builder.Words();
  } else if (problem == "chart") {
    builder.Chart();
  } else if (problem == "period" || problem == "time_period") {
    builder.Periods();
  } else if (problem == "measure" || problem == "numbers") {
    builder.Measures();
    builder.Periods();
  } else if (problem == "missing") {
    builder.Missing();
  } else {
    builder.Periods();
    builder.Measures();
    builder.Missing();
  }
  return builder.Take();
}

Json Alternatives(Engine& engine, OfferedReadings& offered, const Context& ctx,
                  const store::User& user, const std::string& session_key, int64_t answer_id,
                  std::string_view problem) {
  // An empty problem is allowed and means none was named; only a word that ProblemKind does not
  // know is refused.
  if (!problem.empty() && !ProblemKind(problem)) throw Fail("KS3-5002", std::string(kProblemWords));
  const EngineServices& services = engine.services();
  const OwnedAnswer owned = Owned(*services.store, user, answer_id);
  // Built before the checks below, so that each early return gives a complete result with an empty
  // list.
  Json result = {
      {"answer_id", answer_id},
      {"problem", problem},
      {"alternatives", Json::array()},
      {"none", services.desktop ? "None of these. Keep a note." : "None of these. Ask my admin."}};

  Choices choices;
  try {
    choices = ParseChoices(owned.answer.choices);
  } catch (const std::exception&) {
    // An answer whose choices do not read has no alternatives.
    return result;
  }
  if (choices.table.empty()) return result;
  const OpenedSource opened = services.sources->SourceFor(ctx, &user, owned.answer.source_id);
  const Vocab vocab = engine.vocab().Vocab(ctx, opened);
  Calendar calendar = engine.TodayCalendar(ctx);
  // A result from Check means the choices do not hold against the vocab, here those of the answer
  // itself. Variants of them are then not tried.
  if (Check(vocab, choices, calendar)) return result;
  // The other periods offered are counted from the same day as the answer's own.
  calendar = AnchorToFileData(choices, vocab, calendar,
                              LookUpRows(services, ctx, &user, session_key, opened));

  std::vector<Alternative> readings;
  std::optional<Alternative> set_aside;
  int runs = 0;
  const std::vector<Variant> variants = Variants(choices, vocab, calendar, problem);
  for (size_t place = 0; place < variants.size(); ++place) {
    if (readings.size() >= kMaxOffered || runs >= kMaxRuns) break;
    Choices candidate = variants[place].choices;
    if (Check(vocab, candidate, calendar)) continue;
    Query query;
    try {
      query = Generate(candidate, vocab, calendar);
    } catch (const std::exception&) {
      // A candidate that cannot be written is not offered.
      continue;
    }
    // The same SQL read the same way is the answer itself; the same rows read as another kind
    // of answer (a share instead of a ranking) is a reading of its own.
    if (query.sql.empty() ||
        (query.sql == owned.answer.sql && candidate.output == choices.output)) {
      continue;
    }
    // Counted before the query is sent, so that a query that throws still uses up one of the runs
    // allowed.
    ++runs;
    Ran ran;
    try {
      ran = services.sources->RunQuery(ctx, &user, session_key, opened, query.sql, 0);
    } catch (const std::exception&) {
      // A candidate whose query fails is not offered; the others still are.
      continue;
    }
    // Only the rows already in ran are needed from here on, so the stored copy is dropped at once,
    // whether or not the reading is kept.
    DropQuietly(services, session_key, ran);
    const Shaped shaped = ShapeWithRest(candidate, query, ran.rows, {}, vocab, calendar);
    // The id comes from the place among all variants, not among those kept: if the first is
    // dropped, the readings may begin at "a2".
    Alternative reading{.id = StrCat("a", place + 1),
                        .label = variants[place].label,
                        .detail = variants[place].detail,
                        .headline = shaped.headline,
                        .value = shaped.value,
                        .status = shaped.status,
                        .choices = std::move(candidate),
                        .chart = shaped.chart};
    if (shaped.value) {
      // candidate has been moved from by now, so its choices are read through reading. A share is
      // printed as it stands, without multiplying by 100: 12.34 becomes "12.3%".
      if (reading.choices.output == "share" && !reading.choices.share_of.empty()) {
        reading.value_text = absl::StrFormat("%.1f%%", *shaped.value);
      } else if (!shaped.units.empty()) {
        reading.value_text = shaped.units.front().Short(*shaped.value, calendar.region);
      }
    }
    if (reading.status == "no_data") {
      // Only the first reading without data is remembered, and it does not count towards the
      // readings offered.
      if (!set_aside) set_aside = std::move(reading);
      continue;
    }
    readings.push_back(std::move(reading));
  }
  // A reading without data is offered only when no other candidate was kept.
  if (readings.empty() && set_aside) readings.push_back(std::move(*set_aside));
  // The JSON has to be written before Put, which takes the readings over.
  for (const Alternative& reading : readings) result["alternatives"].push_back(ToJson(reading));
  offered.Put(answer_id, std::move(readings));
  return result;
}

}  // namespace ks::answer
