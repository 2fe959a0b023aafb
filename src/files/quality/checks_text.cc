// The text of the cells rather than their type: invisible characters and
// stray spaces, which make equal-looking values differ; words standing for
// "no value", which would count as answers; and columns with nothing in them.
#include <algorithm>
#include <string>

#include "files/core/text_forms.h"
#include "files/quality/checks.h"
#include "files/quality/checks_support.h"
#include "files/quality/profile.h"

namespace ks::files::quality {
namespace {

// Caps the examples only; the title still counts every affected value.
constexpr size_t kMaxSpaceExamples = 5;
constexpr size_t kMaxShownWords = 6;

// The column's 0-based position among the file's columns.
size_t Position(const ColumnCheck& check) {
  const std::vector<core::ColumnGuess>& columns = check.columns;
  // When the guess is an element of the vector itself, its address gives the position directly, so
  // two columns of the same name still get different numbers.
  if (!columns.empty() && &check.guess >= columns.data() &&
      &check.guess < columns.data() + columns.size()) {
    return static_cast<size_t>(&check.guess - columns.data());
  }
  // A guess held elsewhere is matched by name: the first column of that name wins, and with no
  // match the result is columns.size().
  const auto it = std::find_if(columns.begin(), columns.end(), [&](const core::ColumnGuess& c) {
    return c.original_name == check.guess.original_name;
  });
  return static_cast<size_t>(it - columns.begin());
}

}  // namespace

void HiddenCharsIssue(const ColumnCheck& check, Issues& out) {
  const int64_t hidden = Count(check.profile, "hidden_characters");
  if (hidden == 0) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  content.title = name + ": " + CountWords(hidden, "value", "contain") + " hidden characters";
  content.detail =
      "Control codes or invisible spaces left by the exporting system. Two values that look "
      "identical are counted as different, and Excel will not open a file containing them.";
  content.column = name;
  content.rows = hidden;
  content.total_rows = check.total_rows;
  content.examples = ListOf(check.profile, "hidden_examples");
  content.options = Json::array(
      {OptionRec("clean", "Remove them (invisible spaces become normal spaces)", "values tidied"),
       OptionRec("keep", "Leave them in", "no change")});
  content.recommended = "clean";
  // The count comes from the profile and the mask from the evidence. Without a mask the issue is
  // still raised, but the "clean" fix walks marked rows and so has none to change.
  if (const Mask* mask = MaskOf(check.internals.hidden, name)) content.mask = *mask;
  // A decision is looked up under this id and the fix is picked by this kind, so changing either
  // here means changing it in fixes.cc and in stored decisions too.
  out.push_back(
      NewIssue(name + ".hidden", "hidden_chars", "consistency", "medium", std::move(content)));
}

void WhitespaceIssue(const ColumnCheck& check, Issues& out) {
  const int64_t spaced = Count(check.profile, "whitespace_issues");
  if (spaced == 0) return;
  const std::string& name = check.guess.original_name;
  const Mask* mask = MaskOf(check.internals.whitespace, name);
  IssueContent content;
  if (mask) {
    const core::Rows& rows = *check.internals.rows;
    // Bounded by both lengths, because the evidence may hold an empty table, as it does once
    // ProfileAndAnalyse has let go of the rows; the issue then simply has no examples.
    for (size_t row = 0; row < mask->size() && row < rows.Len(); ++row) {
      if (!(*mask)[row]) continue;
      // The row shown counts from 1, so index 0 is given as row 1.
      content.examples.push_back(
          {{"row", row + 1}, {"value", core::ReprText(rows.Get(row, name))}});
      if (content.examples.size() == kMaxSpaceExamples) break;
    }
    // The whole mask goes along, not just the rows shown, since the "trim" fix rewrites every
    // marked row.
    content.mask = *mask;
  }
  content.title = name + ": " + CountWords(spaced, "value", "have") + " extra spaces";
  content.detail =
      "Leading, trailing or doubled spaces make 'ABC ' and 'ABC' count as two different things.";
  content.column = name;
  content.rows = spaced;
  content.total_rows = check.total_rows;
  content.options = Json::array({OptionRec("trim", "Remove the extra spaces", "values tidied"),
                                 OptionRec("keep", "Leave as they are", "no change")});
  content.recommended = "trim";
  out.push_back(
      NewIssue(name + ".whitespace", "whitespace", "consistency", "low", std::move(content)));
}

void MissingWordsIssue(const ColumnCheck& check, Issues& out) {
  const int64_t words = Count(check.profile, "missing_words");
  if (words == 0) return;
  const std::string& name = check.guess.original_name;
  // The words come from the token list in force for the column, not from its cells.
  const std::vector<std::string> tokens = TokenList(&check.missing_tokens, name);
  std::string shown;
  // At most six words are named; with eight tokens the last two are left out of the sentence.
  for (size_t idx = 0; idx < tokens.size() && idx < kMaxShownWords; ++idx) {
    if (idx > 0) shown += ", ";
    shown += core::ReprText(tokens[idx]);
  }
  IssueContent content;
  content.title = name + ": " + CountWords(words, "value", "are") + " words meaning 'no value'";
  content.detail = "Written as " + shown +
                   ". Loaded as text they count as answers; asked how many are missing, the file "
                   "would report only the empty cells.";
  content.column = name;
  content.rows = words;
  content.total_rows = check.total_rows;
  content.options = Json::array({OptionRec("blank", "Treat them as blank", "values blanked"),
                                 OptionRec("keep", "Keep them as written", "no change")});
  content.recommended = "blank";
  // Named by position rather than by column name: the third column gives "nullTokens_2".
  content.control = "nullTokens_" + std::to_string(Position(check));
  out.push_back(NewIssue(name + ".missing_words", "missing_words", "completeness", "medium",
                         std::move(content)));
}

void EmptyColumnIssue(const ColumnCheck& check, Issues& out) {
  // Num is read directly because Count turns a non-finite figure into 0, which would pass here for
  // an empty column; a non-finite figure compares unequal to 0 and raises nothing.
  if (Num(Field(check.profile, "filled")) != 0) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  content.title = name + ": the column is empty";
  content.detail = "No row has a value in it.";
  content.column = name;
  content.rows = check.total_rows;
  content.total_rows = check.total_rows;
  content.options = Json::array({OptionRec("keep", "Load it anyway", "no change"),
                                 OptionRec("drop", "Leave the column out", "column dropped")});
  // FixCells passes over "keep", so the column is dropped only when "drop" is decided.
  content.recommended = "keep";
  out.push_back(
      NewIssue(name + ".empty", "empty_column", "completeness", "low", std::move(content)));
}

}  // namespace ks::files::quality
