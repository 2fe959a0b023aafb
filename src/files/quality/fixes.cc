/*
 * Turns the decisions taken on a parsed file's issues into edited cells, column settings and rows
 * to set aside. The two entry points wrap the rows in CellEdits, FixCells orders the issues by
 * kind and runs Apply with a Fixer for each decided one, and the table is built once at the end.
 * The fixes share one set of edits, so a later fix reads what an earlier one wrote. Rows set aside
 * are listed in the result but stay in the table, which keeps the row positions in the masks valid
 * throughout.
 */
#include "files/quality/fixes.h"

#include <algorithm>
#include <array>
#include <memory>

#include "files/core/number_forms.h"
#include "files/core/text_arena.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/quality/analyse.h"
#include "files/quality/personal.h"
#include "files/quality/stats.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaskKeep = 4;
constexpr int64_t kMaxGroupNumber = int64_t{1} << 30;

// The order fixes run in, by issue kind; other kinds run after these.
constexpr std::array<std::string_view, 18> kApplicationOrder = {
    "personal_data",  "excel_serial_dates", "hidden_chars",   "whitespace", "variants",
    "fuzzy_variants", "invalid_values",     "leading_zeros",  "date_order", "future_dates",
    "old_dates",      "empty_column",       "duplicates",     "notes_rows", "ragged_rows",
    "cross_column",   "date_sequence",      "rule_violation",
};

// Kinds whose fix assumes the profiled type of their column.
bool TypeGated(std::string_view kind) {
  return kind == "invalid_values" || kind == "leading_zeros" || kind == "date_order" ||
         kind == "code_as_text" || kind == "date_month_first";
}

// Kinds whose "quarantine" sets the marked rows aside under the issue's title.
bool SetsAsideByTitle(std::string_view kind) {
  return kind == "future_dates" || kind == "old_dates" || kind == "ragged_rows" ||
         kind == "cross_column" || kind == "date_sequence" || kind == "rule_violation";
}

// An unlisted kind gets the array's length, so "code_as_text" ranks 18 and runs after
// "rule_violation" at 17, while "personal_data" ranks 0.
size_t KindRank(std::string_view kind) {
  const auto* found = std::find(kApplicationOrder.begin(), kApplicationOrder.end(), kind);
  return static_cast<size_t>(found - kApplicationOrder.begin());
}

// Null gives empty text, so an issue without an id, kind or title reads as "" instead of failing.
std::string TextOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return core::ValueText(value);
}

// The cells of the read file with the fixes' edits over them. A column is
// copied the first time a fix writes it; untouched columns are read from the
// source, and the whole table is copied once, by Build.
class CellEdits {
 public:
  // Keeps only a reference, so the source must stay alive and unchanged for as long as cells are
  // read through this object.
  explicit CellEdits(const core::Rows& source)
      : source_(source), texts_(std::make_shared<core::TextArena>()) {}

  size_t Len() const { return source_.Len(); }
  int Col(std::string_view name) const { return source_.Col(name); }

  // REQUIRES: row < Len().
  std::string_view Get(size_t row, int col) const {
    // A column the file lacks reads as blank, which lets fixes look at cells without testing the
    // column first.
    if (col < 0) return {};
    if (auto edited = columns_.find(col); edited != columns_.end()) return edited->second[row];
    return source_.data[row][static_cast<size_t>(col)];
  }

  // REQUIRES: row < Len(), col >= 0.
  void Set(size_t row, int col, std::string_view text) {
    auto [edited, added] = columns_.try_emplace(col);
    // The first write copies the views of the whole column, not just the one cell, because Get
    // reads every row of an edited column from the copy.
    if (added) {
      edited->second.resize(source_.Len());
      for (size_t i = 0; i < source_.Len(); ++i)
        edited->second[i] = source_.data[i][static_cast<size_t>(col)];
    }
    // The arena takes its own copy of the text because callers pass temporaries, such as the
    // string CleanHidden returns; a bare view of one would dangle.
    edited->second[row] = texts_->Copy(text);
  }

  core::Rows Build() const { return Over(core::Rows(source_)); }

  // The edits written over `base`, which holds the source's cells (the source
  // itself, moved, or a copy of it).
  core::Rows Over(core::Rows base) const {
    // From here on only `base` and the edited columns may be read, not source_:
    // ApplyFixesTakingRows has by now moved the source into `base`.
    core::Rows out = std::move(base);
    out.num.reset();  // every row is numbered by its position
    if (columns_.empty()) return out;
    // The edited cells are views into this arena, so the finished table has to keep it alive after
    // this object is gone.
    out.arena().Keep(texts_);
    for (const auto& [col, cells] : columns_) {
      for (size_t row = 0; row < cells.size(); ++row)
        out.data[row][static_cast<size_t>(col)] = cells[row];
    }
    return out;
  }

 private:
  const core::Rows& source_;
  std::map<int, std::vector<std::string_view>> columns_;
  std::shared_ptr<core::TextArena> texts_;
};

// Carries out one issue's fix on the edits and the result.
class Fixer {
 public:
  Fixer(CellEdits& cells, FixResult& result, const IssueRec& issue, std::string column)
      : cells_(cells),
        result_(result),
        issue_(issue),
        column_(std::move(column)),
        col_(cells.Col(column_)) {}

  size_t Rows() const { return cells_.Len(); }
  bool Marked(size_t row) const { return row < issue_.mask.size() && issue_.mask[row]; }
  std::string_view Cell(size_t row) const { return cells_.Get(row, col_); }
  std::string_view Trimmed(size_t row) const { return core::TrimSpace(Cell(row)); }

  // Logs the old and new text and then writes the cell. A cell that already holds the value is
  // neither logged nor written, so the change list shows real edits only.
  void Record(size_t row, std::string_view value, std::string_view label) {
    if (col_ < 0) return;
    const std::string_view current = Cell(row);
    if (current == value) return;
    result_.changes.push_back({static_cast<int64_t>(row) + 1, column_, std::string(current),
                               std::string(value), std::string(label)});
    cells_.Set(row, col_, value);
  }

  // Writes without comparing, recording the change without the old value.
  void WriteHidden(size_t row, std::string_view value, std::string_view label) {
    if (col_ < 0) return;
    result_.changes.push_back({static_cast<int64_t>(row) + 1, column_,
                               "(personal data, not recorded)", std::string(value),
                               std::string(label)});
    cells_.Set(row, col_, value);
  }

  // Keyed by the 0-based row, unlike the 1-based rows in `changes`. A row marked by several issues
  // collects a reason from each.
  void SetAside(size_t row, const std::string& reason) {
    result_.quarantine[static_cast<int64_t>(row)].push_back(reason);
  }
  void SetAsideMarked(const Mask& mask, const std::string& reason) {
    // Stops at the shorter of table and mask, so an empty mask sets nothing aside.
    for (size_t row = 0; row < Rows() && row < mask.size(); ++row) {
      if (mask[row]) SetAside(row, reason);
    }
  }
  void Override(std::string_view key, Json value) {
    // The first setting for a column finds null here and makes it an object. Later fixes add to
    // that object, and when two write the same key the one that runs last wins.
    Json& overrides = result_.column_overrides[column_];
    if (!overrides.is_object()) overrides = Json::object();
    overrides[std::string(key)] = std::move(value);
  }

  template <class Fn>
  void EachMarked(Fn fn) {
    for (size_t row = 0; row < Rows() && row < issue_.mask.size(); ++row) {
      if (issue_.mask[row]) fn(row);
    }
  }
  template <class Fn>
  void EachRow(Fn fn) {
    for (size_t row = 0; row < Rows(); ++row) fn(row);
  }

  const std::string& column() const { return column_; }
  const Mask& mask() const { return issue_.mask; }

 private:
  CellEdits& cells_;
  FixResult& result_;
  const IssueRec& issue_;
  std::string column_;
  // Must stay declared after column_: members are initialised in declaration order, and the lookup
  // reads column_.
  int col_;
};

// The words of a text joined by single spaces.
std::string SingleSpaced(std::string_view text) {
  std::string out;
  size_t pos = 0;
  bool pending_space = false;
  while (pos < text.size()) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    if (core::IsSpace(d.ch)) {
      // A space is only noted here and written when the next visible character arrives, so runs
      // shrink to one and spaces at either end vanish: "  a   b " gives "a b".
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text.substr(pos, d.len));
    }
    pos += d.len;
  }
  return out;
}

// The spelling map of the chosen fuzzy groups: every group for a plain
// "merge", the listed ones for "merge:1,3".
std::map<std::string, std::string, std::less<>> MergedGroups(
    std::string_view action, const std::vector<std::map<std::string, std::string>>& groups) {
  std::vector<size_t> chosen;
  const size_t colon = action.find(':');
  // A colon with nothing behind it counts as a plain merge, so "merge:" also takes every group.
  if (colon != std::string_view::npos && colon + 1 < action.size()) {
    std::string_view rest = action.substr(colon + 1);
    while (true) {
      const size_t comma = rest.find(',');
      // Group numbers start at 0. A piece that is no number or lies past the last group is
      // skipped: with two groups, "merge:1,x,5" merges the second group only. On the last piece
      // `comma` is npos and substr takes all that is left.
      const std::optional<int64_t> number = DigitsInt(core::TrimSpace(rest.substr(0, comma)));
      if (number && *number < static_cast<int64_t>(groups.size()))
        chosen.push_back(static_cast<size_t>(*number));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    for (size_t i = 0; i < groups.size(); ++i) chosen.push_back(i);
  }
  std::map<std::string, std::string, std::less<>> merged;
  for (size_t group : chosen) {
    // A spelling found in several chosen groups takes the form kept by the last of them.
    for (const auto& [spelling, kept] : groups[group]) merged[spelling] = kept;
  }
  return merged;
}

// Looks up the trimmed text but compares and replaces the whole cell, so a match with stray spaces
// around it is rewritten too. The map must accept a string_view as key.
template <class Map>
void MergeSpellings(Fixer& fix, const Map& spellings, std::string_view label) {
  fix.EachRow([&](size_t row) {
    const auto found = spellings.find(fix.Trimmed(row));
    if (found != spellings.end()) fix.Record(row, found->second, label);
  });
}

std::string Lower(std::string_view text) { return core::LowerText(text); }

// Carries out the fix of `kind` decided `action`; false when the pair has no fix.
bool Apply(Fixer& fix, std::string_view kind, std::string_view action, const IssueRec& issue,
           const Json& column_profile, const std::string& profile_type,
           const Internals* internals) {
  // Both settings are made for whatever action gets here, even one that is neither "mask" nor
  // "drop"; "keep" never does, as FixCells passes over it.
  if (kind == "personal_data") {
    const Json& personal = column_profile.value("personal_data", Json::object());
    fix.Override("pii", TextOf(personal.is_object() ? personal.value("kind", Json()) : Json()));
    fix.Override("protected", true);
    if (action == "mask") {
      // Masked text no longer reads as a number or a date, so the column has to be loaded as text.
      fix.Override("duckdb_type", "VARCHAR");
      fix.EachRow([&](size_t row) {
        // Blank cells stay blank, so a missing value is not turned into a masked one.
        if (!fix.Trimmed(row).empty())
          fix.WriteHidden(row, MaskValue(fix.Cell(row), kMaskKeep), "mask personal data");
      });
    } else if (action == "drop") {
      fix.Override("drop", true);
    }
    return true;
  }
  if (kind == "excel_serial_dates" && action == "convert") {
    fix.Override("duckdb_type", "DATE");
    fix.EachRow([&](size_t row) {
      const std::string_view trimmed = fix.Trimmed(row);
      if (trimmed.empty()) return;
      // Thousands commas are taken out before reading: "44,927" becomes 44927, which is 1 January
      // 2023. A cell that gives no number, or a number that gives no date, keeps its text.
      std::string digits(trimmed);
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      const std::optional<double> serial = core::TextFloat(digits);
      if (!serial) return;
      if (const auto date = ExcelSerialToDate(*serial))
        fix.Record(row, *date, "Excel day number to date");
    });
    return true;
  }
  if (kind == "fuzzy_variants" && action.starts_with("merge")) {
    // True says that the pair has a fix, not that a cell changed, so the issue is listed as
    // applied even when there is no map to merge by.
    if (internals == nullptr) return true;
    const auto groups = internals->fuzzy_maps.find(fix.column());
    if (groups == internals->fuzzy_maps.end()) return true;
    MergeSpellings(fix, MergedGroups(action, groups->second), "merge similar spellings");
    return true;
  }
  if (kind == "hidden_chars" && action == "clean") {
    fix.EachMarked([&](size_t row) {
      fix.Record(row, CleanHidden(fix.Cell(row)), "remove hidden characters");
    });
    return true;
  }
  if (kind == "whitespace" && action == "trim") {
    fix.EachMarked(
        [&](size_t row) { fix.Record(row, SingleSpaced(fix.Cell(row)), "trim spaces"); });
    return true;
  }
  if (kind == "variants" && action == "merge") {
    if (internals == nullptr) return true;
    const auto spellings = internals->variant_maps.find(fix.column());
    if (spellings != internals->variant_maps.end()) {
      // Copied into a map with std::less<>, which allows the string_view lookup that
      // MergeSpellings makes.
      const std::map<std::string, std::string, std::less<>> map(spellings->second.begin(),
                                                                spellings->second.end());
      MergeSpellings(fix, map, "merge spellings");
    }
    return true;
  }
  if (kind == "invalid_values") {
    if (action == "blank") {
      fix.EachMarked([&](size_t row) { fix.Record(row, "", "blank invalid value"); });
      // The blanked cells are missing values, so the column must be allowed to hold them.
      fix.Override("nullable", true);
    } else if (action == "quarantine") {
      // For a BIGINT column named amount the reason reads "amount: not a valid bigint".
      fix.SetAsideMarked(issue.mask, fix.column() + ": not a valid " + Lower(profile_type));
    } else if (action == "text") {
      // Text can hold any cell, so no cell is rewritten and no row is set aside.
      fix.Override("duckdb_type", "VARCHAR");
    } else {
      return false;
    }
    return true;
  }
  if ((kind == "leading_zeros" || kind == "code_as_text") && action == "text") {
    fix.Override("duckdb_type", "VARCHAR");
    // For "leading_zeros" the change of type is enough, as the cells still hold their zeros; this
    // kind must also lose the decimal part.
    if (kind == "code_as_text") {
      fix.EachMarked([&](size_t row) {
        const std::string_view trimmed = fix.Trimmed(row);
        // Keeps what stands before the first point: "75001.0" becomes "75001". Without a point,
        // find gives npos and the whole text is kept.
        fix.Record(row, trimmed.substr(0, trimmed.find('.')),
                   PostalCodeNamed(fix.column()) ? "postal code written as a number"
                                                 : "identifier written as a number");
      });
    }
    return true;
  }
  if (kind == "date_month_first" && action == "month_first") {
    fix.Override("date_order", "mdy");
    return true;
  }
  if (kind == "date_order" && (action == "day_first" || action == "month_first")) {
    const bool day_first = action == "day_first";
    fix.Override("date_order", day_first ? "dmy" : "mdy");
    if (internals == nullptr) return true;
    const auto order = internals->date_order.find(fix.column());
    if (order == internals->date_order.end()) return true;
    // The rows set aside are those marked for the order that was not chosen, and the reason names
    // that other order.
    fix.SetAsideMarked(
        day_first ? order->second.month_first_mask : order->second.day_first_mask,
        fix.column() + ": date in the other order (" + (day_first ? "month" : "day") + " first)");
    return true;
  }
  if (SetsAsideByTitle(kind) && action == "quarantine") {
    fix.SetAsideMarked(issue.mask, TextOf(issue.j.value("title", Json())));
    return true;
  }
  // The mask was made before any fix ran, so rows that became equal only through merged or trimmed
  // cells are not removed here.
  if (kind == "duplicates" && action == "remove") {
    fix.SetAsideMarked(issue.mask, "exact repeat of an earlier row (removed)");
    return true;
  }
  if (kind == "notes_rows" && action == "quarantine") {
    fix.SetAsideMarked(issue.mask, "a note under the data, not a data row");
    return true;
  }
  if (kind == "empty_column" && action == "drop") {
    fix.Override("drop", true);
    return true;
  }
  // An action that does not belong to the kind ends here, and FixCells then leaves the issue out
  // of the applied list.
  return false;
}

}  // namespace

std::string CleanHidden(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    const char32_t c = d.ch;
    // The no-break space becomes a plain one, since dropping it would run two words together.
    if (c == 0xA0) {
      out += ' ';
    } else {
      // Tab, line feed and carriage return fall between these ranges and are kept. The rest leave
      // no gap: an "a" and a "b" with U+200B between them become "ab".
      const bool hidden = c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) ||
                          c == 0x7F || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 ||
                          c == 0xFEFF;
      if (!hidden) out.append(text.substr(pos, d.len));
    }
    pos += d.len;
  }
  return out;
}

// Takes digits only: a sign, a point, a space or an empty text gives no number.
std::optional<int64_t> DigitsInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    const int digit = core::DigitVal(d.ch);
    if (digit < 0) return std::nullopt;
    value = value * 10 + digit;
    // Stops once the value passes 2^30, long before the next multiplication could overflow. The
    // rest of the text is not looked at, and the large value returned fails the caller's
    // comparison with the number of groups.
    if (value > kMaxGroupNumber) return value;
    pos += d.len;
  }
  return value;
}

namespace {

// The fixes carried out on `cells`; the rows are left for the caller to build.
FixResult FixCells(const core::Parsed& parsed, CellEdits& cells, const Decisions& decisions,
                   const std::map<std::string, std::string, std::less<>>& types) {
  FixResult result;
  const Evidence* evidence = EvidenceOf(parsed);
  // With nothing to carry out the result stays empty, and the callers still fill in the rows
  // unchanged.
  if (decisions.empty() || evidence == nullptr || evidence->quality.issues.empty()) return result;
  std::vector<const IssueRec*> ordered;
  for (const IssueRec& issue : evidence->quality.issues) ordered.push_back(&issue);
  // Sorts pointers, as the evidence is const and keeps its own order. The sort is stable so that
  // issues of equal rank run in the order they were reported.
  std::stable_sort(ordered.begin(), ordered.end(), [](const IssueRec* a, const IssueRec* b) {
    return KindRank(TextOf(a->j.value("kind", Json()))) <
           KindRank(TextOf(b->j.value("kind", Json())));
  });

  const ColumnProfiles column_profiles(parsed.profile);
  for (const IssueRec* issue : ordered) {
    const std::string id = TextOf(issue->j.value("id", Json()));
    // An issue without a decision is treated like "keep": no edit and no entry in the applied
    // list.
    const auto decided = decisions.find(id);
    if (decided == decisions.end() || decided->second.empty() || decided->second == "keep")
      continue;
    const std::string& action = decided->second;
    const std::string kind = TextOf(issue->j.value("kind", Json()));
    const Json& column_value = issue->j.value("column", Json());
    const std::string column = column_value.is_string() ? column_value.get<std::string>() : "";
    const Json& column_profile = column_profiles.Of(column);
    const std::string profile_type =
        column_profile.contains("type") ? TextOf(column_profile["type"]) : "";
    if (TypeGated(kind)) {
      const auto type = types.find(column);
      // The mask was made for the profiled type. If a column profiled as DATE is now to load as
      // VARCHAR, its invalid dates are acceptable text, so the fix is passed over. A column absent
      // from `types` counts as unchanged.
      if (type != types.end() && type->second != profile_type) continue;
    }
    // Each issue gets its own Fixer, but all of them write to the same edits and result.
    Fixer fix(cells, result, *issue, column);
    if (!Apply(fix, kind, action, *issue, column_profile, profile_type, &evidence->internals))
      continue;
    result.applied.push_back(
        {{"id", id}, {"title", issue->j.value("title", Json())}, {"action", action}});
  }
  return result;
}

}  // namespace

FixResult ApplyFixes(const core::Parsed& parsed, const Decisions& decisions,
                     const std::map<std::string, std::string, std::less<>>& types) {
  CellEdits cells(parsed.rows);
  FixResult result = FixCells(parsed, cells, decisions, types);
  result.rows = cells.Build();
  return result;
}

FixResult ApplyFixesTakingRows(core::Parsed& parsed, const Decisions& decisions,
                               const std::map<std::string, std::string, std::less<>>& types) {
  CellEdits cells(parsed.rows);
  FixResult result = FixCells(parsed, cells, decisions, types);
  // The move has to come after FixCells, because `cells` reads through a reference to parsed.rows
  // until then.
  result.rows = cells.Over(std::move(parsed.rows));
  // A moved-from table has no dependable content, so `parsed` is given a fresh empty one.
  parsed.rows = core::Rows();
  return result;
}

}  // namespace ks::files::quality
