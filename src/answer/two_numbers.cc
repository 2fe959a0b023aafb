/*
 * Decides from sampled cells whether a text column holds scores or spans of years, and which
 * figures suit each kind. PairKindOf matches the samples against PairPattern and gives the kind
 * that PairFigureFits weighs a figure against. OutcomeLetteredScores builds on a kScore verdict,
 * while NamedYearSpans goes by the column's name where there are no samples. The regexes are
 * compiled once, on first use, and nothing else is kept between calls.
 */
#include "answer/two_numbers.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ks::answer {
namespace {

// Years of a span stand in this range; a pair of smaller numbers is a score.
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 2200;
constexpr int kScoreLimit = 1000;

// One of a score's two numbers: the larger or smaller, or the first or second as written.
bool ScoreSide(std::string_view figure) {
  return figure == "high" || figure == "low" || figure == "first" || figure == "second";
}

}  // namespace

// Only the two numbers are captured; the letter and the joining mark sit in (?:...) so that groups
// 1 and 2 stay the numbers: "W 23-2 (a.e.t.)" gives 23 and 2.
std::string_view PairPattern() {
  // An outcome letter, two whole numbers joined by "-", "–", "—" or ":", and a bracketed note.
  return R"(^\s*(?:[WLDTwldt]\s+)?(\d{1,4})\s*(?:-|–|—|:)\s*(\d{1,4})\s*(?:\([^()]{0,40}\))?\s*$)";
}

PairKind PairKindOf(const VColumn& column) {
  if (column.kind != "text" || column.hidden || column.personal || column.samples.empty()) {
    return PairKind::kNone;
  }
  static const RE2 kPair{std::string(PairPattern())};
  static const RE2 kLettered(R"(^\s*[A-Za-z])");
  // Both readings start true and a cell can only rule them out: "1954–1965" ends scores and "3–1"
  // ends years, so a column mixing the two comes out as kNone.
  bool years = true;
  bool scores = true;
  size_t pairs = 0;
  for (const std::string& cell : column.samples) {
    if (std::none_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // A game called off ("canceled", "–") has no score; a span must be whole to be read.
      years = false;
      continue;
    }
    std::string first_text;
    std::string second_text;
    int first = 0;
    int second = 0;
    if (!RE2::FullMatch(cell, kPair, &first_text, &second_text) ||
        !absl::SimpleAtoi(first_text, &first) || !absl::SimpleAtoi(second_text, &second)) {
      return PairKind::kNone;
    }
    // A leading letter bars a pair of years, so "W 1954-1965" is neither years nor a score.
    const bool year_pair = first_text.size() == 4 && second_text.size() == 4 &&
                           first >= kFirstYear && second <= kLastYear && second >= first &&
                           !RE2::PartialMatch(cell, kLettered);
    years = years && year_pair;
    scores = scores && first < kScoreLimit && second < kScoreLimit;
    ++pairs;
  }
  // Cells without digits leave scores true, so without this a column of "canceled" alone would
  // pass as kScore.
  if (pairs == 0) return PairKind::kNone;
  if (years) return PairKind::kYears;
  return scores ? PairKind::kScore : PairKind::kNone;
}

bool NamedYearSpans(const VColumn& column) {
  static const RE2 kSpanName(
      R"(\b(?:years|tenure|span|period|service|career|reign|term|in\s+office)\b)");
  return column.kind == "text" && !column.hidden && !column.personal && column.samples.empty() &&
         column.distinct > 0 && RE2::PartialMatch(column.words, kSpanName);
}

bool KnownPairFigure(std::string_view figure) {
  return figure == "margin" || figure == "total" || figure == "span" || ScoreSide(figure) ||
         SideOfOutcomeFigure(figure);
}

bool PairFigureFits(std::string_view figure, PairKind kind) {
  if (kind == PairKind::kYears) return figure == "span";
  if (kind == PairKind::kScore) {
    return figure == "margin" || figure == "total" || ScoreSide(figure) ||
           SideOfOutcomeFigure(figure);
  }
  return false;
}

bool SideOfOutcomeFigure(std::string_view figure) { return figure == "own" || figure == "other"; }

bool OutcomeLetteredScores(const VColumn& column) {
  // One unsampled value could lack its letter, so the samples must cover the distinct count; a
  // negative count is refused.
  if (PairKindOf(column) != PairKind::kScore || column.distinct < 0 ||
      static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return false;
  }
  static const RE2 kLettered(R"(^\s*[WLDTwldt]\s)");
  bool lettered = false;
  for (const std::string& cell : column.samples) {
    if (std::none_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    if (!RE2::PartialMatch(cell, kLettered)) return false;
    lettered = true;
  }
  return lettered;
}

}  // namespace ks::answer
