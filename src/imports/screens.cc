// The frame of every decision screen and the screens of personal data, unreadable values,
// empty values and every other kind.
#include "imports/screens.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/number_text.h"
#include "errcodes/error.h"
#include "files/core/unicode.h"
#include "files/quality/personal.h"
#include "imports/issue_model.h"
#include "imports/manager.h"

namespace ks::imports {
namespace {

constexpr size_t kMaxSamples = 5;
constexpr size_t kBarExamples = 3;
constexpr size_t kPersonalSamples = 4;
// PersonalScreen passes this to MaskValue, and its sample text for "mask" spells out "the last 4
// characters" by hand, so a new value here needs that text changed with it.
constexpr size_t kMaskKeep = 4;

// Json is an ordered_json, so the keys go out in the order they are inserted here. An empty
// optional text gets no key at all instead of an empty string.
Json ToJson(const Bar& bar) {
  Json json = {{"label", bar.label}};
  if (!bar.note.empty()) json["note"] = bar.note;
  if (!bar.example.empty()) json["example"] = bar.example;
  json["rows"] = bar.rows;
  json["tone"] = bar.tone;
  if (!bar.symbol.empty()) json["symbol"] = bar.symbol;
  if (bar.mono) json["mono"] = true;
  return json;
}

Json ToJson(const Sample& sample) {
  return {{"now", sample.now}, {"become", sample.become}, {"why", sample.why}};
}

// The min keeps the end iterator inside the list: with two examples and a count of 3 both are
// joined. Without examples the result is empty, and the bar then goes out without an "example"
// key.
std::string FirstExamples(const Issue& issue, size_t count) {
  std::vector<std::string> shown(
      issue.examples.begin(),
      issue.examples.begin() + static_cast<std::ptrdiff_t>(std::min(count, issue.examples.size())));
  return absl::StrJoin(shown, ", ");
}

// The cast to a signed type lets callers subtract issue.rows, itself a signed count, without
// mixing signed and unsigned arithmetic.
int64_t DataRows(const files::core::Parsed& parsed) {
  return static_cast<int64_t>(parsed.rows.Len());
}

// One sample per example, at most five, for every option.
void ExampleSamples(Screen& screen,
                    const std::function<Sample(const Option&, const std::string&)>& make) {
  // Every option shows the same examples in the same order, so the choices can be compared line by
  // line. When the issue has no examples an option still gets an empty list, which is sent as []
  // and not as null.
  for (const Option& option : screen.issue.options) {
    std::vector<Sample> samples;
    for (size_t index = 0; index < screen.issue.examples.size() && index < kMaxSamples; index++) {
      samples.push_back(make(option, screen.issue.examples[index]));
    }
    screen.samples[option.action] = std::move(samples);
  }
}

}  // namespace

Json ToJson(const Screen& screen) {
  Json json = {{"issue", ToJson(screen.issue)},
               {"decision", screen.decision ? ToJson(*screen.decision) : Json(nullptr)}};
  if (!screen.hint.empty()) json["hint"] = screen.hint;
  json["position"] = screen.position;
  json["of"] = screen.of;
  if (!screen.next.empty()) json["next"] = screen.next;
  Json evidence = {{"headline", screen.evidence.headline}};
  if (!screen.evidence.text.empty()) evidence["text"] = screen.evidence.text;
  // Set before the loop so that a screen without bars still sends an empty array; pushing into a
  // missing key would leave the key out altogether.
  evidence["bars"] = Json::array();
  for (const Bar& bar : screen.evidence.bars) evidence["bars"].push_back(ToJson(bar));
  evidence["question"] = screen.evidence.question;
  json["evidence"] = std::move(evidence);
  Json samples = Json::object();
  for (const auto& [action, list] : screen.samples) {
    // An entry holding no list becomes null, while an entry holding an empty list falls through
    // and becomes []. The continue also keeps the loop below from dereferencing an absent
    // optional.
    if (!list) {
      samples[action] = nullptr;
      continue;
    }
    samples[action] = Json::array();
    for (const Sample& sample : *list) samples[action].push_back(ToJson(sample));
  }
  json["samples"] = std::move(samples);
  Json checks = Json::object();
  for (const auto& [action, list] : screen.checks) {
    checks[action] = Json::array();
    for (const Check& check : list) checks[action].push_back(ToJson(check));
  }
  json["checks"] = std::move(checks);
  if (!screen.why.empty()) json["why"] = screen.why;
  if (!screen.already.empty()) json["already"] = screen.already;
  if (!screen.chat_shows.empty()) {
    Json totals = Json::array();
    for (const ChatTotal& total : screen.chat_shows) {
      totals.push_back(
          {{"currency", total.currency}, {"label", total.label}, {"total", total.total}});
    }
    json["chat_shows"] = std::move(totals);
  }
  json["sample_title"] = screen.sample_title;
  return json;
}

std::string Phrase(int64_t count, std::string_view one, std::string_view many) {
  if (count == 1) return "1 " + std::string(one);
  return Thousands(count) + " " + std::string(many);
}

// Each trimmed cell is copied into a string of its own, so a caller may move from the result, as
// PersonalScreen does, without touching the parsed rows. Empty cells stay in the list, which keeps
// an index equal to the data row's index.
std::vector<std::string> ColumnValues(const files::core::Parsed& parsed, std::string_view column) {
  std::vector<std::string> values;
  values.reserve(parsed.rows.Len());
  for (std::string_view cell : parsed.rows.Column(column)) {
    values.emplace_back(files::core::TrimSpace(cell));
  }
  return values;
}

// Reads screen.issue to find the decision and the position, so the issue must be set before this
// runs; BuildScreen does that first.
void FillFrame(Screen& screen, const Analysis& analysis, const Item& item) {
  screen.decision = StandingDecision(screen.issue, item.decisions);
  auto stored = item.decisions.find(screen.issue.id);
  // A stored record with an empty action counts as no decision, the same as no record. The reset
  // acts on the screen's own Decision, so the record in item.decisions keeps its link.
  if (screen.decision && (stored == item.decisions.end() || stored->second.action.empty())) {
    // An implied decision is shown without the link an undo left on the stored record.
    screen.decision->undone.reset();
  }
  std::vector<const Issue*> to_decide;
  for (const Issue& issue : analysis.issues) {
    if (issue.group == "needs") to_decide.push_back(&issue);
  }
  screen.of = static_cast<int64_t>(to_decide.size());
  // Positions count from 1 and follow the order of analysis.issues. An issue outside the "needs"
  // group matches nothing here and keeps position 0.
  for (size_t index = 0; index < to_decide.size(); index++) {
    if (to_decide[index]->id == screen.issue.id) screen.position = static_cast<int64_t>(index) + 1;
  }
  const size_t start = screen.position > 0 ? static_cast<size_t>(screen.position - 1) : 0;
  // Walks the list as a ring, starting after this issue and wrapping past the end. With four
  // issues and position 3, start is 2 and the indexes tried are 3, 0, 1 and 2, the last being this
  // issue itself, which is skipped. With an empty list the loop body never runs, so the remainder
  // is never taken by zero.
  for (size_t step = 1; step <= to_decide.size(); step++) {
    const Issue& candidate = *to_decide[(start + step) % to_decide.size()];
    if (candidate.id == screen.issue.id || !candidate.HasOptions()) continue;
    auto decided = item.decisions.find(candidate.id);
    // Only a record with an action settles an issue; one whose action is empty leaves it waiting,
    // so it can still be offered as the next. If every candidate is passed over, next stays empty
    // and its key is left out of the JSON.
    if (decided != item.decisions.end() && !decided->second.action.empty()) continue;
    screen.next = candidate.id;
    break;
  }
}

Screen BuildScreen(const Analysis& analysis, const Item& item, const std::string& issue_id,
                   const PreviewParams& preview) {
  Screen screen;
  // Find's result is dereferenced without a test, which is why the caller must make sure the issue
  // exists; Manager::Screen makes the same lookup first. The assignment has to come before
  // FillFrame and the kind functions, because they read the issue from the screen and not from the
  // analysis.
  screen.issue = *analysis.Find(issue_id);
  auto hint = item.hints.find(issue_id);
  if (hint != item.hints.end()) screen.hint = hint->second;
  FillFrame(screen, analysis, item);
  const files::core::Parsed& parsed = analysis.parsed;
  const std::string& kind = screen.issue.kind;
  if (kind == "date_order") {
    DateScreen(screen, parsed);
  } else if (kind == "personal_data") {
    PersonalScreen(screen, parsed);
  } else if (kind == "invalid_values") {
    InvalidScreen(screen, parsed);
  } else if (kind == "blanks") {
    BlanksScreen(screen, parsed);
  } else if (kind == "mixed_currency") {
    CurrencyScreen(screen, parsed, preview);
  } else if (kind == "periods_in_columns") {
    ReshapeScreen(screen, analysis, preview);
  } else {
    GenericScreen(screen, parsed);
  }
  // Runs after the kind function so that it only fills a gap: a headline set there is kept.
  if (screen.evidence.headline.empty()) screen.evidence.headline = screen.issue.headline;
  return screen;
}

// One pass over the column both counts the non-empty cells and keeps the first few of them as
// samples. Equal cells are not merged, so a value that repeats near the top can appear in several
// samples.
void PersonalScreen(Screen& screen, const files::core::Parsed& parsed) {
  const Issue& issue = screen.issue;
  screen.evidence.headline = issue.title;
  screen.evidence.text = issue.detail;
  screen.evidence.question = absl::StrCat("How should I keep ", issue.column, "?");
  int64_t filled = 0;
  std::vector<std::string> values;
  for (std::string& value : ColumnValues(parsed, issue.column)) {
    if (value.empty()) continue;
    filled++;
    if (values.size() < kPersonalSamples) values.push_back(std::move(value));
  }
  screen.evidence.bars.push_back(
      {.label = "Look like personal data", .rows = issue.rows, .tone = "warn"});
  // The second bar appears only when something is left over: 10 filled cells with 8 flagged give
  // bars of 8 and 2, while 10 of 10 give a single bar. Empty cells count in neither.
  if (issue.rows < filled) {
    screen.evidence.bars.push_back(
        {.label = "Other values", .rows = filled - issue.rows, .tone = "muted"});
  }
  screen.why =
      "Personal data marked as such is never sent to an AI model, and only administrators see it "
      "unmasked.";
  for (const Option& option : issue.options) {
    const std::string& action = option.action;
    std::vector<Sample> samples;
    for (const std::string& value : values) {
      // Masked once, ahead of the choice of action, so even the option that keeps the values as
      // they are shows masked text in its samples.
      const std::string masked = files::quality::MaskValue(value, kMaskKeep);
      if (action == "protect") {
        samples.push_back({masked, masked, "Kept; masked for non-admins; never sent to a model"});
      } else if (action == "drop") {
        samples.push_back({masked, "(left out)", "The column is not loaded"});
      } else if (action == "mask") {
        samples.push_back({masked, masked, "Only the last 4 characters are stored"});
      } else {
        samples.push_back({masked, masked, "Kept as is, not protected"});
      }
    }
    screen.samples[action] = std::move(samples);
    // The flag that opens each check is true for what the option preserves and false for what it
    // costs. An action with no branch of its own is described as unprotected, here as in the
    // samples above.
    if (action == "drop") {
      screen.checks[action] = {{true, issue.column + " is not stored at all."}};
    } else if (action == "mask" || action == "protect") {
      screen.checks[action] = {
          {true, issue.column + " is never sent to an AI model, local or cloud."},
          {true, "Everyone but admins sees it masked."}};
    } else {
      screen.checks[action] = {
          {false, issue.column + " could be sent to an AI model in a question's description."}};
    }
  }
  // The title counts the samples really collected, not the limit: a column with two filled cells
  // gives "How 2 sample values will look".
  screen.sample_title = absl::StrFormat("How %d sample values will look", values.size());
}

void InvalidScreen(Screen& screen, const files::core::Parsed& parsed) {
  const Issue& issue = screen.issue;
  screen.evidence.headline = issue.title;
  screen.evidence.text = issue.detail;
  // The sentence is added only when an impact is known and above zero. pct is already a percentage
  // and not a fraction: 12.5 with the measure "Amount" reads "These rows carry 12.50% of the total
  // Amount."
  if (issue.impact && issue.impact->pct > 0) {
    absl::StrAppend(&screen.evidence.text,
                    absl::StrFormat(" These rows carry %.2f%% of the total %s.", issue.impact->pct,
                                    issue.impact->measure));
  }
  screen.evidence.question = "What should I do with these rows?";
  // The two bars split the data rows: 1,000 rows with 12 unreadable ones give 988 and 12.
  // Designated initialisers must keep the order of Bar's fields, so example stands before rows.
  screen.evidence.bars = {
      {.label = "Readable", .rows = DataRows(parsed) - issue.rows, .tone = "good"},
      {.label = "Not readable",
       .example = FirstExamples(issue, kBarExamples),
       .rows = issue.rows,
       .tone = "bad"}};
  screen.why =
      "A value that cannot be read must not quietly become zero: totals would be wrong without "
      "anyone knowing.";
  // An action not named here still gets its samples, with the outcome and the reason left empty.
  ExampleSamples(screen, [](const Option& option, const std::string& example) -> Sample {
    if (option.action == "blank") return {example, "(empty)", "Row kept, value left blank"};
    if (option.action == "quarantine") {
      return {example, "Row set aside", "You can download it after adding"};
    }
    if (option.action == "text") return {example, example, "The whole column becomes text"};
    return {example, "", ""};
  });
  for (const Option& option : issue.options) {
    if (option.action == "blank") {
      screen.checks["blank"] = {{true, "Every row is kept."},
                                {false, "Totals leave these values out."}};
    } else if (option.action == "quarantine") {
      screen.checks["quarantine"] = {{true, "Every total uses readable values only."},
                                     {false, RowPhrase(issue.rows) + " set aside."}};
    } else if (option.action == "text") {
      screen.checks["text"] = {{true, "Every row and value is kept as written."},
                               {false, issue.column + " can no longer be added up."}};
    }
  }
}

void BlanksScreen(Screen& screen, const files::core::Parsed& parsed) {
  const Issue& issue = screen.issue;
  const std::string example = issue.examples.empty() ? "" : issue.examples[0];
  screen.evidence.headline = issue.headline + ".";
  screen.evidence.text = issue.detail;
  screen.evidence.question = "What should chat do with them?";
  screen.evidence.bars = {{.label = "Filled",
                           .example = example,
                           .rows = DataRows(parsed) - issue.rows,
                           .tone = "good"},
                          {.label = "Empty", .rows = issue.rows, .tone = "warn"}};
  for (const Option& option : issue.options) {
    std::string become;
    if (option.action == "keep") {
      become = "(empty) — shown as “Not set”";
    } else if (option.action == "fill") {
      become = "Not set";
    } else if (option.action == "set_aside") {
      become = "Row set aside";
    }
    // The first sample is the same for every option, to show that filled cells are left alone; the
    // choice only changes what happens to the empty one. An action without a branch above leaves
    // become empty.
    screen.samples[option.action] = std::vector<Sample>{{example, example, "Filled: unchanged"},
                                                        {"(empty)", become, option.effect}};
  }
  screen.checks["keep"] = {{true, "Nothing is guessed."}};
  screen.checks["fill"] = {{true, "Every row has a value."},
                           {false, "“Not set” becomes a value of its own in groupings."}};
  // RowPhrase brings its own verb, so the text agrees with the count: "1 row is left out of every
  // total." or "1,234 rows are left out of every total."
  screen.checks["set_aside"] = {{false, RowPhrase(issue.rows) + " left out of every total."}};
}

void GenericScreen(Screen& screen, const files::core::Parsed& parsed) {
  const Issue& issue = screen.issue;
  screen.evidence.headline = issue.title;
  screen.evidence.text = issue.detail;
  screen.evidence.question = "What should I do?";
  const int64_t rows = DataRows(parsed);
  // Bars are drawn only when the issue covers some but not all rows: 40 of 100 gives 40 and 60. At
  // 0 or 100 of 100 there is nothing to compare and the list stays empty.
  if (issue.rows > 0 && issue.rows < rows) {
    screen.evidence.bars = {{.label = "Concerned",
                             .example = FirstExamples(issue, kBarExamples),
                             .rows = issue.rows,
                             .tone = "warn"},
                            {.label = "The rest", .rows = rows - issue.rows, .tone = "muted"}};
  }
  ExampleSamples(screen, [](const Option& option, const std::string& example) -> Sample {
    // Nothing is known here about how the kind changes a value, so the option's own effect and
    // label stand in for the outcome and the reason.
    return {example, option.effect, option.label};
  });
}

Json Manager::Screen(const Context& ctx, const store::User& user, const std::string& session_id,
                     int64_t item_id, const std::string& issue_id,
                     const std::map<std::string, std::string>& preview) {
  // Taken before Load and held until the return, so the state read and the analysis made from it
  // belong to the same moment of the session.
  auto session_lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  // Points into loaded.state, so loaded must outlive each use of item.
  imports::Item* item = loaded.state.FindItem(item_id);
  if (item == nullptr) throw Fail("KS3-3012", "Upload the file again to start a new import.");
  std::shared_ptr<const Analysis> analysis = AnalysisOf(ctx, user, loaded.row, loaded.state, *item);
  // Meets BuildScreen's precondition. An issue id that the current analysis does not hold gets the
  // same answer as an unknown item.
  if (analysis->Find(issue_id) == nullptr) {
    throw Fail("KS3-3012", "Upload the file again to start a new import.");
  }
  return ToJson(BuildScreen(*analysis, *item, issue_id, preview));
}

}  // namespace ks::imports
