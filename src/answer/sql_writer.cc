#include "answer/sql_writer.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <optional>

#include "answer/ascii.h"
#include "answer/month_numbers.h"
#include "answer/month_order.h"
#include "answer/ordinal_places.h"
#include "answer/sql_dialect.h"
#include "answer/sql_scan.h"
#include "base/ascii.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// True for a date column of months: one its file keeps as text without a day ("%Y-%m", "%b
// %Y"), or one named for months ("month", "sales_month"), whose days stand for their months. A
// value on another day than the first is still shown as its day.
bool KeptAsMonths(const VColumn& column) {
  if (column.kind != "date") return false;
  const std::string_view form = column.text_date;
  const auto holds = [&](std::string_view part) {
    return form.find(part) != std::string_view::npos;
  };
  if (!form.empty()) {
    return !holds("%d") && !holds("%e") && !holds("%j") && !holds("%H") &&
           (holds("%m") || holds("%b") || holds("%B"));
  }
  static const RE2 kMonth(R"(\bmonths?\b)");
  static const RE2 kDay(R"(\b(?:day|days|date|dates|time|timestamp)\b)");
  const std::string words = Words(column.name);
  return RE2::PartialMatch(words, kMonth) && !RE2::PartialMatch(words, kDay) &&
         !Contains(Lower(column.db_type), "timestamp");
}

// The grouped figures a top-one ranking picks its best figure from.
constexpr std::string_view kGroupsName = "top_ties_groups";
// The grouped figures counted where each value kept must hold one (Top::each_held).
constexpr std::string_view kHeldName = "top_ties_held";
// The grouped figures with their places in the ranking, when one place below the top is asked.
constexpr std::string_view kPlacesName = "top_ties_places";

struct SelectItem {
  std::string expr;
  std::string alias;
};

// The context of one call: dialect, table and the aliases taken so far.
class Writer {
 public:
  Writer(const Choices& choices, const Vocab& vocab, const VTable& table, SqlDialect dialect,
         int fy_start)
      : choices_(choices),
        vocab_(vocab),
        table_(table),
        dialect_(std::move(dialect)),
        fy_start_(fy_start) {
    if (choices.compare) taken_.insert("period_key");
    if (!choices.share_of.empty()) taken_.insert("part_key");
  }

  Query Write(const DistributionWriter& distribution);

 private:
  std::string Alias(std::string_view base);
  std::string TableRef() const;
  std::string Figure(const Measure& measure) const;
  std::vector<std::string> Where(const std::vector<Filter>& filters) const;
  std::vector<std::string> PeriodWhere(const std::optional<Period>& period) const;
  // The groups' figure held against the number of the choices' group condition.
  std::string HavingTest() const;
  // The rows of the groups that pass the group condition, among the rows `conditions` keep.
  std::string InKeptGroups(const std::vector<std::string>& conditions) const;
  // `having`, when not empty, is the HAVING condition of a grouped query.
  std::string Select(const SelectItem* label, const std::vector<std::string>& conditions, int limit,
                     bool distinct, const std::vector<std::string>& order,
                     std::string_view having = {}) const;
  void AppendOrder(std::string& sql, const std::vector<std::string>& order, int limit) const;
  // The groups tied for the top (or, `lowest`, the bottom) figure, sorted by `order`.
  // The number of values a condition keeps the one grouped column to, when the top must find
  // each of them with a figure (Top::each_held); 0 otherwise.
  size_t ValuesToHold() const;
  std::string TopTies(const std::vector<std::string>& conditions, bool lowest,
                      const std::vector<std::string>& order) const;
  // The figure of the groups at `place` of the ranking (from the bottom when `lowest`), as a
  // subquery over `grouped` (the figures as "best"): null when no group stands there.
  std::string FigureAtPlace(std::string_view grouped, bool lowest, int place) const;
  // `conditions` with every group key present: a blank key is no candidate for a ranking.
  std::vector<std::string> NamedGroups(std::vector<std::string> conditions) const;
  // The one row at the choices' row place, in the order the file listed the rows.
  void KeepsFileOrder() const;
  std::string BesideNamedRow(const RowPlace& at, bool forward) const;
  // The condition keeping the one row right after (or before) the rows holding the named value,
  // among those `conditions` keep; see the definition for a value on several rows.
  std::string NextToNamedRows(const RowPlace& at, bool forward,
                              const std::vector<std::string>& conditions) const;
  // The condition keeping the rows right before and right after the named row, among those
  // `conditions` keep.
  std::string BothBesideNamedRow(const RowPlace& at,
                                 const std::vector<std::string>& conditions) const;
  std::string AtRowPlace(std::vector<std::string> conditions) const;
  // The condition keeping every row on one side of a named row, for "rows_after" and
  // "rows_before"; nullopt for any other place.
  std::optional<std::string> RowsBesideNamedRow() const;
  // The most rows in a row among those `conditions` keep, one apart in the sort column.
  std::string LongestRun(std::vector<std::string> conditions) const;
  // The most rows in a row among all the rows in the order of the date sort column, of those
  // `conditions` keep; null where two rows share a date.
  std::string LongestRunByDate(const std::vector<std::string>& conditions) const;
  // The order by the calendar of a grouped column of month names ("Jan" before "Feb") or of
  // quarter labels ("Q4 2019" before "Q1 2020"); nullopt
  // for any other key, whose own order is the calendar's or none.
  std::optional<std::string> CalendarOrder(size_t key) const;

  const Choices& choices_;
  const Vocab& vocab_;
  const VTable& table_;
  const SqlDialect dialect_;
  const int fy_start_;
  absl::flat_hash_set<std::string> taken_;
  std::vector<SelectItem> keys_;
  std::vector<SelectItem> figures_;
};

std::string Writer::Alias(std::string_view base) {
  std::string stem = Snake(base);
  if (stem.empty()) stem = "x";
  std::string alias = stem;
  for (int suffix = 2; taken_.contains(alias); ++suffix)
    alias = absl::StrFormat("%s_%d", stem, suffix);
  taken_.insert(alias);
  return alias;
}

std::string Writer::TableRef() const {
  if (!table_.view_sql.empty()) return StrCat("(", table_.view_sql, ") v");
  return dialect_.TableName(table_.schema, table_.name);
}

std::string Writer::Figure(const Measure& measure) const {
  if (measure.measure_id == 0) {
    return dialect_.Aggregate(measure, [&](std::string_view column) -> std::string {
      const VColumn* found = table_.Column(column);
      return found == nullptr ? "" : found->db_type;
    });
  }
  const StoreMeasure* published = vocab_.Measure(measure.measure_id);
  if (published == nullptr) {
    Errorf<InvalidArgument>("there is no published measure %d", measure.measure_id);
  }
  return dialect_.WithPer(StrCat("(", published->expression, ")"), measure.per, measure.grain);
}

std::vector<std::string> Writer::Where(const std::vector<Filter>& filters) const {
  return dialect_.Conditions(filters, [&](std::string_view column) -> std::string {
    const VColumn* found = table_.Column(column);
    return found == nullptr ? "" : found->kind;
  });
}

std::vector<std::string> Writer::PeriodWhere(const std::optional<Period>& period) const {
  if (!period) return {};
  return dialect_.PeriodConditions(*period, choices_.date_column);
}

std::string Writer::HavingTest() const {
  const Having& having = *choices_.having;
  // The comparison goes into the SQL as written: only a known one may.
  if (!HavingComparison(having.op)) {
    Errorf<InvalidArgument>("unknown comparison %s for the groups' figure", having.op);
  }
  const std::string op = having.op == "!=" ? "<>" : having.op;
  return StrCat(Figure(having.figure), " ", op, " ",
                dialect_.Lit(nlohmann::json(having.value), "number"));
}

std::string Writer::InKeptGroups(const std::vector<std::string>& conditions) const {
  const Having& having = *choices_.having;
  const std::string column = dialect_.Ident(having.column);
  // The groups are the column's periods when a grain is given, else its cells.
  const std::string key =
      having.grain.empty()
          ? column
          : dialect_.KeyExpr(Grouping{.column = having.column, .grain = having.grain}, fy_start_);
  std::vector<std::string> kept = conditions;
  kept.push_back(StrCat(column, " IS NOT NULL"));
  return StrCat(key, " IN (SELECT ", key, " FROM ", TableRef(), "\nWHERE ",
                absl::StrJoin(kept, "\n  AND "), "\nGROUP BY ", key, "\nHAVING ", HavingTest(),
                ")");
}

std::string Writer::Select(const SelectItem* label, const std::vector<std::string>& conditions,
                           int limit, bool distinct, const std::vector<std::string>& order,
                           std::string_view having) const {
  std::string sql = "SELECT ";
  if (distinct) sql += "DISTINCT ";
  if (dialect_.engine() == SqlEngine::kMsSql && limit > 0) StrAppend(&sql, "TOP ", limit, " ");
  std::vector<std::string> items;
  if (label != nullptr) {
    items.push_back(StrCat(dialect_.Str(label->expr), " AS ", dialect_.Quote(label->alias)));
  }
  for (const auto* list : {&keys_, &figures_}) {
    for (const SelectItem& item : *list) {
      items.push_back(StrCat(item.expr, " AS ", dialect_.Quote(item.alias)));
    }
  }
  StrAppend(&sql, absl::StrJoin(items, ", "), "\nFROM ", TableRef());
  if (!conditions.empty()) StrAppend(&sql, "\nWHERE ", absl::StrJoin(conditions, "\n  AND "));
  if (!keys_.empty() && !figures_.empty()) {
    std::vector<std::string> exprs;
    for (const SelectItem& key : keys_) exprs.push_back(key.expr);
    StrAppend(&sql, "\nGROUP BY ", absl::StrJoin(exprs, ", "));
    if (!having.empty()) StrAppend(&sql, "\nHAVING ", having);
  }
  AppendOrder(sql, order, limit);
  return sql;
}

void Writer::AppendOrder(std::string& sql, const std::vector<std::string>& order, int limit) const {
  if (!order.empty()) StrAppend(&sql, "\nORDER BY ", absl::StrJoin(order, ", "));
  if (limit > 0) {
    switch (dialect_.engine()) {
      case SqlEngine::kOracle:
        StrAppend(&sql, "\nFETCH FIRST ", limit, " ROWS ONLY");
        break;
      case SqlEngine::kMsSql:
        break;  // TOP stands at the start
      default:
        StrAppend(&sql, "\nLIMIT ", limit);
    }
  }
}

size_t Writer::ValuesToHold() const {
  if (!choices_.top || !choices_.top->each_held || choices_.groupings.size() != 1 ||
      !choices_.groupings.front().grain.empty()) {
    return 0;
  }
  for (const Filter& filter : choices_.filters) {
    if (filter.op == "in" && EqualFold(filter.column, choices_.groupings.front().column)) {
      return filter.values.size();
    }
  }
  return 0;
}

std::string Writer::TopTies(const std::vector<std::string>& conditions, bool lowest,
                            const std::vector<std::string>& order) const {
  const std::vector<std::string> named = NamedGroups(conditions);
  std::vector<std::string> groups;
  for (const SelectItem& key : keys_) groups.push_back(key.expr);
  // Every group whose figure equals the best one, in one grouped query whose columns come
  // straight from the table: rows read back from a WITH list hide where each column comes from,
  // and the masking of personal columns then hides them all.
  const std::string& figure = figures_.front().expr;
  const std::string grouped =
      StrCat("(SELECT ", figure, " AS best\nFROM ", TableRef(), "\nWHERE ",
             absl::StrJoin(named, "\n  AND "), "\nGROUP BY ", absl::StrJoin(groups, ", "), ") ");
  const int place = choices_.top ? choices_.top->place : 0;
  const std::string best =
      place > 1 ? FigureAtPlace(grouped, lowest, place)
                : StrCat("SELECT ", lowest ? "MIN" : "MAX", "(best) FROM ", grouped, kGroupsName);
  std::string having = StrCat(figure, " = (", best, ")");
  // Every value the grouped column is kept to must have a figure of its own.
  if (const size_t held = ValuesToHold(); held > 0) {
    StrAppend(&having, "\n  AND (SELECT COUNT(best) FROM ", grouped, kHeldName, ") = ", held);
  }
  return Select(nullptr, named, kTopTies, false, order, having);
}

std::string Writer::FigureAtPlace(std::string_view grouped, bool lowest, int place) const {
  // Groups with equal figures share a place and the places they pass over hold none, as in a
  // table of standings: after two tied at the top the next group is third, and no group second.
  const std::string ranked =
      StrCat("SELECT best, RANK() OVER (ORDER BY best", lowest ? " ASC" : " DESC",
             ") AS best_place\nFROM ", grouped, kGroupsName, "\nWHERE best IS NOT NULL");
  return StrCat("SELECT MAX(best) FROM (", ranked, ") ", kPlacesName,
                " WHERE best_place = ", place);
}

std::vector<std::string> Writer::NamedGroups(std::vector<std::string> conditions) const {
  // Whoever asks "which director" or "top 3 states" never means "no director": rows without
  // a group (a null or empty key) are left out of the ranked groups.
  for (size_t index = 0; index < keys_.size(); ++index) {
    conditions.push_back(StrCat(keys_[index].expr, " IS NOT NULL"));
    const Grouping& grouping = choices_.groupings[index];
    const VColumn* column = table_.Column(grouping.column);
    // Oracle keeps an empty text as null: comparing with '' there would keep no row at all.
    if (grouping.grain.empty() && column != nullptr && column->kind == "text" &&
        dialect_.engine() != SqlEngine::kOracle) {
      conditions.push_back(StrCat(keys_[index].expr, " <> ''"));
    }
  }
  return conditions;
}

void Writer::KeepsFileOrder() const {
  // DuckDB numbers a table's rows in the order they were appended, which is the file's; no
  // other engine keeps an order of its own, and a column named rowid would hide the number.
  if (dialect_.engine() != SqlEngine::kDuckDB || table_.Column("rowid") != nullptr ||
      !table_.view_sql.empty()) {
    throw InvalidArgument("the order of the rows is kept only in the tables of loaded files");
  }
}

std::string Writer::BesideNamedRow(const RowPlace& at, bool forward) const {
  const std::vector<std::string> named =
      Where({Filter{.column = at.column, .op = "=", .values = {nlohmann::json(at.value)}}});
  // A value standing on several rows names no one row: the subquery is then empty, and so
  // is the answer, rather than the neighbour of an arbitrary one of them.
  return StrCat("rowid ", forward ? ">" : "<", " (SELECT MIN(rowid) FROM ", TableRef(), "\nWHERE ",
                absl::StrJoin(named, "\n  AND "), "\nHAVING COUNT(*) = 1)");
}

std::string Writer::NextToNamedRows(const RowPlace& at, bool forward,
                                    const std::vector<std::string>& conditions) const {
  const std::vector<std::string> named =
      Where({Filter{.column = at.column, .op = "=", .values = {nlohmann::json(at.value)}}});
  const std::string named_where = absl::StrJoin(named, " AND ");
  // Each row holding the value is paired with the nearest kept row on that side, which may hold
  // it too: in a run of equal values ("Lotus, Lotus, Ferrari") the rows then differ, as the
  // question does not say which of them it means.
  std::vector<std::string> near_where = conditions;
  near_where.push_back(StrCat("rowid ", forward ? ">" : "<", " named_rows.rowid"));
  // Asked for the value's own column ("which tournament came before X"), the neighbour is the
  // nearest row holding another value: a run of rows holding X then has one row beside it.
  if (choices_.columns.size() == 1 && EqualFold(choices_.columns.front(), at.column)) {
    near_where.push_back(StrCat("(", named_where, ") IS NOT TRUE"));
  }
  const std::string near = StrCat("(SELECT ", forward ? "MIN" : "MAX", "(rowid) FROM ", TableRef(),
                                  "\n    WHERE ", absl::StrJoin(near_where, "\n      AND "), ")");
  // A value standing on several rows names no one row; its neighbour is still the answer when
  // every one of those rows has one and they all show the same cells. Otherwise nothing is kept,
  // rather than the neighbour of an arbitrary one of them.
  std::vector<std::string> agree = {"COUNT(*) = COUNT(beside_rows.near)"};
  for (const std::string& column : choices_.columns) {
    const std::string cell = StrCat("shown_rows.", dialect_.Ident(column));
    agree.push_back(StrCat("COUNT(DISTINCT ", cell, ") <= 1"));
    agree.push_back(StrCat("COUNT(", cell, ") IN (0, COUNT(*))"));
  }
  return StrCat("rowid = (SELECT MIN(beside_rows.near) FROM (SELECT ", near, " AS near\n  FROM ",
                TableRef(), " named_rows WHERE ", named_where, ") beside_rows\n  LEFT JOIN ",
                TableRef(), " shown_rows ON shown_rows.rowid = beside_rows.near\n  HAVING ",
                absl::StrJoin(agree, "\n    AND "), ")");
}

std::string Writer::BothBesideNamedRow(const RowPlace& at,
                                       const std::vector<std::string>& conditions) const {
  const auto nearest = [&](bool forward) {
    std::vector<std::string> kept = conditions;
    kept.push_back(BesideNamedRow(at, forward));
    const std::string where = absl::StrJoin(kept, "\n    AND ");
    return StrCat("(SELECT ", forward ? "MIN" : "MAX", "(rowid) FROM ", TableRef(), "\n    WHERE ",
                  where, ")");
  };
  return StrCat("rowid IN (", nearest(false), ",\n  ", nearest(true), ")");
}

std::string Writer::AtRowPlace(std::vector<std::string> conditions) const {
  KeepsFileOrder();
  const RowPlace& at = *choices_.row_place;
  if (at.place == "beside") {
    const std::string both = BothBesideNamedRow(at, conditions);
    conditions.push_back(both);
    return Select(nullptr, conditions, 0, false, {"rowid ASC"});
  }
  const bool neighbour = at.place == "after" || at.place == "before";
  if (!neighbour && at.place != "first" && at.place != "last") {
    Errorf<InvalidArgument>("unknown row place %s", at.place);
  }
  const bool forward = at.place == "first" || at.place == "after";
  if (neighbour) conditions.push_back(NextToNamedRows(at, forward, conditions));
  return Select(nullptr, conditions, 1, false, {forward ? "rowid ASC" : "rowid DESC"});
}

std::optional<std::string> Writer::RowsBesideNamedRow() const {
  if (!choices_.row_place) return std::nullopt;
  const RowPlace& at = *choices_.row_place;
  if (at.place != "rows_after" && at.place != "rows_before") return std::nullopt;
  KeepsFileOrder();
  return BesideNamedRow(at, at.place == "rows_after");
}

std::string Writer::LongestRun(std::vector<std::string> conditions) const {
  if (!choices_.sort || figures_.size() != 1) {
    throw InvalidArgument("a run in a row needs its sort column and one count");
  }
  const VColumn* sorted = table_.Column(choices_.sort->column);
  if (sorted != nullptr && sorted->kind == "date") return LongestRunByDate(conditions);
  const std::string order = dialect_.Ident(choices_.sort->column);
  conditions.push_back(StrCat(order, " IS NOT NULL"));
  // Rows one apart keep the same gap between their value and their place among the rows kept,
  // so each run shares one gap; a missing value ends the run.
  const std::string kept =
      StrCat("SELECT ", order, " - ROW_NUMBER() OVER (ORDER BY ", order, ") AS run_start\nFROM ",
             TableRef(), "\nWHERE ", absl::StrJoin(conditions, "\n  AND "));
  const std::string runs =
      StrCat("SELECT COUNT(*) AS run_length FROM (", kept, ") run_rows GROUP BY run_start");
  return StrCat("SELECT COALESCE(MAX(run_length), 0) AS ", dialect_.Quote(figures_.front().alias),
                "\nFROM (", runs, ") runs");
}

std::string Writer::LongestRunByDate(const std::vector<std::string>& conditions) const {
  const std::string order = dialect_.Ident(choices_.sort->column);
  const std::string kept =
      conditions.empty()
          ? "1"
          : StrCat("CASE WHEN ", absl::StrJoin(conditions, "\n  AND "), " THEN 1 ELSE 0 END");
  // Among all the rows in date order, the rows kept in one run share the gap between their
  // place among all rows and their place among the rows kept; a row not kept, or one whose
  // conditions cannot be told, ends the run.
  const std::string numbered =
      StrCat("SELECT ", kept, " AS run_kept, ROW_NUMBER() OVER (ORDER BY ", order,
             ") - ROW_NUMBER() OVER (PARTITION BY ", kept, " ORDER BY ", order,
             ") AS run_start\nFROM ", TableRef(), "\nWHERE ", order, " IS NOT NULL");
  const std::string runs = StrCat("SELECT COUNT(*) AS run_length FROM (", numbered,
                                  ") run_rows WHERE run_kept = 1 GROUP BY run_start");
  // Two rows on one date have no order between them: no run is told then.
  const std::string dates_apart = StrCat("(SELECT COUNT(DISTINCT ", order, ") FROM ", TableRef(),
                                         ") = (SELECT COUNT(", order, ") FROM ", TableRef(), ")");
  return StrCat("SELECT CASE WHEN ", dates_apart, " THEN COALESCE(MAX(run_length), 0) END AS ",
                dialect_.Quote(figures_.front().alias), "\nFROM (", runs, ") runs");
}

std::optional<std::string> Writer::CalendarOrder(size_t key) const {
  const Grouping& grouping = choices_.groupings[key];
  const VColumn* column = table_.Column(grouping.column);
  if (!grouping.grain.empty() || column == nullptr) return std::nullopt;
  std::vector<std::pair<std::string, int>> places = MonthOfEachCell(*column);
  if (places.empty()) places = QuarterOfEachCell(*column);
  if (places.empty()) return std::nullopt;
  std::string order = StrCat("CASE ", keys_[key].expr);
  for (const auto& [cell, place] : places) {
    StrAppend(&order, " WHEN ", dialect_.Lit(nlohmann::json(cell), "text"), " THEN ", place);
  }
  return StrCat(order, " END");
}

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Query Writer::Write(const DistributionWriter& distribution) {
  Query query;
  const Choices& c = choices_;
  const bool plain_list = c.output == "list" && c.measures.empty();
  absl::flat_hash_map<std::string, std::string> alias_of_column;  // a plain list's, for the sort
  if (plain_list) {
    for (const std::string& column : c.columns) {
      const std::string alias = Alias(AsciiLower(column));
      keys_.push_back({dialect_.Ident(column), alias});
      query.columns.push_back(alias);
      alias_of_column.emplace(AsciiLower(column), alias);
    }
  } else {
    for (const Grouping& grouping : c.groupings) {
      std::string base = grouping.grain.empty() ? AsciiLower(grouping.column) : grouping.grain;
      if (!grouping.grain.empty() && taken_.contains(base)) {
        base = StrCat(AsciiLower(grouping.column), "_", grouping.grain);
      }
      const std::string alias = Alias(base);
      keys_.push_back({dialect_.KeyExpr(grouping, fy_start_), alias});
      const VColumn* column = table_.Column(grouping.column);
      query.keys.push_back({alias, grouping.column, grouping.grain,
                            grouping.grain.empty() && column != nullptr &&
                                HoldsMonthNumbers(*column) && table_.DateColumns().empty(),
                            (grouping.grain.empty() || grouping.grain == "day") &&
                                column != nullptr && KeptAsMonths(*column)});
    }
    for (size_t index = 0; index < c.measures.size(); ++index) {
      const Measure& measure = c.measures[index];
      const std::string expr = Figure(measure);
      const std::string alias =
          Alias(measure.name.empty() ? absl::StrFormat("m%d", index + 1) : measure.name);
      figures_.push_back({expr, alias});
      query.measures.push_back(alias);
    }
  }
  std::vector<std::string> conditions = Concat(Where(c.filters), PeriodWhere(c.period));
  if (std::optional<std::string> beside = RowsBesideNamedRow()) {
    conditions.push_back(*std::move(beside));
  }
  if (c.having) conditions.push_back(InKeptGroups(conditions));
  const std::string_view desc = dialect_.Descending();
  query.shape = "plain";

  if (c.output == "distribution") {
    if (!distribution) throw FailedPrecondition("no histogram writer for a distribution");
    std::vector<std::string> key_exprs, figure_exprs;
    for (const SelectItem& key : keys_) key_exprs.push_back(key.expr);
    for (const SelectItem& figure : figures_) figure_exprs.push_back(figure.expr);
    query.keys.clear();
    distribution(c, query, key_exprs, figure_exprs, conditions);
    return query;
  }
  if (NeedsCompare(c.output) || c.compare) {
    query.shape = "compare";
    const SelectItem current{"current", "period_key"}, previous{"previous", "period_key"};
    const std::vector<std::string> previous_conditions =
        Concat(Where(c.filters), PeriodWhere(c.compare));
    query.sql = StrCat(Select(&current, conditions, 0, false, {}), "\nUNION ALL\n",
                       Select(&previous, previous_conditions, 0, false, {}));
    return query;
  }
  if (!c.share_of.empty()) {
    query.shape = "share";
    const SelectItem part{"part", "part_key"}, whole{"whole", "part_key"};
    query.sql = StrCat(Select(&part, Concat(conditions, Where(c.share_of)), 0, false, {}),
                       "\nUNION ALL\n", Select(&whole, conditions, 0, false, {}));
    return query;
  }
  const int top = c.top ? c.top->n : 0;
  if (plain_list && c.row_place && !RowsBesideNamedRow()) {
    query.sql = AtRowPlace(conditions);
    return query;
  }
  if (plain_list) {
    std::vector<std::string> order;
    if (c.sort) {
      if (auto found = alias_of_column.find(AsciiLower(c.sort->column));
          found != alias_of_column.end()) {
        const VColumn* sorted = table_.Column(c.sort->column);
        // Places written as ordinals rank by their leading number ("9th" above "10th"); a
        // cell without one ("DNF") stands after every place, whichever way.
        if (sorted != nullptr && dialect_.engine() == SqlEngine::kDuckDB &&
            WrittenAsOrdinalPlaces(*sorted)) {
          order.push_back(StrCat(OrdinalPlaceNumberSql(dialect_.Quote(found->second)),
                                 c.sort->desc ? " DESC" : " ASC", " NULLS LAST"));
        } else {
          order.push_back(StrCat(dialect_.Quote(found->second), c.sort->desc ? desc : " ASC"));
        }
      }
    }
    for (const std::string& alias : query.columns) order.push_back(dialect_.Quote(alias));
    query.sql = Select(nullptr, conditions, top, true, Dedupe(order));
    return query;
  }
  if (c.output == "trend") {
    std::vector<std::string> order;
    for (size_t index = 0; index < query.keys.size(); ++index) {
      order.push_back(CalendarOrder(index).value_or(dialect_.Quote(query.keys[index].alias)));
    }
    query.sql = Select(nullptr, conditions, 0, false, order);
    return query;
  }
  if (c.output == "difference" || c.output == "yes_no" || EitherWords(c.output)) {
    // Both named rows' figures in one query; the shaping sets them against each other.
    query.shape = "difference";
    std::vector<std::string> order;
    for (const Key& key : query.keys) order.push_back(dialect_.Quote(key.alias));
    query.sql = Select(nullptr, conditions, 0, false, order);
    return query;
  }
  if (c.output == "longest_run") {
    query.sql = LongestRun(conditions);
    return query;
  }
  if (!keys_.empty() && !figures_.empty()) {
    const bool lowest = c.top && c.top->asc;
    std::vector<std::string> order{
        StrCat(dialect_.Quote(query.measures[0]), lowest ? std::string_view(" ASC") : desc)};
    for (const Key& key : query.keys) order.push_back(dialect_.Quote(key.alias));
    const int limit = c.output == "share" ? 0 : top;
    // One winner picked by the sort among equal figures would be an arbitrary one.
    query.sql = limit == 1  ? TopTies(conditions, lowest, order)
                : limit > 0 ? Select(nullptr, NamedGroups(conditions), limit, false, order)
                            : Select(nullptr, conditions, limit, false, order);
    if (limit > 0 && OthersApply(c)) {
      Choices total = c.Clone();
      total.groupings.clear();
      total.sort.reset();
      total.top.reset();
      total.chart.clear();
      total.output = "number";
      query.rest = std::make_shared<const Query>(
          Writer(total, vocab_, table_, dialect_, fy_start_).Write(nullptr));
    }
    return query;
  }
  query.sql = Select(nullptr, conditions, 0, false, {});
  return query;
}

std::string_view TrimSuffix(std::string_view text, std::string_view suffix) {
  if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

}  // namespace

nlohmann::ordered_json Query::Json() const {
  nlohmann::ordered_json out;
  out["sql"] = sql;
  out["shape"] = shape;
  out["keys"] = nlohmann::ordered_json::array();
  for (const Key& key : keys) {
    nlohmann::ordered_json item{{"alias", key.alias}, {"column", key.column}};
    if (!key.grain.empty()) item["grain"] = key.grain;
    out["keys"].push_back(std::move(item));
  }
  out["measures"] = measures;
  if (!columns.empty()) out["columns"] = columns;
  if (rest) out["rest"] = rest->Json();
  return out;
}

Query Generate(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
               const DistributionWriter& distribution) {
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr) throw InvalidArgument(StrCat("no table ", choices.table));
  std::vector<std::pair<std::string, std::string>> text_dates;
  std::vector<std::pair<std::string, std::string>> text_numbers;
  for (const VColumn& column : table->Columns()) {
    if (!column.text_date.empty()) text_dates.emplace_back(column.name, column.text_date);
    if (column.text_number) text_numbers.emplace_back(column.name, column.TextNumberReading());
  }
  SqlDialect dialect =
      SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right)
          .WithTextDates(text_dates)
          .WithTextNumbers(text_numbers);
  return Writer(choices, vocab, *table, std::move(dialect), calendar.FYStart()).Write(distribution);
}

bool OthersApply(const Choices& choices) {
  if (!choices.top || choices.top->n <= 0) return false;
  // The groups at a place below the top stand alone: the rest would hold those above them too.
  if (choices.top->place > 1) return false;
  if (choices.groupings.size() != 1 || choices.measures.empty()) return false;
  if (choices.compare || !choices.share_of.empty() || choices.having) return false;
  for (std::string_view output :
       {"list", "share", "trend", "change", "comparison", "distribution"}) {
    if (choices.output == output) return false;
  }
  for (const Measure& measure : choices.measures) {
    if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
    if (measure.agg != "sum" && measure.agg != "count") return false;
  }
  return true;
}

std::vector<std::string> Dedupe(const std::vector<std::string>& items) {
  std::vector<std::string> kept;
  absl::flat_hash_set<std::string> seen;
  for (const std::string& item : items) {
    std::string_view key = TrimSuffix(item, " NULLS LAST");
    key = TrimSuffix(key, " DESC");
    key = TrimSuffix(key, " ASC");
    if (seen.insert(std::string(key)).second) kept.push_back(item);
  }
  return kept;
}

}  // namespace ks::answer
