// Readings whose answer would say nothing, or answer another question: the card would look
// finished and be wrong, so such a reading is not answered on its own.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"

namespace ks::answer::internal {
namespace {

bool OneValue(const Filter& filter) { return filter.op == "=" && filter.values.size() == 1; }

// True when a column both is kept to one value and is counted or grouped: the count is one,
// the only group is the value itself ("how many locations are from Chipperfield").
bool MeasuresItsOwnFilter(const Choices& choices) {
  const auto filtered_to_one = [&](const std::string& column) {
    return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
      return OneValue(filter) && EqualFold(filter.column, column);
    });
  };
  const bool counted =
      std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        return measure.agg == "count_distinct" && filtered_to_one(measure.column);
      });
  const bool grouped =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return filtered_to_one(grouping.column); });
  return counted || grouped;
}

// True when groups are asked of the rows one value names: there is one row, so the ranking
// shows that row's cell as if it had won ("who has the same age as Ana": her height).
bool GroupsOneRow(const Choices& choices, const VTable& table) {
  if (choices.groupings.empty()) return false;
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return OneValue(filter) && column != nullptr && OneRowPerValue(table, *column);
  });
}

// True when most sampled cells of the text column begin with a digit ("134 / 250", "12th").
bool FiguresAsText(const VColumn& column) {
  if (column.kind != "text" || column.samples.empty()) return false;
  const auto digit_first = [](const std::string& sample) {
    return !sample.empty() && sample.front() >= '0' && sample.front() <= '9';
  };
  const auto figures = std::count_if(column.samples.begin(), column.samples.end(), digit_first);
  return static_cast<size_t>(figures) * 2 > column.samples.size();
}

// True when the column's name ends in a plural noun ("MPs", "Seats"): its cells count things.
bool NamedForWhatItCounts(const VColumn& column) {
  const std::string words = Words(column.name);
  const std::string last = words.substr(words.rfind(' ') + 1);
  // Short plurals count too ("MPs"), which Singular leaves alone.
  return last.size() > 2 && last.ends_with('s') && !last.ends_with("ss") && !last.ends_with("us") &&
         !last.ends_with("is");
}

// True when a total is asked of a column of figures written as text ("the total number of
// MPs" over cells such as "134 / 250"): counting its different texts is no total. Seasons
// ("1996-97") and track numbers are counted rightly when no total is asked, and so are the
// things a column names one each ("Boat #" over 4911, "Event" over "100 m"): only a column
// named for what its cells count holds such figures.
bool CountsFigureTexts(const Road& road, const Choices& choices, const VTable& table) {
  static const RE2 kTotal(R"(\btotal\b)");
  if (!RE2::PartialMatch(road.lowered, kTotal)) return false;
  return std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& m) {
    const VColumn* column = table.Column(m.column);
    return m.agg == "count_distinct" && column != nullptr && FiguresAsText(*column) &&
           NamedForWhatItCounts(*column);
  });
}

bool IsCount(const Measure& measure) {
  return measure.agg == "count" || measure.agg == "count_distinct";
}

// True when "how many" or "how much" asks for figures but the reading gives groups that no
// "by" asked for, or mixes a count with a total ("how many swaras lie between A and B" read
// as the sum of their positions and the count of swaras).
bool CountAnsweredWithMore(const Road& road) {
  static const RE2 kOpening(R"(^\s*(?:how\s+many|how\s+much)\b)");
  if (!RE2::PartialMatch(road.lowered, kOpening)) return false;
  const Choices& choices = road.out.choices;
  const std::vector<Measure>& measures = choices.measures;
  const bool mixed = std::any_of(measures.begin(), measures.end(), IsCount) &&
                     !std::all_of(measures.begin(), measures.end(), IsCount);
  // "how many more gold did A win than B" groups by the two names to set them against each other;
  // "how many carats is the most expensive diamond" groups by the carats only to show the one.
  return mixed || (!choices.groupings.empty() && !GroupedByWord(road) &&
                   choices.output != "difference" && road.figure_of_extreme_row.empty());
}

// True when one figure is asked of two or more values set against each other ("did Japan win
// more gold than Iran", "the difference in points between A and B", "does A or B have more
// gold"): a total over both says nothing about which has more, nor by how much.
bool AddsUpWhatIsCompared(const Road& road, const Choices& choices) {
  static const RE2 kAgainst(R"(\b(than|difference|versus|vs|compared|compare)\b)");
  static const RE2 kChoice(R"(\bor\b)");
  static const RE2 kDirection(
      R"(\b(more|less|fewer|most|least|higher|lower|highest|lowest|greater|bigger|larger|smaller|better|worse)\b)");
  // An adjective that names its figure sets the options against each other as "more" does.
  static const RE2 kAdjective(
      R"(\b(longer|shorter|taller|heavier|lighter|wider|narrower|broader|deeper|shallower|older|)"
      R"(younger|faster|slower|quicker|cheaper|pricier|costlier|warmer|colder|hotter|cooler)\b)");
  if (!choices.groupings.empty() || choices.measures.empty()) return false;
  const bool several = std::any_of(choices.filters.begin(), choices.filters.end(),
                                   [](const Filter& filter) { return filter.op == "in"; });
  if (!several) return false;
  // A bound on places ("better than 10th") keeps several places, which no "than" sets apart.
  std::string lowered = road.lowered;
  for (const auto& [start, end] : road.place_bounds) {
    std::fill(lowered.begin() + static_cast<std::ptrdiff_t>(start),
              lowered.begin() + static_cast<std::ptrdiff_t>(end), ' ');
  }
  return RE2::PartialMatch(lowered, kAgainst) ||
         (RE2::PartialMatch(lowered, kChoice) &&
          (RE2::PartialMatch(lowered, kDirection) || RE2::PartialMatch(lowered, kAdjective)));
}

// True when a figure is asked again for another value ("how many men and how many women", "how
// much in the North and how much in the South") and the reading gives one figure for all: the
// values asked apart are added up, or one of them dropped.
bool OneFigureForValuesAskedApart(const Road& road, const Choices& choices) {
  static const RE2 kAskedAgain(R"(\bhow\s+(?:many|much)\b.+\band\s+how\s+(?:many|much)\b)");
  return choices.groupings.empty() && RE2::PartialMatch(road.lowered, kAskedAgain);
}

// True when the question offers a choice between options ("were there more incidents by day or
// by night", "is the delay higher from ORD or from ATL") and the reading makes none: an option
// it did not read as a value ("day" taken for a calendar word) drops out, and the figure of the
// other, of both kept together or of each day says nothing about which has more. An "or" that only
// widens a bound ("5 or more", "more or less") offers no options, and "than" sets one figure
// against another, which other readings answer.
bool OneFigureForAChoice(const Road& road, const Choices& choices) {
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kBoundOr(
      R"(\bor\s+(?:more|less|fewer|higher|lower|greater|larger|bigger|smaller|better|worse|)"
      R"(above|below|over|under|longer|shorter|earlier|later|so|not)\b|\bmore\s+or\s+less\b)");
  static const RE2 kDirection(
      R"(\b(?:more|less|fewer|higher|lower|greater|bigger|larger|smaller|better|worse)\b)");
  static const RE2 kThan(R"(\bthan\b)");
  // A ranking of the options, a second period or an either-or answer makes the choice.
  if (choices.measures.empty() || choices.top || choices.compare || choices.having ||
      choices.output == "yes_no" || choices.output == "difference" || EitherWords(choices.output)) {
    return false;
  }
  std::string lowered = road.lowered;
  const int ors = RE2::GlobalReplace(&lowered, kOr, "or");
  const int bounds = RE2::GlobalReplace(&lowered, kBoundOr, " ");
  return ors > bounds && RE2::PartialMatch(lowered, kDirection) &&
         !RE2::PartialMatch(lowered, kThan);
}

// True when rows, or the different cells of a column, are counted in groups of a column that
// holds one row per value: every group counts one, and the "winner" is any of them ("which club
// has the most titles" over a table of one row per club, whose titles are a column the reading
// did not find; "which airline has the most destinations" where each airline's one cell lists
// them).
bool CountsSingleRows(const Choices& choices, const VTable& table) {
  const bool counts_rows =
      std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return (measure.agg == "count" && measure.column == "*") || measure.agg == "count_distinct";
      });
  if (!counts_rows) return false;
  return std::any_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
    const VColumn* column = table.Column(g.column);
    return g.grain.empty() && column != nullptr && column->kind == "text" &&
           OneRowPerValue(table, *column);
  });
}

// True when the text begins with a capital letter.
bool StartsUpper(std::string_view text) {
  return !text.empty() && text.front() >= 'A' && text.front() <= 'Z';
}

// True when the column joins names with a hyphen into one name of their own ("Nordrhein-
// Westfalen", "Baden-Württemberg"): some cell is two capitalised parts whose first is no cell
// by itself, so the hyphen there names no kind of the first.
bool JoinsNamesByHyphen(const VColumn& column) {
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const size_t hyphen = cell.find('-');
    if (hyphen == std::string::npos || hyphen == 0) return false;
    const std::string_view head = std::string_view(cell).substr(0, hyphen);
    if (!StartsUpper(head) || !StartsUpper(std::string_view(cell).substr(hyphen + 1))) return false;
    return std::none_of(column.samples.begin(), column.samples.end(),
                        [&](const std::string& other) { return EqualFold(other, head); });
  });
}

// True when the cell lists the value among other items, parted by commas or slashes
// ("England, Wales", "Scotland / England" of "England"), and another item stands as a cell of
// its own among `cells` ("Wales"): only then is the cell a list. "Hong Kong, China" beside no
// "Hong Kong" cell names one place by where it lies, not China and another.
bool ListsAmongOthers(std::string_view cell, std::string_view value,
                      const std::vector<std::string>& cells) {
  if (cell.find_first_of(",/") == std::string_view::npos) return false;
  bool holds_value = false;
  bool holds_other_cell = false;
  for (const absl::string_view item :
       absl::StrSplit(absl::string_view(cell.data(), cell.size()), absl::ByAnyChar(",/"))) {
    const absl::string_view trimmed = absl::StripAsciiWhitespace(item);
    const std::string_view word(trimmed.data(), trimmed.size());
    if (EqualFold(word, value)) {
      holds_value = true;
    } else if (!word.empty() &&
               std::any_of(cells.begin(), cells.end(),
                           [&](const std::string& other) { return EqualFold(other, word); })) {
      holds_other_cell = true;
    }
  }
  return holds_value && holds_other_cell;
}

// True when a cell of the column is the value followed by a mark or a note ("Win (OT)",
// "Gold*", "Won [a]"), a hyphened kind ("electron-nightly" beside "electron") or a list that
// holds it among others ("England, Wales") that the filter does not keep too: the data writes the
// value more than one way, or the word said may name the whole family, and a filter on the bare
// value would miss the others.
bool WrittenSeveralWays(const VColumn& column, std::string_view value, const Filter& filter) {
  constexpr std::string_view kMarks[] = {"(", "[", "*", "#", "^", "\u2020", "\u2021", "-", "_"};
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    if (std::find(filter.values.begin(), filter.values.end(), cell) != filter.values.end()) {
      return false;
    }
    if (ListsAmongOthers(cell, value, column.samples)) return true;
    const std::string_view text = cell;
    if (text.size() <= value.size() || !EqualFold(text.substr(0, value.size()), value)) {
      return false;
    }
    const size_t mark = text.find_first_not_of(' ', value.size());
    if (mark == std::string_view::npos) return false;
    const std::string_view rest = text.substr(mark);
    // "Sachsen-Anhalt" beside "Sachsen" is another name where the column joins names so.
    if (rest.starts_with("-") && StartsUpper(value) && StartsUpper(rest.substr(1)) &&
        JoinsNamesByHyphen(column)) {
      return false;
    }
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](std::string_view sign) { return rest.starts_with(sign); });
  });
}

// True when a value the question names is written more than one way in its column.
bool FiltersOnePartOfAValue(const Choices& choices, const VTable& table) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || (filter.op != "=" && filter.op != "in")) return false;
    return std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& v) {
      return v.is_string() && WrittenSeveralWays(*column, v.get_ref<const std::string&>(), filter);
    });
  });
}

// True when a list of cells answers a question that asks for a count or a total ("what is the
// total of the network's channels").
bool ListsWhatIsCounted(const Road& road, const Choices& choices) {
  static const RE2 kCountWords(R"(\b(total|how\s+many|number\s+of|count)\b)");
  return choices.output == "list" && !road.set_against_named_row && !road.cell_asked &&
         RE2::PartialMatch(road.lowered, kCountWords);
}

// True when a figure adds up or averages a running number ("No. in series", "No. in season"):
// such a column numbers the rows in order, so its sum or mean counts nothing; the question asked
// for the first or last row by it ("which performer was last in the series"). A bare "No" may
// be the votes against, so it is left to the reading. So does a running tally ("Running total",
// "Cumulative cases", "Points to date"): each row already adds up the rows before it, so their
// sum counts the early ones many times over; a "running time" is no tally and adds up.
bool AddsUpRunningNumbers(const Choices& choices) {
  static const RE2 kRunningNumber(R"(^no[^a-z0-9]+in(?:[^a-z0-9]+[a-z0-9]+)+[^a-z0-9]*$)");
  static const RE2 kRunningTally(
      R"((?:^|[^a-z])(?:running[^a-z]+(?:total|tally|count|sum)|cumulative|cumul|)"
      R"(to[^a-z]+date|ytd)(?:[^a-z]|$))");
  return std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& m) {
    const std::string column = Lower(m.column);
    return (m.agg == "sum" || m.agg == "avg") &&
           (RE2::FullMatch(column, kRunningNumber) || RE2::PartialMatch(column, kRunningTally));
  });
}

// True when a share is asked of an average, a median or an extreme ("the median renewable
// energy share across zones"): such figures do not add up to a whole, so no part of one is a
// share of it; the share word named the figure itself, which the reading did not see.
bool ShareOfFigureThatDoesNotAdd(const Road& road, const Choices& choices) {
  if (choices.output != "share" && !road.out.wants_share) return false;
  return std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& m) {
    return m.agg == "avg" || m.agg == "median" || m.agg == "min" || m.agg == "max";
  });
}

// True when a share is read over groups and a word asks for the lowest ("which province had the
// smallest share of sales"): shares are shown largest first, so the card would name the highest.
bool LowestShareAsked(const Road& road, const Choices& choices) {
  if (choices.output != "share" || choices.groupings.empty() || !road.out.wants_rank ||
      !road.out.rank_asc) {
    return false;
  }
  // "At least" bounds a figure and ranks nothing.
  static const RE2 kLowest(R"(\b(at\s+)?(?:lowest|smallest|least|fewest)\b)");
  re2::StringPiece rest(road.lowered), at;
  while (RE2::FindAndConsume(&rest, kLowest, &at)) {
    if (at.empty()) return true;
  }
  return false;
}

// True when a table that holds a row of totals is counted, added up, ranked or sifted by a
// figure without picking its rows by name: the total row would be counted or ranked as if it
// were one more entity ("jurisdictions with at least 10,000 priests" counting "Total").
bool TakesInTheTotalRow(const Choices& choices, const VTable& table) {
  const VColumn* totals = TotalRowColumn(table);
  if (totals == nullptr) return false;
  // Rows picked by name, or the total row left out by name, leave no doubt.
  const bool picked_by_name =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, totals->name) &&
               (filter.op == "=" || filter.op == "in" || filter.op == "not_in");
      });
  if (picked_by_name) return false;
  const bool by_figure =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return !filter.values.empty() && filter.values.front().is_number();
      });
  return !choices.measures.empty() || by_figure;
}

// True when the rows are kept to a year of the table's year column while a column of the same
// table is named by that year alone: over a table kept both by a year column and by a column
// per year ("budget_year, 1980, 1981 ..."), "for 2010" may name the rows or the column.
bool YearAlsoNamesAColumn(const Choices& choices, const VTable& table) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* years = table.Column(filter.column);
    if (years == nullptr || !YearNumber(*years) || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number_integer()) {
      return false;
    }
    const VColumn* named = table.Column(std::to_string(filter.values.front().get<int64_t>()));
    return named != nullptr && named != years && named->kind == "number";
  });
}

}  // namespace

bool DoubtfulReading(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  if (road.place_unsure || road.value_counted_as_column || road.ranked_by_code ||
      road.flag_noun_unsure || road.rows_unlabelled || road.ranked_across ||
      road.value_ends_unsure || road.grain_within_period || road.columns_compared_unsure) {
    return true;
  }
  if (SameAsLeftUnread(road) || ThanLeftUnread(road) || JoinedKindDropped(road)) return true;
  const Choices& choices = road.out.choices;
  return MeasuresItsOwnFilter(choices) || GroupsOneRow(choices, *table) ||
         CountAnsweredWithMore(road) || CountsFigureTexts(road, choices, *table) ||
         AddsUpWhatIsCompared(road, choices) || OneFigureForAChoice(road, choices) ||
         CountsSingleRows(choices, *table) || FiltersOnePartOfAValue(choices, *table) ||
         ListsWhatIsCounted(road, choices) || TakesInTheTotalRow(choices, *table) ||
         ShareOfFigureThatDoesNotAdd(road, choices) || LowestShareAsked(road, choices) ||
         OneFigureForValuesAskedApart(road, choices) || AddsUpRunningNumbers(choices) ||
         YearAlsoNamesAColumn(choices, *table) || CountsKindsForThings(road, *table) ||
         SumsParticipleOfRows(road, *table) || RanksRepeatedGroupsBySumOfALevel(road, *table) ||
         RanksRepeatedGroupsByOneRowForMost(road, *table) || RanksForAYesOrNo(road) ||
         BoundWithNoFigure(road) || SumsAnAttributeOfEachRow(road, *table) ||
         (!road.figure_values_ranked && RanksAFigureByItself(choices)) ||
         ShortestOfASignedFigure(road, *table);
}

}  // namespace ks::answer::internal
