// File: imports/screens.h
//
// The decision screen of one issue of an item: the evidence that the problem is real (bars
// counting rows or values of each sort), one question, and for every option a few sample rows
// as they are and as they would become, with checks that say what the choice means for the data
// and its totals. The frame (the standing decision, the issue's place among those to decide and
// the next one waiting) is common; the rest depends on the issue's kind: dates that read two
// ways, personal data, unreadable values, empty values, amounts in several currencies, periods
// laid out as columns, and a generic screen for every other kind.
//
// Building a screen stores nothing and changes nothing: the analysis stays as it is, and a
// screen that rewrites texts of its issue (the date screen) does so on its own copy.
//
// Pure functions over an item's analysis; callable from any thread.
//
// Example:
//   Screen screen = BuildScreen(*analysis, item, "Ordered.date_order", {});
//   Json json = ToJson(screen);  // sent under "screen"
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imports/analysis.h"
#include "imports/item_view.h"
#include "imports/session.h"

namespace ks::imports {

struct Bar {
  std::string label = {};
  std::string note = {};     // left out of JSON when empty
  std::string example = {};  // left out of JSON when empty
  int64_t rows = 0;
  std::string tone = {};    // "good", "warn", "bad" or "muted"
  std::string symbol = {};  // left out of JSON when empty
  bool mono = false;        // left out of JSON when false
};

struct Evidence {
  std::string headline = {};
  std::string text = {};  // left out of JSON when empty
  std::vector<Bar> bars = {};
  std::string question = {};
};

struct Sample {
  std::string now = {};
  std::string become = {};
  std::string why = {};
};

struct ChatTotal {
  std::string currency = {};
  std::string label = {};
  double total = 0;
};

// Samples and checks of one option; a list that is absent is sent as null.
using SampleLists = std::map<std::string, std::optional<std::vector<Sample>>>;
using CheckLists = std::map<std::string, std::vector<Check>>;

struct Screen {
  Issue issue = {};
  std::optional<Decision> decision = {};
  std::string hint = {};
  int64_t position = 0;
  int64_t of = 0;
  std::string next = {};
  Evidence evidence = {};
  SampleLists samples = {};
  CheckLists checks = {};
  std::string why = {};
  std::vector<std::string> already = {};
  std::vector<ChatTotal> chat_shows = {};
  std::string sample_title = "How sample rows will look";
};

Json ToJson(const Screen& screen);

// The values typed on a screen before deciding: "rate", "period_name", "value_name".
using PreviewParams = std::map<std::string, std::string>;

// The screen of the issue `issue_id` of `item`. REQUIRES: the analysis holds that issue.
Screen BuildScreen(const Analysis& analysis, const Item& item, const std::string& issue_id,
                   const PreviewParams& preview);

// The frame: decision, position, of and next.
void FillFrame(Screen& screen, const Analysis& analysis, const Item& item);

// The screen kinds; each fills the evidence, samples, checks and the texts it has.
void DateScreen(Screen& screen, const files::core::Parsed& parsed);
void PersonalScreen(Screen& screen, const files::core::Parsed& parsed);
void InvalidScreen(Screen& screen, const files::core::Parsed& parsed);
void BlanksScreen(Screen& screen, const files::core::Parsed& parsed);
void GenericScreen(Screen& screen, const files::core::Parsed& parsed);
void CurrencyScreen(Screen& screen, const files::core::Parsed& parsed,
                    const PreviewParams& preview);
void ReshapeScreen(Screen& screen, const Analysis& analysis, const PreviewParams& preview);

// "1 row is" / "1,234 rows are" (also for 0); likewise for "date is"/"dates are" and
// "value has"/"values have".
std::string Phrase(int64_t count, std::string_view one, std::string_view many);
inline std::string RowPhrase(int64_t count) { return Phrase(count, "row is", "rows are"); }

// The trimmed cells of the first column named `column`, one per data row (empty when the row
// has none).
std::vector<std::string> ColumnValues(const files::core::Parsed& parsed, std::string_view column);

}  // namespace ks::imports
