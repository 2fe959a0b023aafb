/*
 * Builds what one item's data check shows and turns it into JSON. `BuildView` walks the analysis's
 * issues once: `StandingDecision` settles which answer counts, `TagOf` names who gave it, and
 * `ChangeOf` words it, so `issues` and `changes` in the view run in the same order. The column map
 * and the row count come next, and `FinalChecks` runs after them because it reads the open count
 * and the total sentence from the half-built view. `ToJson` then flattens the finished view,
 * following the issue pointers into the analysis that the view holds.
 */
#include "imports/item_view.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/text.h"
#include "files/engine/engine.h"
#include "files/readers/date.h"
#include "imports/date_readings.h"

namespace ks::imports {
namespace {

// Counts columns that produced a date sentence, not columns looked at. One such column can add up
// to three checks: the range, the future dates and the unread values.
constexpr int kMaxDateChecks = 3;

// A null `stored` means no record exists for the issue, which reads as nothing undone.
bool StoredUndone(const Decision* stored) { return stored != nullptr && stored->undone; }

// Takes both the standing and the stored decision because they can differ: an issue that waits
// again after an undo has no standing decision, yet its stored record still carries `undone`. The
// two early returns leave `can_undo` false.
Change ChangeOf(const Issue& issue, const std::optional<Decision>& standing, const Decision* stored,
                const std::string& tag) {
  Change change{.issue_id = issue.id, .tag = tag, .where = issue.where, .rows = issue.rows};
  if (!standing) {
    change.text = issue.headline + " \u2014 needs your decision";
    change.undone = StoredUndone(stored);
    return change;
  }
  if (!issue.HasOptions()) {
    change.text = issue.headline;
    return change;
  }
  const Option* option = issue.OptionFor(standing->action);
  // An action the issue does not offer as an option is shown by its raw name, so the sentence is
  // not left empty.
  change.text = option != nullptr ? option->done : standing->action;
  auto param = [&](const char* name) {
    auto it = standing->params.find(name);
    return it == standing->params.end() ? std::string() : it->second;
  };
  // The size test guards `codes[1]` below. With a rate of "83" the text gains " at ", the major
  // currency's symbol, "83 per ", the second code's symbol and "1".
  if (issue.kind == "mixed_currency" && standing->action == "convert" && issue.currency &&
      issue.currency->codes.size() > 1) {
    change.text += absl::StrFormat(" at %s%s per %s1", CurrencySymbol(issue.currency->major),
                                   param("rate"), CurrencySymbol(issue.currency->codes[1]));
  } else if (issue.kind == "periods_in_columns" && standing->action == "apply") {
    // A name that is absent and one that is empty end the same way: applying without either gives
    // " (period, value)".
    const std::string period = param("period_name"), value = param("value_name");
    change.text += absl::StrFormat(" (%s, %s)", period.empty() ? "period" : period,
                                   value.empty() ? "value" : value);
  }
  // "skip" changed nothing, so there is nothing to take back. "needs" and "noted" have returned
  // above.
  change.can_undo = tag == "you" || tag == "auto";
  change.undone = StoredUndone(stored);
  return change;
}

// The date checks of the loaded DATE columns (at most three that hold a date).
void DateChecks(const Plan& plan, absl::Time now, std::vector<Check>& checks) {
  int produced = 0;
  for (const files::core::ColumnDef& def : plan.cols) {
    if (produced == kMaxDateChecks) break;
    // The rows are looked up by the column's original name, not by the name it will be loaded
    // under.
    if (def.duck_db_type != "DATE" || !plan.rows.Has(def.original_name)) continue;
    std::optional<files::core::Date> earliest, latest;
    int64_t unread = 0;
    for (std::string_view cell : plan.rows.Column(def.original_name)) {
      // Blank cells are neither dates nor failures, so they do not raise the unread count.
      if (TrimSpace(cell).empty()) continue;
      auto reading = files::readers::ParseDate(cell, def.date_order);
      if (!reading) {
        ++unread;
        continue;
      }
      const files::core::Date& date = reading->date;
      // Tuples compare year first, then month, then day, which is calendar order: (2023, 12, 31)
      // sorts before (2024, 1, 1).
      auto key = [](const files::core::Date& d) { return std::tuple(d.y, d.m, d.d); };
      if (!earliest || key(date) < key(*earliest)) earliest = date;
      // Tested apart from the line above, not as its alternative, so the first date read sets both
      // ends and a column with one date gets a range from that date to itself.
      if (!latest || key(date) > key(*latest)) latest = date;
    }
    // A column without one readable date adds no check and does not use up the limit, so a later
    // column can still take the place.
    if (!earliest) continue;
    ++produced;
    const std::string& col = def.original_name;
    checks.push_back({true, absl::StrFormat("All dates in %s are between %s and %s.", col,
                                            LongDate(*earliest), LongDate(*latest))});
    // The latest date answers for the whole column: if it is not after `now`, no date in it is.
    if (latest->Time() > now) {
      checks.push_back({false, absl::StrFormat("Some dates in %s are in the future (up to %s).",
                                               col, LongDate(*latest))});
    }
    if (unread > 0) {
      checks.push_back(
          {false, absl::StrFormat(
                      "%s values in %s are not dates and the rows will be set aside when loading.",
                      Thousands(unread), col)});
    }
  }
}

// Parts that are zero are left out, except read and kept. With 120 read, 1 total, 3 set aside and
// 116 ready it gives "Row count: 120 read, 1 total row removed, 3 set aside, 116 kept."
std::string RowCountSentence(const Plan& plan) {
  std::string text = "Row count: " + Thousands(plan.read) + " read";
  if (plan.totals > 0) {
    text += absl::StrFormat(", %s total row%s removed", Thousands(plan.totals),
                            plan.totals == 1 ? "" : "s");
  }
  if (plan.set_aside > 0) text += ", " + Thousands(plan.set_aside) + " set aside";
  text += ", " + Thousands(plan.ready) + " kept.";
  if (plan.reshaped) {
    // Takes off the full stop added just above so that the bracket joins the sentence: "116 kept
    // (464 rows once the periods are rows)." Text appended between the two steps would lose its
    // last character instead.
    text.pop_back();
    text += absl::StrFormat(" (%s rows once the periods are rows).",
                            Thousands(static_cast<int64_t>(plan.rows.Len())));
  }
  return text;
}

// Needs `view.counts` and `view.row_count.total_match` filled in beforehand. The result is never
// empty, as the row count and the closing sentence are added in every case.
std::vector<Check> FinalChecks(const Plan& plan, const ItemView& view, absl::Time now) {
  std::vector<Check> checks;
  const int64_t open = view.counts.needs_open;
  if (open == 1) checks.push_back({false, "1 thing still needs your decision."});
  if (open > 1) checks.push_back({false, Thousands(open) + " things still need your decision."});
  if (!view.row_count.total_match.empty()) {
    std::string text = view.row_count.total_match;
    // This phrase has to match the sentence `BuildView` writes, which speaks of a removal still to
    // come. Here it becomes "so it was safe to remove". If the wording there changes, the search
    // finds nothing and the sentence goes out as it stands.
    const std::string from = "removing it is safe";
    if (size_t at = text.find(from); at != std::string::npos) {
      text.replace(at, from.size(), "it was safe to remove");
    }
    checks.push_back({true, std::move(text)});
  }
  checks.push_back({true, RowCountSentence(plan)});
  DateChecks(plan, now, checks);
  // `action` is a text form of the currency decision, sometimes with a value after a prefix. An
  // action that fits none of the three branches adds no check.
  for (const auto& [column, action] : plan.currencies) {
    if (action.starts_with("add_column")) {
      checks.push_back(
          {true, "Amounts in " + column + " in different currencies are never added together."});
    } else if (action.starts_with("convert:")) {
      // `substr(8)` drops the eight characters of "convert:", so "convert:83.2" shows "83.2".
      checks.push_back({true, "Every amount in " + column +
                                  " is now in one currency, at the rate you typed (" +
                                  action.substr(8) + ")."});
    } else if (action == "set_aside") {
      checks.push_back({true, "Everything left in " + column + " is in one currency."});
    }
  }
  if (!plan.personal.empty()) {
    std::vector<std::string> names;
    for (const auto& [name, kind] : plan.personal) names.push_back(name);
    // Sorting keeps the sentence the same whatever order the container gives the names in.
    std::sort(names.begin(), names.end());
    checks.push_back({true, absl::StrJoin(names, ", ") + (names.size() == 1 ? " is" : " are") +
                                " marked as personal data: never sent to an AI model, masked for "
                                "everyone but admins."});
  }
  checks.push_back({true, "Your original file is untouched."});
  return checks;
}

// `note`, `encoding` and `delimiter` are left out when empty, so a reader must treat those keys as
// optional. `warnings` is written even when there are none.
Json PreviewJson(const Preview& preview) {
  Json columns = Json::array();
  for (const PreviewColumn& column : preview.columns) {
    Json out = {{"name", column.name},
                {"original", column.original},
                {"type", column.type},
                {"kind", column.kind}};
    if (!column.note.empty()) out["note"] = column.note;
    columns.push_back(std::move(out));
  }
  Json first_rows = Json::array();
  // Each row goes through its text form to get from the preview's `nlohmann::json` to the `Json`
  // used for the output.
  for (const auto& row : preview.first_rows) first_rows.push_back(Json::parse(row.dump()));
  Json out = {{"rows", preview.rows},
              {"columns", std::move(columns)},
              {"first_rows", std::move(first_rows)},
              {"sheet", preview.sheet},
              {"format", preview.format}};
  if (!preview.encoding.empty()) out["encoding"] = preview.encoding;
  if (!preview.delimiter.empty()) out["delimiter"] = preview.delimiter;
  out["warnings"] = preview.warnings;
  return out;
}

}  // namespace

// A stored action wins. Without one, an issue with no options counts as settled with an empty
// action, a "needs" issue waits, and any other issue takes its recommended action, marked "auto".
std::optional<Decision> StandingDecision(const Issue& issue, const Decisions& decisions) {
  auto found = decisions.find(issue.id);
  const Decision* stored = found == decisions.end() ? nullptr : &found->second;
  // A record with an empty action is not an answer. It falls through to the rules below but may
  // still hold what was undone.
  if (stored != nullptr && !stored->action.empty()) return *stored;
  std::optional<Decision> implied;
  if (!issue.HasOptions()) {
    implied = Decision("", {}, "auto");
  } else if (issue.group == "needs") {
    return std::nullopt;
  } else {
    implied = Decision(issue.recommended, {}, "auto");
  }
  if (stored != nullptr && stored->undone) {
    // `undone` is owned through a unique pointer, so the implied decision gets a deep copy and the
    // stored record stays as it was.
    implied->undone = std::make_unique<Decision>(*stored->undone);
  }
  return implied;
}

// The order of the tests matters: choosing the action that changes nothing gives "skip" even when
// a person chose it, because that test comes before the one on `by`.
std::string TagOf(const Issue& issue, const std::optional<Decision>& standing) {
  if (!standing) return "needs";
  if (!issue.HasOptions()) return "noted";
  // An issue that names no such action falls back to "keep".
  if (standing->action == issue.no_change ||
      (issue.no_change.empty() && standing->action == "keep")) {
    return "skip";
  }
  // A remembered answer counts as the person's own. Any other origin is shown as "auto".
  if (standing->by == "you" || standing->by == "remembered") return "you";
  return "auto";
}

std::string Amount(double value) {
  const double magnitude = std::fabs(value);
  std::string text;
  // 45.5 gives "45.50" and 45 gives "45". The test uses the unrounded number, so 99.999 still
  // takes this branch and gives "100.00".
  if (magnitude < 100 && magnitude != std::floor(magnitude)) {
    text = absl::StrFormat("%.2f", magnitude);
  } else {
    // `%.0f` alone would round an exact half to the even neighbour, 122.5 to "122". Adding 0.5 and
    // taking the floor gives "123".
    const std::string digits = absl::StrFormat("%.0f", std::floor(magnitude + 0.5));
    // The last three digits, and groups of two before them.
    const size_t head = digits.size() > 3 ? digits.size() - 3 : 0;
    // A comma follows a digit when an even number of head digits remain after it. For "1234567"
    // the head is "1234", commas fall after "12" and "34", and the result is "12,34,567".
    for (size_t i = 0; i < head; ++i) {
      text += digits[i];
      if ((head - i - 1) % 2 == 0) text += ',';
    }
    text += digits.substr(head);
  }
  // The sign goes on last so that it takes no part in the grouping. Rounding worked on the
  // magnitude, so -122.5 becomes "-123".
  return value < 0 ? "-" + text : text;
}

// `analysis` must not be null, and `plan` and `item` should belong to it: issues are matched to
// decisions and hints by id, and columns by original name.
ItemView BuildView(std::shared_ptr<const Analysis> analysis, const Plan& plan, const Item& item,
                   absl::Time now) {
  const files::core::Parsed& parsed = analysis->parsed;
  ItemView view{.item = item};
  view.preview.rows = static_cast<int64_t>(parsed.rows.Len());
  view.preview.first_rows = parsed.PreviewRows(5);
  view.preview.sheet = parsed.sheet;
  view.preview.format = parsed.source_format;
  view.preview.encoding = parsed.encoding;
  view.preview.delimiter = parsed.delimiter;
  view.preview.warnings = parsed.parse_warnings;
  for (const auto& guess : parsed.columns) {
    view.preview.columns.push_back({.name = guess.suggested_name,
                                    .original = guess.original_name,
                                    .type = guess.duck_db_type,
                                    .kind = ks::files::engine::KindOf(guess.duck_db_type),
                                    .note = guess.type_note});
  }

  // Holds positions in `view.issues` instead of pointers, since that vector moves its elements as
  // it grows.
  std::map<std::string, std::vector<size_t>> by_column;
  for (const Issue& issue : analysis->issues) {
    std::optional<Decision> standing = StandingDecision(issue, item.decisions);
    const std::string tag = TagOf(issue, standing);
    auto stored = item.decisions.find(issue.id);
    auto hint = item.hints.find(issue.id);
    if (issue.group == "auto") {
      ++view.counts.auto_count;
    } else if (issue.group == "needs") {
      ++view.counts.needs;
      // `needs` counts the group whether settled or not; `needs_open` counts those without a
      // standing decision and decides `ready`.
      if (!standing) ++view.counts.needs_open;
    } else {
      ++view.counts.optional;
    }
    // Taken before the push below, so it is the position this issue's state will get.
    const size_t index = view.issues.size();
    if (!issue.column.empty()) {
      by_column[issue.column].push_back(index);
    } else {
      // An issue without a single column is filed under each one it lists. One that lists none
      // marks no column.
      for (const std::string& column : issue.columns) by_column[column].push_back(index);
    }
    // Has to run before `standing` is moved into the issue state below.
    view.changes.push_back(
        ChangeOf(issue, standing, stored == item.decisions.end() ? nullptr : &stored->second, tag));
    view.issues.push_back(IssueState{.issue = &issue,
                                     .decision = std::move(standing),
                                     .tag = tag,
                                     .hint = hint == item.hints.end() ? "" : hint->second});
  }
  view.found = static_cast<int64_t>(analysis->issues.size());
  view.ready = view.counts.needs_open == 0;

  for (const auto& guess : parsed.columns) {
    ColumnMark mark{.column = guess.original_name,
                    .name = guess.suggested_name,
                    .kind = ks::files::engine::KindOf(guess.duck_db_type),
                    .state = "clean"};
    // A column without issues gets an empty list here and stays "clean".
    for (size_t index : by_column[guess.original_name]) {
      const IssueState& state = view.issues[index];
      ++mark.issues;
      // "needs" wins whatever the order: an automatic fix, an open issue and a fix by the person
      // leave "fixed", "needs", "needs". Issues tagged "skip" or "noted" raise the count but not
      // the state.
      if (!state.decision) {
        mark.state = "needs";
      } else if (mark.state != "needs" && (state.tag == "you" || state.tag == "auto")) {
        mark.state = "fixed";
      }
    }
    view.column_map.push_back(std::move(mark));
  }

  view.row_count = RowCount{.read = plan.read,
                            .totals = plan.totals,
                            .set_aside = plan.set_aside,
                            .ready = plan.ready,
                            .reshaped = plan.reshaped ? static_cast<int64_t>(plan.rows.Len()) : 0,
                            .changes = plan.changes};
  if (plan.totals > 0 && analysis->findings.is_array() && !analysis->findings.empty()) {
    const Json& first = analysis->findings[0];
    // A value that is missing or not a number is shown as 0, because `get<double>()` would throw
    // on text.
    const double value =
        first.contains("value") && first["value"].is_number() ? first["value"].get<double>() : 0;
    view.row_count.total_match = absl::StrFormat(
        "The file's own total row matched the sum of the other rows (%s), so removing it is safe.",
        Amount(value));
  }
  view.checks = FinalChecks(plan, view, now);
  // Moved last because the steps above still read through `analysis`. The view then owns a share
  // of it, which keeps the pointers in `view.issues` valid.
  view.analysis = std::move(analysis);
  return view;
}

Json ToJson(const Check& check) { return {{"ok", check.ok}, {"text", check.text}}; }

// An undecided issue and an absent file are written as null, while an empty hint, total sentence
// or target name and a zero reshaped count leave their key out.
Json ToJson(const ItemView& view) {
  Json issues = Json::array();
  for (const IssueState& state : view.issues) {
    Json out = ToJson(*state.issue);
    out["decision"] = state.decision ? ToJson(*state.decision) : Json(nullptr);
    out["tag"] = state.tag;
    if (!state.hint.empty()) out["hint"] = state.hint;
    issues.push_back(std::move(out));
  }
  Json columns = Json::array();
  for (const ColumnMark& mark : view.column_map) {
    columns.push_back({{"column", mark.column},
                       {"name", mark.name},
                       {"kind", mark.kind},
                       {"state", mark.state},
                       {"issues", mark.issues}});
  }
  Json row_count = {{"read", view.row_count.read},
                    {"totals_removed", view.row_count.totals},
                    {"set_aside", view.row_count.set_aside},
                    {"ready", view.row_count.ready}};
  if (view.row_count.reshaped != 0) row_count["reshaped_rows"] = view.row_count.reshaped;
  row_count["values_changed"] = view.row_count.changes;
  if (!view.row_count.total_match.empty()) row_count["total_match"] = view.row_count.total_match;
  Json changes = Json::array();
  for (const Change& change : view.changes) {
    changes.push_back({{"issue_id", change.issue_id},
                       {"tag", change.tag},
                       {"text", change.text},
                       {"where", change.where},
                       {"rows", change.rows},
                       {"can_undo", change.can_undo},
                       {"undone", change.undone}});
  }
  Json checks = Json::array();
  for (const Check& check : view.checks) checks.push_back(ToJson(check));
  Json out = {{"session", view.session},
              {"item", ToJson(view.item)},
              {"file", view.file ? ToJson(*view.file) : Json(nullptr)},
              {"preview", PreviewJson(view.preview)},
              {"found", view.found},
              {"counts",
               {{"auto", view.counts.auto_count},
                {"needs", view.counts.needs},
                {"needs_open", view.counts.needs_open},
                {"optional", view.counts.optional}}},
              {"issues", std::move(issues)},
              {"column_map", std::move(columns)},
              {"row_count", std::move(row_count)},
              {"changes", std::move(changes)},
              {"checks", std::move(checks)},
              {"ready", view.ready}};
  if (!view.target_name.empty()) out["target_name"] = view.target_name;
  return out;
}

}  // namespace ks::imports
