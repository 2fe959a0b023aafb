// "Which party had the highest percentage?", "which had a higher percentage of votes, A or B?"
// over a table with a column headed "Percentage" or "%": the share word names that column, whose
// heading is nothing but the word and so gives it no term of its own. Only where the table has
// one such column of numbers. "The percentage of votes" names it too where it stands right
// after the column of votes, which it is the share of, and "the percentage of the DUP" where a
// value follows; said of anything else ("the percentage of males" beside Males after it, "what
// percentage of parties won seats") the share word is left as read.
#include <re2/re2.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when a heading says nothing but that its column holds percents: "%", "Percentage",
// "percentage (%)", "Pct.".
bool HeadedAsPercent(const VColumn& column) {
  std::string heading = AsciiLower(column.heading.empty() ? column.name : column.heading);
  heading.erase(std::remove_if(heading.begin(), heading.end(),
                               [](char c) { return c == ' ' || c == '.' || c == '_'; }),
                heading.end());
  static const RE2 kPercent(R"((?:%|percentage|percent|pct|percentages)(?:\(%\))?)");
  return RE2::FullMatch(heading, kPercent);
}

// The table's one visible number column headed as percents; null when none or several.
const VColumn* PercentColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || !HeadedAsPercent(column)) continue;
    if (found != nullptr || column.kind != "number") return nullptr;
    found = &column;
  }
  return found;
}

// The column right before `column` in the table; null for the first.
const VColumn* ColumnBefore(const VTable& table, const VColumn& column) {
  const std::vector<VColumn>& columns = table.Columns();
  for (size_t at = 1; at < columns.size(); ++at) {
    if (&columns[at] == &column) return &columns[at - 1];
  }
  return nullptr;
}

void InsertByPlace(std::vector<Hit>& hits, const Hit& hit) {
  hits.insert(std::upper_bound(hits.begin(), hits.end(), hit,
                               [](const Hit& a, const Hit& b) { return a.a < b.a; }),
              hit);
}

void DropHit(std::vector<Hit>& hits, const Hit& dropped) {
  hits.erase(std::remove_if(hits.begin(), hits.end(),
                            [&](const Hit& hit) {
                              return hit.term == dropped.term && hit.a == dropped.a &&
                                     hit.b == dropped.b;
                            }),
             hits.end());
}

}  // namespace

void ReadPercentColumnNamed(Road& road, const VTable* table, std::vector<Hit>& accepted,
                            std::vector<Hit>& measures, std::deque<Term>& made) {
  if (table == nullptr) return;
  const VColumn* percent = PercentColumn(*table);
  if (percent == nullptr) return;
  // The share word said once, and no other word of shares: a second would ask for a share the
  // column may not hold.
  static const RE2 kShareWord(
      R"((\b(?:share|shares|percentage|percentages|percent|proportion|fraction|portion|mix)\b|%))");
  re2::StringPiece rest(road.lowered), word;
  std::vector<re2::StringPiece> said;
  while (RE2::FindAndConsume(&rest, kShareWord, &word)) said.push_back(word);
  if (said.size() != 1) return;
  const std::string_view share(said.front().data(), said.front().size());
  if (share != "percentage" && share != "percent" && share != "%" && share != "percentages") {
    return;
  }
  const size_t start = road.OffsetOf(said.front());
  const size_t end = start + share.size();
  if (!road.Free(start, end)) return;
  // "Over 20 percent" bounds a figure: the readings of bounds take it.
  static const RE2 kAfterNumber(R"(\d\s*$)");
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kAfterNumber)) return;
  // Any term the question names the column by already reads it.
  for (const Hit& hit : accepted) {
    if (hit.term->col == percent) return;
  }

  // "The percentage of votes": the count said after "of" is the one the column shares out, and
  // "the percentage of the DUP" names the row whose share it is. Anything else said there asks
  // for a share the column does not hold ("what percentage of parties won seats" is a share of
  // the rows), and leaves the share word unread.
  static const RE2 kOf(R"(^\s+of\s+(?:the\s+)?)");
  re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
  const Hit* whole = nullptr;
  if (RE2::Consume(&after, kOf)) {
    const size_t whole_at = road.OffsetOf(after);
    bool value_named = false;
    for (const Hit& hit : accepted) {
      if (hit.a != whole_at) continue;
      if (hit.term->kind == "value") {
        value_named = true;
      } else if (hit.term->kind == "measure" && hit.term->col != nullptr &&
                 ColumnBefore(*table, *percent) == hit.term->col) {
        whole = &hit;
      }
    }
    if (!value_named && whole == nullptr) return;
  }
  // No other figure is asked beside it.
  if (std::any_of(measures.begin(), measures.end(),
                  [&](const Hit& hit) { return whole == nullptr || hit.a != whole->a; })) {
    return;
  }
  size_t hit_end = end;
  if (whole != nullptr) {
    hit_end = whole->b;
    const Hit dropped = *whole;
    DropHit(measures, dropped);
    DropHit(accepted, dropped);
  }
  Term& term = made.emplace_back(Term{.words = std::string(share),
                                      .kind = "measure",
                                      .table = table,
                                      .col = percent,
                                      .from = "user"});
  const Hit hit{.term = &term, .a = start, .b = hit_end};
  road.Take(hit.a, hit.b);
  InsertByPlace(measures, hit);
  InsertByPlace(accepted, hit);
  road.out.wants_share = false;
}

}  // namespace ks::answer::internal
