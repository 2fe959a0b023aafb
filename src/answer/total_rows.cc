#include "answer/total_rows.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// Cheap test before a pattern of total words runs: every sampled cell of every text column is
// tried against them. A cell of plain ASCII matches only if it holds one of the pattern's
// words, in any case. Outside ASCII the patterns' case folding reaches further ("ſ" folds to
// "s"), so such a cell is always left to the pattern.
bool MayHoldAnyWordOf(std::string_view cell, std::initializer_list<std::string_view> words) {
  for (const char c : cell) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
    for (size_t at = 0; at + word.size() <= cell.size(); ++at) {
      if (absl::ascii_tolower(static_cast<unsigned char>(cell[at])) == word[0] &&
          EqualFold(cell.substr(at, word.size()), word)) {
        return true;
      }
    }
    return false;
  });
}

// The cell without an aside closing it ("Total (10 nations)" is "Total"); the cell itself when
// it closes on none.
std::string_view WithoutClosingAside(std::string_view cell) {
  const std::string_view trimmed = TrimAsciiSpace(cell);
  const size_t open = trimmed.rfind('(');
  if (!trimmed.ends_with(')') || open == std::string_view::npos || open == 0) return cell;
  return TrimAsciiSpace(trimmed.substr(0, open));
}

// A word of totals alone or beside one qualifier ("Total", "Total batting", "Season totals"),
// or a word said of the whole in its place; an aside after it counts what it adds up.
bool IsTotalWord(std::string_view cell) {
  cell = WithoutClosingAside(cell);
  if (!MayHoldAnyWordOf(cell, {"total", "overall", "sum"})) return false;
  static const RE2 kTotal(
      R"((?i)^\s*(?:(?:grand\s+)?totals?(?:\s+\w+)?|\w+\s+totals?|overall|sum)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kTotal);
}

// True when `cell` counts the rows of its own column, as a summary row's label does: a number
// and the plural of the column's name ("40 opponents*" under "Opponent"). A number before some
// other word is a name ("3 Doors Down", "12 Apostles").
bool CountsItsOwnColumn(std::string_view cell, std::string_view column_name) {
  // Cheap test first: the pattern's first byte after its blanks is a digit.
  const size_t first = cell.find_first_not_of(" \t\n\f\r");
  if (first == std::string_view::npos ||
      !absl::ascii_isdigit(static_cast<unsigned char>(cell[first]))) {
    return false;
  }
  static const RE2 kCountedNoun(R"(^\s*\d[\d,]*\s+([A-Za-z][A-Za-z ]*?)\s*[*+]*\s*$)");
  std::string noun;
  if (column_name.empty() ||
      !RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kCountedNoun, &noun)) {
    return false;
  }
  std::string name = Lower(column_name);
  std::replace(name.begin(), name.end(), '_', ' ');
  const std::string lowered = Lower(noun);
  return lowered != name && internal::Singular(lowered) == name;
}

// The word after "Total" in a label of totals with one qualifier ("TOTAL MAINLAND", "Total
// towns"), lower-cased; empty for any other cell.
std::string TotalQualifier(std::string_view cell) {
  if (!MayHoldAnyWordOf(cell, {"total"})) return "";
  static const RE2 kQualified(R"((?i)^\s*(?:grand\s+)?totals?\s+(\w+)\s*$)");
  std::string qualifier;
  if (!RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kQualified, &qualifier)) {
    return "";
  }
  return Lower(qualifier);
}

// A cell that stands for all the others by its words alone: "Total", "Grand total", "Sum",
// "Overall", a word of totals after one qualifier ("League total", "Career totals"), or "All"
// before a plural noun ("All natural disasters", "All industries"). "All" alone is left out: it
// is as often a value of its own ("All" episodes, a film for all ages).
bool PlainlyStandsForAll(std::string_view cell) {
  cell = WithoutClosingAside(cell);
  if (!MayHoldAnyWordOf(cell, {"total", "overall", "sum", "all"})) return false;
  static const RE2 kAll(
      R"((?i)^\s*(?:(?:grand\s+)?totals?|\w+\s+totals?|overall(?:\s+totals?)?|sum|)"
      R"(all\s+(?:[a-z-]+\s+){0,2}[a-z-]{3,}s)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kAll);
}

// True when `qualifier`, said after "Total", names what the row adds up in `column`: the
// column's name, another of its cells, or a plural. Two such labels in one column ("TOTAL
// MAINLAND", "TOTAL ISLANDS") split the table into parts whose rows a question may mean apart
// ("what mainland has the lowest density"), so neither is sure.
bool QualifierSaysWhatIsAdded(const VColumn& column, std::string_view cell,
                              const std::string& qualifier) {
  bool names_a_cell = false;
  for (const std::string& sample : column.samples) {
    if (EqualFold(TrimAsciiSpace(sample), TrimAsciiSpace(cell))) continue;
    if (!TotalQualifier(sample).empty()) return false;
    if (EqualFold(TrimAsciiSpace(sample), qualifier)) names_a_cell = true;
  }
  const std::string name = Lower(column.words.empty() ? column.name : column.words);
  return names_a_cell || qualifier == name ||
         internal::Singular(qualifier) == internal::Singular(name) ||
         (qualifier.size() > 3 && qualifier.back() == 's' && !qualifier.ends_with("ss") &&
          internal::Singular(qualifier) != qualifier);
}

// A row of an election's tallies that no candidate or party stands on: the voters on the roll
// ("Eligible voters", "Registered electors", "Electorate"), how many came ("Turnout", "Votes
// cast") and the ballots set aside ("Invalid votes", "Spoilt ballots", "Blank/null votes"). Such
// rows close a table of results as a total row does, and hold the largest figures of it.
bool TalliesTheVote(std::string_view cell) {
  if (!MayHoldAnyWordOf(cell, {"vot", "ballot", "elector", "turnout"})) return false;
  static const RE2 kTally(
      R"((?i)^\s*(?:(?:eligible|registered)\s+(?:voters|electors)|electorate|(?:voter\s+)?turnout|)"
      R"((?:(?:valid|invalid|blank|null|spoilt|spoiled|rejected|void)\s*(?:/|,|and|or)?\s*)+)"
      R"((?:votes|ballots|ballot\s+papers)|(?:votes|ballots)\s+cast)\s*(?:\([^)]*\))?\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kTally);
}

}  // namespace

bool LabelsTotalRow(std::string_view cell, std::string_view column_name) {
  return IsTotalWord(cell) || TalliesTheVote(cell) || CountsItsOwnColumn(cell, column_name);
}

bool FoundToAddUpTheRest(const VColumn& column, std::string_view cell) {
  const std::string_view trimmed = TrimAsciiSpace(cell);
  return std::any_of(
      column.total_row_labels.begin(), column.total_row_labels.end(),
      [&](const std::string& label) { return EqualFold(TrimAsciiSpace(label), trimmed); });
}

bool LabelsTotalRowOf(const VColumn& column, std::string_view cell) {
  return LabelsTotalRow(cell, column.name) || FoundToAddUpTheRest(column, cell);
}

bool SurelyLabelsTotalRow(const VColumn& column, std::string_view cell) {
  // A count of the column's own things ("40 opponents*") is left to the doubts: often marked
  // for a note, it may cover more than the rows listed, and the list is asked of as a whole
  // ("the number of eliminated for each opponent" meaning the summary's figure).
  if (PlainlyStandsForAll(cell) || TalliesTheVote(cell) || FoundToAddUpTheRest(column, cell)) {
    return true;
  }
  const std::string qualifier = TotalQualifier(cell);
  return !qualifier.empty() && QualifierSaysWhatIsAdded(column, cell, qualifier);
}

std::vector<std::string> SureTotalRowLabels(const VColumn& column) {
  std::vector<std::string> labels;
  for (const std::string& sample : column.samples) {
    if (SurelyLabelsTotalRow(column, sample)) labels.push_back(sample);
  }
  return labels;
}

bool TotalRowsSurelyLeftOut(const VTable& table) {
  const VColumn* totals = TotalRowColumn(table);
  if (totals == nullptr) return true;
  if (totals->looked_up || static_cast<int64_t>(totals->samples.size()) < totals->distinct) {
    return false;
  }
  return std::all_of(totals->samples.begin(), totals->samples.end(), [&](const std::string& cell) {
    return !LabelsTotalRowOf(*totals, cell) || SurelyLabelsTotalRow(*totals, cell);
  });
}

int FindTotalRowColumn(const VTable& table) {
  const std::vector<VColumn>& columns = table.Columns();
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    if (column.kind != "text") continue;
    if (!column.total_row_labels.empty()) return static_cast<int>(index);
    for (const std::string& cell : column.samples) {
      if (LabelsTotalRow(cell, column.name)) return static_cast<int>(index);
    }
  }
  return -1;
}

const VColumn* TotalRowColumn(const VTable& table) {
  const int index = table.Terms().total_row_column;
  return index < 0 ? nullptr : &table.Columns()[static_cast<size_t>(index)];
}

}  // namespace ks::answer
