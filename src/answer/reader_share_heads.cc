// The head words of "Win %" are "win", and people say "wins" of a count: read as one, a share
// heading would be added up or ranked for "the most wins". A share is named by its own word
// ("percentage", "rate", "%"), so a count word names it only where the question says a share.
#include "answer/reader_share_heads.h"

#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

bool SaysShare(std::string_view lowered) {
  static const RE2 kShare(
      R"(%|\b(?:pct|percent|percents|percentage|percentages|per\s+cent|ratio|ratios|rate|rates|)"
      R"(share|proportion|fraction)\b)");
  return RE2::PartialMatch(re2::StringPiece(lowered.data(), lowered.size()), kShare);
}

// The head of a share heading: its words before the share word ("win" of "Win %", "w" of "W%").
std::string ShareHead(const VColumn& column) {
  static const RE2 kHead(R"((?i)^\s*([a-z][a-z ]*?)\s*(?:%|pct\.?|percent(?:age)?)\s*$)");
  std::string head;
  if (!RE2::FullMatch(column.name, kHead, &head)) return {};
  return Words(head);
}

bool HeadsWins(std::string_view words) {
  return words == "w" || words == "win" || words == "wins" || words == "won" || words == "winning";
}

bool HeadsLoneShare(const VColumn& column) {
  static const RE2 kLone(R"((?i)^\s*(?:%|pct\.?|percentage)\s*$)");
  return RE2::FullMatch(column.name, kLone);
}

}  // namespace

bool HeadsShare(const VColumn& column) {
  static const RE2 kShare(R"((?i)%|\b(?:pct|percent|percentage|ratio|rate)\b)");
  return RE2::PartialMatch(column.name, kShare) || RE2::PartialMatch(column.heading, kShare) ||
         column.format == "percent";
}

bool CountWordOfShare(const Road& road, const Term& term, size_t start, size_t end) {
  // The last word said: a plural ("goals") or a form of winning counts.
  static const RE2 kCountWord(R"((?:^|\s)(?:wins?|won|victory|victories|[a-z]+[^s']s)$)");
  if (term.col == nullptr || (term.kind != "measure" && term.kind != "column") ||
      !HeadsShare(*term.col) || end > road.lowered.size() || start >= end) {
    return false;
  }
  const re2::StringPiece said(road.lowered.data() + start, end - start);
  return RE2::PartialMatch(said, kCountWord) && !SaysShare(road.lowered);
}

std::vector<Term> WinShareTerms(const Road& road) {
  static const RE2 kSaid(R"(\b(?:win|winning)\s+(?:percentage|percent|pct)\b)");
  std::vector<Term> terms;
  if (!RE2::PartialMatch(road.lowered, kSaid)) return terms;
  for (const VTable& table : road.vocab.Tables()) {
    const VColumn* found = nullptr;
    bool several = false;
    bool beside_wins = false;
    for (const VColumn& column : table.Columns()) {
      if (!column.hidden && column.kind == "number" && HeadsWins(column.words)) beside_wins = true;
    }
    for (const VColumn& column : table.Columns()) {
      if (column.hidden || column.kind != "number") continue;
      const bool of_wins = HeadsWins(ShareHead(column)) || (beside_wins && HeadsLoneShare(column));
      if (!of_wins) continue;
      several = found != nullptr;
      found = &column;
    }
    if (found == nullptr || several) continue;
    for (const char* words : {"win percentage", "winning percentage", "win percent",
                              "winning percent", "win pct", "winning pct"}) {
      if (Words(found->name) == words) continue;
      terms.push_back(Term{.words = words,
                           .kind = found->role == "measure" ? "measure" : "column",
                           .table = &table,
                           .col = found,
                           .from = found->from_dict ? "dictionary" : "user"});
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
