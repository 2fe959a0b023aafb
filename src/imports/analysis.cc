/*
 * Reads an uploaded file and turns everything noticed about it into one ordered list of issues,
 * each with wording and options a person can choose from. Parsing comes first, then profiling,
 * then the search for period columns and total rows, whose results feed the quality report. Each
 * record of that report becomes an issue through FromEngine, which calls Enrich last to add the
 * text for its kind. The importer's own checks are then merged in, the list is sorted by group,
 * and the id index is rebuilt so that Find matches the final order.
 */
#include "imports/analysis.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/number_text.h"
#include "files/load/periods.h"
#include "files/load/total_rows.h"
#include "files/quality/analyse.h"
#include "files/quality/issue.h"
#include "files/quality/profile.h"
#include "files/readers/errors.h"
#include "files/readers/parse.h"

namespace ks::imports {
namespace {

using files::core::Parsed;

// A record's value as text: a text as it is, nothing as empty, anything else printed.
std::string TextOf(const Json& record, std::string_view key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Anything that is not a number, or is missing in the overload below, reads as 0, so an odd record
// gives a plain issue instead of an exception.
double NumberOf(const Json& value) { return value.is_number() ? value.get<double>() : 0; }
double NumberOf(const Json& record, std::string_view key) {
  auto it = record.find(key);
  return it == record.end() ? 0 : NumberOf(*it);
}

// A fractional number is cut towards zero, so 3.9 counts as 3. Texts are not parsed: "3" gives 0.
int64_t CountOf(const Json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
  return 0;
}
int64_t CountOf(const Json& record, std::string_view key) {
  auto it = record.find(key);
  return it == record.end() ? 0 : CountOf(*it);
}

// Lets a label continue a sentence: "Trim spaces" becomes "trim spaces". The cast to unsigned char
// is needed because tolower is undefined for negative char values, which bytes of UTF-8 text can
// be.
std::string LowerFirst(std::string label) {
  if (!label.empty())
    label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  return label;
}

// Keyed by "kind/action". Built once on first use and deliberately not destroyed, so it stays
// usable while the program shuts down. Keys and texts are views, so entries must be string
// literals or otherwise outlive the map.
const absl::flat_hash_map<std::string_view, std::string_view>& FixedDoneTexts() {
  static const auto* texts = new absl::flat_hash_map<std::string_view, std::string_view>{
      {"variants/keep", "Kept every spelling separate"},
      {"variants/merge", "Used the most common spelling of each value"},
      {"old_dates/keep", "Kept these dates as they are"},
      {"future_dates/keep", "Kept these dates as they are"},
      {"old_dates/quarantine", "Set these dates aside"},
      {"future_dates/quarantine", "Set these dates aside"},
      {"total_rows/keep", "Loaded the total row as data"},
      {"total_rows/exclude", "Removed the grand total row"},
      {"whitespace/keep", "Left extra spaces in place"},
      {"whitespace/trim", "Trimmed extra spaces"},
      {"date_order/keep", "Read each date whichever way fits"},
      {"date_order/day_first", "Read dates as day first"},
      {"date_order/month_first", "Read dates as month first"},
      {"duplicates/keep", "Left possible duplicates in place"},
      {"duplicates/remove", "Set repeated rows aside"},
      {"notes_rows/keep", "Loaded the note as a row"},
      {"notes_rows/quarantine", "Set the note under the data aside"},
      {"hidden_chars/keep", "Left hidden characters in"},
      {"hidden_chars/clean", "Removed hidden characters"},
      {"empty_column/drop", "Left the empty column out"},
      {"empty_column/keep", "Loaded the empty column"},
      {"missing_words/keep", "Kept words like NA as written"},
      {"missing_words/blank", "Read words like NA and - as blank"},
      {"leading_zeros/keep", "Loaded as numbers (leading zeros dropped)"},
      {"leading_zeros/text", "Kept as text so leading zeros survive"},
      {"fuzzy_variants/keep", "Kept similar names separate"},
      {"fuzzy_variants/merge", "Merged similar names"},
      {"ragged_rows/quarantine", "Set these rows aside"},
      {"cross_column/quarantine", "Set these rows aside"},
      {"date_sequence/quarantine", "Set these rows aside"},
      {"rule_violation/quarantine", "Set these rows aside"},
      {"ragged_rows/keep", "Loaded these rows as they are"},
      {"cross_column/keep", "Loaded these rows as they are"},
      {"date_sequence/keep", "Loaded these rows as they are"},
      {"rule_violation/keep", "Loaded these rows as they are"},
      {"periods_in_columns/keep", "Kept the periods as columns"},
      {"periods_in_columns/apply", "Turned the period columns into rows"},
      {"excel_serial_dates/keep", "Kept Excel day numbers as numbers"},
      {"excel_serial_dates/convert", "Turned Excel day numbers into dates"},
  };
  return *texts;
}

// The past-tense line of an engine issue's option.
std::string DoneText(const Issue& issue, std::string_view action) {
  // Texts that name the column are tried first, then the fixed table. A pair found in neither
  // shows the bare action: "variants/merge" gives the sentence from the table, while an unlisted
  // "variants/split" would give just "split". A new engine option therefore needs an entry here or
  // in the table to read well.
  const std::string key = issue.kind + "/" + std::string(action);
  const std::string& col = issue.column;
  if (key == "code_as_text/keep") return "Loaded " + col + " as a number";
  if (key == "code_as_text/text") return "Kept " + col + " as text";
  if (key == "personal_data/drop") return "Left " + col + " out";
  if (key == "personal_data/keep") return "Kept " + col + " unprotected";
  if (key == "personal_data/mask") return "Kept only the last 4 characters of " + col;
  if (key == "personal_data/protect") return "Kept " + col + ", never sent to an AI model";
  if (key == "invalid_values/text") return "Loaded " + col + " as text";
  if (key == "invalid_values/blank") return "Left unreadable " + col + " values blank";
  if (key == "invalid_values/quarantine") return "Set aside rows whose " + col + " is not readable";
  if (key == "date_month_first/keep") return "Read each date in " + col + " whichever way fits";
  if (key == "date_month_first/month_first") return "Read every date in " + col + " month first";
  auto it = FixedDoneTexts().find(key);
  return it != FixedDoneTexts().end() ? std::string(it->second) : std::string(action);
}

// Begins with a space because it is appended directly to a sentence.
constexpr std::string_view kOwnFileRule =
    " This is a rule based on your own file, not a guess by AI. It is not certain, so you can "
    "still pick another option.";

void EnrichDateOrder(Issue& issue) {
  const std::string evidence = TextOf(issue.raw, "order_evidence");
  // Takes back the "keep" that FromEngine noted while reading the options, so for this kind no
  // option counts as leaving things unchanged. This works only because Enrich runs after that
  // loop.
  issue.no_change.clear();
  // Evidence from the engine replaces the general explanation, and the early return means that the
  // extra option at the end is not offered in that case.
  if (!evidence.empty()) {
    issue.headline = "Dates could be read two ways";
    issue.reason = evidence + std::string(kOwnFileRule);
    return;
  }
  issue.headline = "Dates are written two ways";
  const std::string way = issue.recommended == "day_first"     ? "day first"
                          : issue.recommended == "month_first" ? "month first"
                                                               : "";
  issue.reason = "Most dates in " + issue.column + " that can only be read one way are " + way +
                 ", so that is the safer reading for the rest. This is a rule based on your own "
                 "file, not a guess by AI. It is not certain, so you can still pick another "
                 "option.";
  // Added after FromEngine has gone through the engine's options, so DoneText is not called for it
  // and its past-tense line must be given here.
  issue.options.push_back(Option{.action = "set_aside",
                                 .label = "Set the dates that could be read either way aside",
                                 .effect = "rows set aside",
                                 .done = "Set aside the dates that could be read two ways"});
}

// Headline, where and reason of an engine issue, with the options a kind adds.
void Enrich(Issue& issue, const Parsed& parsed) {
  // Defaults come first and the branches overwrite them, so a kind without a branch shows the
  // engine's title and its column. The reason starts out empty here, and a branch that leaves it
  // so gets the fallback at the end.
  issue.where = issue.column.empty() ? "all columns" : issue.column;
  issue.headline = issue.title;
  const std::string& kind = issue.kind;
  const std::string& col = issue.column;
  if (kind == "variants") {
    issue.headline = "One spelling used for each value";
  } else if (kind == "notes_rows") {
    issue.headline = "A note under the data set aside";
    issue.reason = "The row holds a line of text in one cell, under rows that fill every column.";
    // Row indexes count from 0 and people count from 1: index 41 is shown as row 42.
    if (!issue.row_idx.empty()) issue.where = "row " + Thousands(issue.row_idx.front() + 1);
  } else if (kind == "total_rows") {
    issue.headline = "Total row removed";
    issue.reason =
        "The row adds up to the sum of every other row, so loading it would double every total.";
    // The rows found by FindTotalRows replace those taken from the examples, which need not name
    // every total row. Indexes 9 and 19 give "row 10, 20". Analyse has to fill total_row_indexes
    // before it converts the report, or this step is skipped.
    if (!parsed.total_row_indexes.empty()) {
      std::vector<std::string> rows;
      for (int64_t index : parsed.total_row_indexes) rows.push_back(Thousands(index + 1));
      issue.where = "row " + absl::StrJoin(rows, ", ");
      issue.row_idx = parsed.total_row_indexes;
    }
  } else if (kind == "whitespace") {
    issue.headline = "Extra spaces trimmed";
  } else if (kind == "date_order") {
    EnrichDateOrder(issue);
  } else if (kind == "duplicates") {
    issue.reason = "Two identical lines can both be real, so nothing is removed unless you say so.";
  } else if (kind == "code_as_text") {
    issue.headline = col + " kept as text";
    issue.reason =
        std::string(files::quality::PostalCodeNamed(col) ? "Postal codes" : "Identifiers") +
        " are labels: as numbers they would be added up and lose their leading zeros.";
  } else if (kind == "empty_column") {
    issue.headline = col + " is empty";
  } else if (kind == "hidden_chars") {
    issue.headline = "Hidden characters removed";
  } else if (kind == "type_decided") {
    issue.headline = col + ": type set from every row";
  } else if (kind == "missing_words") {
    issue.headline = "Words meaning \u201cno value\u201d read as blank";
  } else if (kind == "personal_data") {
    issue.headline = col + " holds personal data";
    // The recommendation picks the wording, not the column: only a recommended "mask" gets the
    // text about Aadhaar numbers.
    issue.reason =
        issue.recommended == "mask"
            ? "Storing full Aadhaar numbers is restricted; keeping only the last four digits is "
              "the usual practice."
            : "Values like these identify people. Kept but protected, they stay in your data for "
              "lookups, are masked for everyone but admins and are never sent to an AI model, "
              "local or cloud.";
  } else if (kind == "decimal_comma") {
    issue.headline = "Decimal commas read correctly";
  } else if (kind == "leading_zeros") {
    issue.headline = issue.recommended == "text" ? "Codes kept as text, so leading zeros survive"
                                                 : "Numbers that start with 0 loaded as numbers";
  } else if (kind == "fuzzy_variants") {
    issue.reason = "Similar is not the same, so nothing is merged unless you choose the groups.";
  } else if (kind == "invalid_values") {
    issue.reason =
        "Setting the rows aside keeps every total right; you can download them and fix them in "
        "the file.";
  } else if (kind == "date_month_first") {
    issue.headline = "Dates read month first (" + col + ")";
    // Falls back to a fixed date when there is no usable example, so the sentence is never left
    // with a gap. In 04-30-22 the 30 cannot be a month, which is what makes it month first.
    const std::string example = issue.examples.empty() || issue.examples.front().empty()
                                    ? "04-30-22"
                                    : issue.examples.front();
    issue.reason = "Values like " + example +
                   " only make sense month first, and none only day first: the dates that could "
                   "be read either way are read the same way. This is a rule based on your own "
                   "file.";
  } else if (kind == "excel_serial_dates") {
    issue.headline = "Excel day numbers turned into dates";
  } else if (kind == "periods_in_columns") {
    issue.headline = "Time periods are columns, not rows";
    issue.reason =
        "Questions about trends, quarters and the best month need the periods as rows. Turning "
        "them into rows changes the shape, not the numbers.";
    // Only "apply" creates new columns, so only that option asks for their names. The defaults let
    // a person accept it without typing anything.
    for (Option& option : issue.options) {
      if (option.action != "apply") continue;
      option.params = {{.name = "period_name",
                        .label = "Name of the new period column",
                        .placeholder = "month",
                        .default_value = "period"},
                       {.name = "value_name",
                        .label = "Name of the new value column",
                        .placeholder = "target_inr",
                        .default_value = "value"}};
    }
  } else if (kind == "business_identifier") {
    issue.headline = col + ": business identifiers (not personal data)";
  }
  // Last, so it fills in only for kinds that set no reason above. A recommended option labelled
  // "Trim spaces" gives "Recommended: trim spaces."; without a recommendation the reason stays
  // empty.
  if (issue.reason.empty()) {
    if (const Option* recommended = issue.OptionFor(issue.recommended);
        recommended != nullptr && !issue.recommended.empty()) {
      issue.reason = "Recommended: " + LowerFirst(recommended->label) + ".";
    }
  }
}

// The first issue with an id wins and later ones are ignored. The index is noted before the push,
// when size() is still the position the new issue will take.
void AddIssue(Analysis& analysis, Issue issue) {
  if (analysis.by_id.contains(issue.id)) return;
  analysis.by_id.emplace(issue.id, analysis.issues.size());
  analysis.issues.push_back(std::move(issue));
}

// The order of the tests matters. A kind that normally needs a decision but has no options cannot
// be decided, so it falls through to the later tests. A schema change needs attention only at high
// severity, and what matches nothing is optional.
std::string GroupOf(const Issue& issue) {
  if (IsNeedsKind(issue.kind) && issue.HasOptions()) return "needs";
  if (issue.kind == "schema_change" && issue.severity == "high") return "needs";
  if (IsAutoKind(issue.kind)) return "auto";
  return "optional";
}

// Lower ranks are listed first: needs 0, auto 1, and any other name 2.
int GroupRank(std::string_view group) {
  if (group == "needs") return 0;
  return group == "auto" ? 1 : 2;
}

}  // namespace

// Gives null for an unknown id. The pointer leads into `issues`, so it is good only while this
// Analysis lives and its list is not changed.
const Issue* Analysis::Find(std::string_view id) const {
  auto it = by_id.find(std::string(id));
  return it == by_id.end() ? nullptr : &issues[it->second];
}

// Tolerates incomplete records: a missing text becomes empty and a missing number 0. The whole
// record is kept in `raw`, from which EnrichDateOrder later reads its evidence.
Issue FromEngine(const Json& record, const Parsed& parsed) {
  Issue issue{.id = TextOf(record, "id"),
              .kind = TextOf(record, "kind"),
              .severity = TextOf(record, "severity"),
              .title = TextOf(record, "title"),
              .detail = TextOf(record, "detail"),
              .rows = CountOf(record, "rows"),
              .rows_pct = NumberOf(record, "rows_pct"),
              .engine = true,
              .raw = record};
  // Taken only when it is a text. TextOf would print a list or a number as a column name, whereas
  // an empty column is shown as "all columns".
  if (auto it = record.find("column"); it != record.end() && it->is_string()) {
    issue.column = it->get<std::string>();
  }
  issue.icon = std::string(KindIcon(issue.kind));
  if (auto it = record.find("impact"); it != record.end() && it->is_object()) {
    issue.impact = Impact{.measure = TextOf(*it, "measure"), .pct = NumberOf(*it, "pct")};
  }
  if (auto it = record.find("examples"); it != record.end() && it->is_array()) {
    for (const Json& example : *it) {
      if (!example.is_object()) continue;
      // A key holding null counts as absent, so the search moves on to the next key.
      auto present = [&](const char* key) {
        auto found = example.find(key);
        return found != example.end() && !found->is_null();
      };
      // One text for each example, from the first key present: the value, then the spelling to
      // keep, then the row number. An example with none of them adds no text.
      if (present("value")) {
        issue.examples.push_back(TextOf(example, "value"));
      } else if (present("keep")) {
        issue.examples.push_back(TextOf(example, "keep"));
      } else if (present("row")) {
        issue.examples.push_back("row " + Thousands(CountOf(example, "row")));
      }
      // Recorded even when the text above came from another key. The engine's rows count from 1,
      // so row 12 is stored as index 11.
      if (present("row")) issue.row_idx.push_back(CountOf(example, "row") - 1);
    }
  }
  if (auto fix = record.find("fix"); fix != record.end() && fix->is_object()) {
    // Must be read before the options, as each of them is compared with it to set its recommended
    // flag.
    issue.recommended = TextOf(*fix, "recommended");
    if (auto options = fix->find("options"); options != fix->end() && options->is_array()) {
      for (const Json& rec : *options) {
        if (!rec.is_object()) continue;
        Option option{.action = TextOf(rec, "action"),
                      .label = TextOf(rec, "label"),
                      .effect = TextOf(rec, "effect")};
        option.recommended = option.action == issue.recommended;
        // Uses the issue's kind and column, both of which are already set at this point.
        option.done = DoneText(issue, option.action);
        if (option.action == "keep") issue.no_change = "keep";
        issue.options.push_back(std::move(option));
      }
    }
  }
  if (issue.kind == "missing_words") {
    if (const Json* words = parsed.missing_tokens.Get(issue.column);
        words != nullptr && words->is_object()) {
      // Collects the words themselves and leaves out how often each occurred.
      for (const auto& [word, count] : words->items()) issue.tokens.push_back(word);
    }
  }
  // Has to come last: it reads the examples, row indexes, options and recommendation collected
  // above.
  Enrich(issue, parsed);
  return issue;
}

// Takes the bytes by value because the reader consumes them. A file that cannot be parsed throws
// UnreadableFile with the reader's message attached; a failure to list the sheets does not stop
// the analysis.
std::shared_ptr<const Analysis> Analyse(std::string bytes, std::string_view file_name,
                                        std::string_view sheet) {
  auto analysis = std::make_shared<Analysis>();
  Parsed& parsed = analysis->parsed;
  // Listed before reading, which takes the bytes over.
  try {
    for (const auto& sheet_rec : files::readers::ListSheets(bytes, file_name)) {
      analysis->sheets.push_back(sheet_rec);
    }
  } catch (const std::exception&) {
    analysis->sheets.clear();  // the list only helps: the file itself is read just below
  }
  try {
    parsed = files::readers::Parse(std::move(bytes), file_name, sheet);
  } catch (const std::exception& e) {  // every reader failure is an unreadable file to the person
    throw UnreadableFile(std::string(kUnreadableText) + ": " + e.what());
  }

  std::vector<std::string> names, numeric;
  for (const auto& guess : parsed.columns) {
    names.push_back(guess.original_name);
    // Only these two types count as numeric for the period and total row searches below. Columns
    // are gathered under their original names.
    if (guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE") {
      numeric.push_back(guess.original_name);
    }
  }
  {
    // The evidence reads parsed.rows in place: both live in the one Analysis, which is never
    // moved or copied once made, so the pointer outlives no table.
    const std::shared_ptr<const files::core::Rows> rows(std::shared_ptr<const void>(),
                                                        &parsed.rows);
    // `rows` shares ownership with an empty pointer, so it owns nothing and deletes nothing when
    // it goes; the table stays a plain member of the Analysis.
    files::quality::ProfileResult profiled =
        files::quality::ProfileRows(rows, parsed.columns, &parsed.missing_tokens,
                                    parsed.native_types ? &*parsed.native_types : nullptr);
    parsed.profile = std::move(profiled.profile);
    auto evidence = std::make_shared<files::quality::Evidence>();
    evidence->internals = std::move(profiled.internals);
    for (auto& guess : parsed.columns) {
      // Looked up in the evidence, since the internals have just been moved out of the profile
      // result. A column without a note gets an empty one.
      auto note = evidence->internals.type_notes.find(guess.original_name);
      guess.type_note = note == evidence->internals.type_notes.end() ? "" : note->second;
    }
    parsed.internal = std::move(evidence);
  }

  // When the reader names no sheet, the first one listed is taken. With no list either, the name
  // stays empty.
  if (parsed.sheet.empty() && !analysis->sheets.empty()) {
    parsed.sheet = TextOf(analysis->sheets.front(), "name");
  }

  // When no layout is found, `reshape` stays null, which is tested further down.
  if (auto layout = files::load::Detect(names, parsed.rows, numeric)) {
    analysis->reshape = std::move(*layout);
  }
  // Emptied first, so the list holds exactly the rows found here. This must happen before the
  // report is converted, because Enrich takes its row numbers from it.
  parsed.total_row_indexes.clear();
  for (const auto& total : files::load::FindTotalRows(parsed.rows, numeric)) {
    analysis->findings.push_back(total.ToJson());
    parsed.total_row_indexes.push_back(total.row_index);
  }
  // No layout is passed on as a null pointer, not as a JSON null.
  const Json* layout = analysis->reshape.is_null() ? nullptr : &analysis->reshape;
  const Json report =
      files::quality::Analyse(parsed, analysis->findings, layout, nullptr, nullptr, nullptr);
  analysis->format = parsed.source_format;

  if (auto issues = report.find("issues"); issues != report.end() && issues->is_array()) {
    for (const Json& record : *issues) {
      // Entries that are not objects are skipped, and AddIssue drops a repeated id.
      if (record.is_object()) AddIssue(*analysis, FromEngine(record, parsed));
    }
  }
  std::vector<Issue> own = OwnChecks(parsed);
  std::set<std::string> unnamed;
  for (const Issue& issue : own) {
    if (issue.kind == "unnamed_column") unnamed.insert(issue.column);
  }
  if (!unnamed.empty()) {
    // An unnamed column that is also empty would otherwise be listed twice. The importer's own
    // issue stays and the engine's goes; this has to wait until both lists exist.
    std::erase_if(analysis->issues, [&](const Issue& issue) {
      return issue.kind == "empty_column" && unnamed.contains(issue.column);
    });
  }
  for (Issue& issue : own) {
    // Searches the list itself and not by_id, whose positions may no longer be right after the
    // erase above. On an equal id the engine's issue is kept.
    if (!std::any_of(analysis->issues.begin(), analysis->issues.end(),
                     [&](const Issue& kept) { return kept.id == issue.id; })) {
      analysis->issues.push_back(std::move(issue));
    }
  }
  // Set once the list is complete, so both the engine's issues and the importer's own get a group
  // before the sort reads it.
  for (Issue& issue : analysis->issues) issue.group = GroupOf(issue);
  // A stable sort keeps the order within a group: optional A, needs B, auto C, needs D becomes B,
  // D, C, A. Engine issues therefore stay ahead of the importer's own in the same group.
  std::stable_sort(
      analysis->issues.begin(), analysis->issues.end(),
      [](const Issue& a, const Issue& b) { return GroupRank(a.group) < GroupRank(b.group); });
  // Erasing, appending and sorting have moved the issues, so the old positions would make Find
  // return the wrong one. Any later step that reorders the list must come before this.
  analysis->by_id.clear();
  for (size_t i = 0; i < analysis->issues.size(); ++i) {
    analysis->by_id.emplace(analysis->issues[i].id, i);
  }
  return analysis;
}

}  // namespace ks::imports
