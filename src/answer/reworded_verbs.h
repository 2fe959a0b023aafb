// File: answer/reworded_verbs.h
//
// A few everyday verbs the reader has no words for, said again in the words it reads: "did
// deaths peak" as "were deaths highest", "the strongest wind speed" as "the highest wind speed",
// "receives the most flights" as "has the most flights", "leads in hurricanes" as "has the most
// hurricanes", "top state by hurricanes" as "state with the highest hurricanes". A rewording is
// tried only when the question as typed is not read whole, and kept only when its reading asks what
// the verb asks (KeepsRewording). Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"

namespace ks::answer::internal {

enum class VerbSaid {
  kPeakOfPeriod,  // "in which year did deaths peak": the named period with the highest figure
  kPeakWhen,      // "when did deaths peak": no period named
  kStrength,      // "strongest", "weakest" of a figure named beside them
  kReceiving,     // "receives the most flights"
  kOwnTrade,      // "how many chairs did we sell": the passive, "were sold"
  kExceed,        // "did revenue exceed 300,000": "was revenue above 300,000"
  kHyphenedPart,  // "the longest-billed penguin": "the penguin with the longest bill"
  kExtremeValue,  // "the highest value in the amount column": "the highest amount"
  kLeading,       // "which state leads in hurricanes": "which state has the most hurricanes"
  kTopBy,         // "top state by hurricanes": "state with the highest hurricanes"
};

struct Rewording {
  std::string text;  // the whole question, reworded
  std::string note;  // how the verb was read, for the card
  VerbSaid said;
  std::string part;  // kHyphenedPart: the part whose figure is ranked ("bill")
};

// The rewordings of `question`, at most one of each kind, each applying every rule of its kind.
std::vector<Rewording> RewordVerbs(std::string_view question);

// True when `parsed`, the reading of `rewording.text`, asks what the verb asked. May narrow
// `parsed` (a peak asked with "when" of a period column holds only when each period is one row).
bool KeepsRewording(const Rewording& rewording, Parsed& parsed);

// "the largest monthly nonfarm change" read as a trend by month: the grain word beside an
// extreme restates the rows' own grain, so the question asks for the extreme cell of those
// periods. Gives the question without the grain word when `grain` ("month") is the one said
// there; nullopt otherwise.
std::optional<std::string> WithoutGrainAfterExtreme(std::string_view question,
                                                    std::string_view grain);

// True when `parsed`, the reading of the question without its grain word, is that extreme cell;
// narrows it to hold only where each period of `per` is one row.
bool KeepsExtremeCell(const Grouping& per, Parsed& parsed);

// "how much electricity came from renewables" over a table whose one figure is net_generation:
// the noun after "how much" names the thing measured, which the table holds as its one figure.
// Gives the question with that figure's name in place of the noun, when `parsed` (its reading as
// typed) named no figure and left that noun alone unread, or is incomplete with nothing left
// over (the noun read as what the file is about); nullopt otherwise. `figure_name` is
// set to the column the rewording names.
std::optional<std::string> HowMuchOfOnlyFigure(const Vocab& vocab, std::string_view question,
                                               const Parsed& parsed, std::string& figure_name);

// True when `parsed`, the reading of that rewording, sums or averages `figure_name` and no more.
bool KeepsOnlyFigure(std::string_view figure_name, const Parsed& parsed);

// "how many games ended 0-0" over a table with one pair of home and away figures (home_score,
// away_score): the games whose two figures are both that number. Only a level score is read, as
// "2-1" may be said from either side. Fills `parsed`, the reading as typed that counted the rows
// and left only the verb and the score unread, and gives true; false with `parsed` untouched
// otherwise.
bool ReadLevelScore(const Vocab& vocab, std::string_view question, Parsed& parsed);

}  // namespace ks::answer::internal
