// The anchors of a question: the reader's reading plus the wording the reader passes over
// (numbers, proper names, polarity words such as unpaid or excluding returns).
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <absl/strings/strip.h>
#include <re2/re2.h>

#include <algorithm>
#include <functional>

#include "answer/filter_values.h"
#include "answer/question_compare.h"
#include "answer/question_words.h"
#include "answer/reader.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// `part` must be a view into the buffer of `text`, as regex groups and trimmed views are; the
// pointer difference means nothing for a copy.
size_t OffsetIn(std::string_view text, std::string_view part) {
  return static_cast<size_t>(part.data() - text.data());
}

bool CutPrefix(std::string_view* text, std::string_view prefix) {
  if (!text->starts_with(prefix)) return false;
  text->remove_prefix(prefix.size());
  return true;
}

bool CutSuffix(std::string_view* text, std::string_view suffix) {
  if (!text->ends_with(suffix)) return false;
  text->remove_suffix(suffix.size());
  return true;
}

bool Matches(std::string_view text, const RE2& re) {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re);
}

// Calls `each` with the groups of every non-overlapping match, leftmost first; group 0 is the
// whole match.
void EachMatch(const RE2& re, std::string_view text,
               const std::function<void(const std::vector<std::string_view>&)>& each) {
  std::vector<re2::StringPiece> pieces(1 + re.NumberOfCapturingGroups());
  std::vector<std::string_view> groups(pieces.size());
  const re2::StringPiece whole(text.data(), text.size());
  size_t at = 0;
  // `at` may equal the size, so an empty match at the very end is still found. Matching on the
  // whole text with a start offset, not on a cut-off tail, keeps every group a view into `text`.
  while (at <= text.size() && re.Match(whole, at, text.size(), RE2::UNANCHORED, pieces.data(),
                                       static_cast<int>(pieces.size()))) {
    for (size_t i = 0; i < pieces.size(); ++i) groups[i] = {pieces[i].data(), pieces[i].size()};
    each(groups);
    const size_t end = OffsetIn(text, groups[0]) + groups[0].size();
    // An empty match moves on by one byte; staying at its end would find it again forever.
    at = groups[0].empty() ? end + 1 : end;
  }
}

// Overwrites instead of erasing, so the copy keeps its length and offsets taken in the question
// stay valid in it. A `to` past the end is clipped.
void Blank(std::string& copy, size_t from, size_t to) {
  for (size_t i = from; i < to && i < copy.size(); ++i) copy[i] = ' ';
}

// The patterns of the anchors, compiled once and only read afterwards.
struct Patterns {
  // A separator counts only with digits after it: "1,200" and "3.5" match whole, while the full
  // stop in "above 500." stays out.
  const RE2 number_pattern{R"(\d+(?:[.,]\d+)*)"};
  const RE2 number_word_pattern{
      R"((?i)\b(two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|fifty|hundred)\b)"};
  // Run on the text that ends just before a column mention, hence the closing `$`. It accepts a
  // grouping or ranking word at most a short phrase away ("by ", "top selling "), or a count with
  // up to two words after it ("5 best ").
  const RE2 grouping_before{
      R"((?i)(\b(by|per|each|every|which|what|top|bottom|across|split|wise|breakdown|biggest|largest|highest|best|worst|lowest|most|least)\b[\w\s-]{0,18}|(?:^|[\s(])(\d{1,3}|two|three|four|five|six|seven|eight|nine|ten|twelve|twenty)\s+(?:[\w-]+\s+){0,2})$)"};
  // Run on the text that starts at the column mention, so "region-wise" matches from its "region".
  const RE2 wise_after{R"((?i)^[\w ]{0,24}?[\s-]wise\b)"};
  const RE2 average_pattern{
      R"((?i)\b(average|avg|mean|on\s+average|per\s+order|per\s+customer|per\s+invoice)\b)"};
  const RE2 count_pattern{R"((?i)\b(how\s+many|number\s+of|count|counting\s+the)\b)"};
  // The joining words "and", "of" and "&" may stand inside a match, so one match can hold several
  // names; ProperNames splits them again.
  const RE2 proper_name{R"([A-Z][\p{L}\p{N}&'’.-]*(?:\s+(?:[A-Z][\p{L}\p{N}&'’.-]*|and|of|&))*)"};
  const RE2 not_paid{
      R"((?i)\b(un-?paid|not\s+(?:yet\s+|been\s+|fully\s+)*paid|yet\s+to\s+(?:be\s+)?pa(?:y|id)|still\s+(?:owe|owed|owing|due|open|outstanding)|outstanding|(?:have|has|had)(?:\s+not|n['’]t)\s+(?:yet\s+)?(?:been\s+)?paid|did(?:\s+not|n['’]t)\s+pay|pending\s+payment|not\s+(?:yet\s+)?settled|unsettled)\b)"};
  const RE2 paid{R"((?i)\b(paid|settled|cleared)\b)"};
  const RE2 on_time{
      R"((?i)\b(on[\s-]time|in\s+time|before\s+(?:the\s+|their\s+|its\s+)?due|by\s+(?:the\s+|their\s+|its\s+)?due\s+date|within\s+(?:the\s+|their\s+|its\s+)?(?:due\s+date|credit\s+(?:period|terms)|terms)|promptly|punctual(?:ly)?)\b)"};
  const RE2 late{
      R"((?i)\b(late|later\s+than\s+(?:the\s+|their\s+|its\s+)?due|overdue|past\s+(?:the\s+|their\s+|its\s+)?due|after\s+(?:the\s+|their\s+|its\s+)?due|delayed|behind\s+schedule)\b)"};
  // The optional filler word lets "cancelled orders excluded" capture "cancelled" and not
  // "orders".
  const RE2 noun_then_included{
      R"((?i)\b([\p{L}][\p{L}-]*)\s+(?:(?:orders?|ones|invoices?|lines?|items?|rows?)\s+)?(excluded|left\s+out|not\s+counted|not\s+included|included|counted\s+in)\b)"};
  // Alternatives are tried from the left, so "with no" and "with zero" must stand before plain
  // "with". Otherwise "with no returns" would take "no" as its noun.
  const RE2 with_then_noun{
      R"((?i)\b(with\s+no|with\s+zero|without|excluding|excluded|except(?:\s+for)?|excl\.?|leaving\s+out|leave\s+out|other\s+than|apart\s+from|not\s+including|not\s+counting|net\s+of|with|including|included|inclusive\s+of|incl\.?)\s+(?:(?:the|any|all|a|an|their|our|its)\s+)?([\p{L}][\p{L}-]*))"};
};

const Patterns& Re() {
  // Built on the first call, which C++ makes safe between threads, and never deleted, so it stays
  // usable while other statics are destroyed at exit.
  static const auto* const patterns = new Patterns;
  return *patterns;
}

bool Ignorable(std::string_view lower) { return IsStopWord(lower) || IsMatchStopWord(lower); }

// The noun a polarity phrase is about, in a singular form; "" when the word is too common.
std::string PolarityNoun(std::string_view word) {
  std::string noun = LowerKeepOffsets(TrimAsciiSpace(word));
  while (!noun.empty() && noun.front() == '-') noun.erase(0, 1);
  while (!noun.empty() && noun.back() == '-') noun.pop_back();
  // Callers read the empty result as "no polarity here" and add no entry.
  if (noun.size() < 3 || Ignorable(noun)) return "";
  const size_t n = noun.size();
  // The endings are tested from the most special to the plainest: "deliveries" becomes "delivery",
  // "boxes" "box" and "returns" "return", while "glass" stays. With the plain "s" rule first,
  // "deliveries" would end as "deliverie". The length test leaves "ties" to the last rule, which
  // gives "tie".
  if (n > 4 && noun.ends_with("ies")) return noun.substr(0, n - 3) + "y";
  if (noun.ends_with("xes") || noun.ends_with("ses")) return noun.substr(0, n - 2);
  if (n > 3 && noun.ends_with("s") && !noun.ends_with("ss")) {
    return noun.substr(0, n - 1);
  }
  return noun;
}

// The patterns allow any run of white space between words, so a phrase is brought to single blanks
// and lower case before it is compared with literals such as "counted in".
std::string Collapsed(std::string_view text) {
  return absl::AsciiStrToLower(JoinWords(Fields(text), " "));
}

// Entries have the forms "paid:no", "time:late" and "incl:return:without". Opposite entries can
// stand together: "paid and unpaid invoices" gives both "paid:no" and "paid:yes".
std::vector<std::string> PolarityOf(std::string_view question) {
  std::vector<std::string> out;
  std::string copy(question);
  EachMatch(Re().not_paid, question, [&](const std::vector<std::string_view>& g) {
    out.push_back("paid:no");
    // Without the blanking, the "paid" inside "not yet paid" would also count as "paid:yes" in the
    // test below.
    Blank(copy, OffsetIn(question, g[0]), OffsetIn(question, g[0]) + g[0].size());
  });
  if (Matches(copy, Re().paid)) out.push_back("paid:yes");
  if (Matches(question, Re().on_time)) out.push_back("time:on");
  if (Matches(question, Re().late)) out.push_back("time:late");
  // Nouns settled by the noun-first pattern. The second pattern skips them, so it cannot add a
  // contrary entry for the same noun.
  std::vector<std::string> remembered;
  EachMatch(Re().noun_then_included, question, [&](const std::vector<std::string_view>& g) {
    const std::string noun = PolarityNoun(g[1]);
    if (noun.empty()) return;
    const std::string verb = Collapsed(g[2]);
    const bool with = verb == "included" || verb == "counted in";
    out.push_back(StrCat("incl:", noun, with ? ":with" : ":without"));
    remembered.push_back(noun);
  });
  EachMatch(Re().with_then_noun, question, [&](const std::vector<std::string_view>& g) {
    const std::string noun = PolarityNoun(g[2]);
    if (noun.empty() || std::find(remembered.begin(), remembered.end(), noun) != remembered.end()) {
      return;
    }
    const std::string word = Collapsed(g[1]);
    // Whatever is not listed here, such as "without", "net of" or "other than", counts as leaving
    // the noun out.
    const bool with = word == "incl" || word == "incl." || word == "with" || word == "included" ||
                      word == "including" || word == "inclusive of";
    out.push_back(StrCat("incl:", noun, with ? ":with" : ":without"));
  });
  return out;
}

// The average is tested first, so "average number of orders" gives "avg" although "number of" asks
// for a count. "How many orders per customer" is "avg" too, through "per customer". A question
// with neither wording gives "sum".
std::string AggWord(std::string_view question) {
  if (Matches(question, Re().average_pattern)) return "avg";
  if (Matches(question, Re().count_pattern)) return "count";
  return "sum";
}

// One word of a proper name in its compared form: trimmed, lower case, without "'s".
std::string NameWord(std::string_view word) {
  auto trimmed = [](std::string_view w) {
    // Loops until nothing more comes off, since edge marks can be stacked in any order. The marks
    // are strings, not chars, because the curly apostrophe takes several bytes in UTF-8.
    for (bool changed = true; changed && !w.empty();) {
      changed = false;
      for (std::string_view edge : {"'", "’", ".", "-"}) {
        if (CutPrefix(&w, edge) || CutSuffix(&w, edge)) changed = true;
      }
    }
    return w;
  };
  const std::string lower = LowerKeepOffsets(trimmed(word));
  std::string_view bare = lower;
  // At most one possessive ending is dropped, after the edge marks: "O'Brien's." becomes
  // "o'brien".
  if (!CutSuffix(&bare, "'s")) CutSuffix(&bare, "’s");
  return std::string(bare);
}

// Returns a shorter view of the same buffer, cutting the given endings in any order until none is
// left.
std::string_view TrimRightOf(std::string_view text, std::initializer_list<std::string_view> cut) {
  for (bool changed = true; changed && !text.empty();) {
    changed = false;
    for (std::string_view edge : cut) {
      if (CutSuffix(&text, edge)) changed = true;
    }
  }
  return text;
}

// "sales for Acme Corp and Globex" gives "acme corp" and "globex".
std::vector<std::string> ProperNames(std::string_view question) {
  std::vector<std::string> names;
  EachMatch(Re().proper_name, question, [&](const std::vector<std::string_view>& g) {
    const std::string_view name = TrimRightOf(g[0], {" ", ".", "-", "'", "’"});
    // Opening quotes and brackets are trimmed as well, so a capitalised word right after one at
    // the start of a sentence is still seen as starting it.
    const std::string_view before =
        TrimRightOf(question.substr(0, OffsetIn(question, g[0])), {" ", "\t", "\"", "“", "("});
    const bool sentence_start = before.empty() || before.ends_with(".") || before.ends_with("?") ||
                                before.ends_with("!") || before.ends_with(":");
    std::vector<std::string_view> words = Fields(name);
    if (sentence_start) {
      // One capitalised word at the start of a sentence proves no name, so the match is dropped.
      // With two or more words, only a leading stop word goes.
      if (words.size() < 2) return;
      if (Ignorable(LowerKeepOffsets(words.front()))) words.erase(words.begin());
    }
    std::vector<std::string> run;
    auto end_run = [&] {
      if (!run.empty()) names.push_back(absl::StrJoin(run, " "));
      run.clear();
    };
    for (std::string_view word : words) {
      const std::string lower = NameWord(word);
      if (IsNameBreakWord(lower) || lower == "and" || lower == "of" || lower == "&") {
        end_run();
      } else if (!lower.empty()) {
        run.push_back(lower);
      }
    }
    // The last run has no break word after it and would be lost without this call.
    end_run();
  });
  return names;
}

// Whether the column mentioned at `at` is grouped on purpose ("by region", "region-wise")
// rather than named in passing.
bool ExplicitGrouping(std::string_view question, size_t at) {
  // An offset beyond the text cannot be judged, so the grouping is kept; `substr` would throw on
  // it below.
  if (at > question.size()) return true;
  constexpr size_t kLookBack = 40;
  const size_t from = at > kLookBack ? at - kLookBack : 0;
  if (Matches(question.substr(from, at - from), Re().grouping_before)) return true;
  return Matches(question.substr(at), Re().wise_after);
}

void AddPeriods(const Parsed& parsed, Anchors& out, std::string& blanked) {
  for (const Found& found : parsed.periods) {
    // The first case that fits decides the form: a marker, a single "asof:" day, "all", or
    // "start..end". A find with neither marker nor period is skipped before the blanking, so its
    // digits can still count as numbers.
    if (!found.marker.empty()) {
      out.periods.push_back("marker:" + found.marker);
    } else if (!found.period) {
      continue;
    } else if (found.as_of) {
      out.periods.push_back("asof:" + found.period->start);
    } else if (found.period->kind == "all") {
      out.periods.push_back("all");
    } else {
      out.periods.push_back(found.period->start + ".." + found.period->end);
    }
    // Keeps AddNumbers from reading the digits of a period, such as a year, as a plain number.
    Blank(blanked, found.at, found.end);
  }
}

void AddNumbers(std::string_view blanked, Anchors& out) {
  EachMatch(Re().number_pattern, blanked, [&](const std::vector<std::string_view>& g) {
    std::string digits(g[0]);
    // Grouping commas are dropped so that "1,200" and "1200" give the same entry.
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    out.numbers.push_back(std::move(digits));
  });
  EachMatch(Re().number_word_pattern, blanked, [&](const std::vector<std::string_view>& g) {
    // The pattern ignores case, so the word is lowered before the lookup. The result joins the
    // same list as the digits.
    out.numbers.emplace_back(NumberWord(absl::AsciiStrToLower(std::string(g[1]))));
  });
}

std::string ValueEntry(const Filter& filter) {
  std::vector<std::string> values;
  for (const nlohmann::json& value : filter.values) {
    values.push_back(LowerKeepOffsets(ValueText(value)));
  }
  // Sorted so that the order in which the values were read makes no difference: "West, East" and
  // "East, West" give one entry.
  std::sort(values.begin(), values.end());
  return StrCat(LowerKeepOffsets(filter.column), filter.op, absl::StrJoin(values, "|"));
}

void AddGroupings(const Vocab& vocab, const Parsed& parsed, std::string_view question,
                  Anchors& out) {
  const Choices& choices = parsed.choices;
  const VTable* table = vocab.Table(choices.table);
  for (const Grouping& grouping : choices.groupings) {
    // Only a grouping without a grain is tested. One with a grain is always added, and so is a
    // column that has no recorded mention, unless it is a number column.
    if (grouping.grain.empty()) {
      auto mentioned = parsed.group_at.find(grouping.column);
      if (mentioned != parsed.group_at.end() && !ExplicitGrouping(question, mentioned->second)) {
        continue;
      }
      const VColumn* column = table != nullptr ? table->Column(grouping.column) : nullptr;
      if (column != nullptr && column->kind == "number") continue;
    }
    // The slash stays when the grain is empty: "region/" beside "order_date/month".
    out.groupings.push_back(LowerKeepOffsets(grouping.column) + "/" + grouping.grain);
  }
}

void AddNames(const Choices& choices, std::string_view question, Anchors& out) {
  std::vector<std::string> filter_values;
  for (const Filter& filter : choices.filters) {
    for (const nlohmann::json& value : filter.values) {
      filter_values.push_back(LowerKeepOffsets(ValueText(value)));
    }
  }
  for (std::string& name : ProperNames(question)) {
    const bool is_value =
        std::any_of(filter_values.begin(), filter_values.end(), [&](const std::string& value) {
          // A prefix in either direction is enough, so "acme" in the question is covered by the
          // filter value "acme corp" and is not listed a second time as a name.
          return name.starts_with(value) || value.starts_with(name);
        });
    if (!is_value) out.names.push_back(std::move(name));
  }
}

}  // namespace

Anchors AnchorsOf(const Vocab& vocab, std::string_view question, const Calendar& calendar) {
  const Parsed parsed = Parse(vocab, question, calendar);
  const Choices& choices = parsed.choices;
  Anchors out;
  std::string blanked(question);
  // Must run before AddNumbers, which reads the copy this call blanks.
  AddPeriods(parsed, out, blanked);
  AddNumbers(blanked, out);
  // `order` is left untouched when the question neither asks for a ranking nor has a top count
  // above zero.
  if (parsed.wants_rank || (choices.top && choices.top->n > 0)) {
    const bool ascending = parsed.rank_asc || (choices.top && choices.top->asc);
    out.order = ascending ? "bottom" : "top";
  }
  for (const Filter& filter : choices.filters) out.values.push_back(ValueEntry(filter));
  // Filters of a share go into the same list as plain filters, in the same form.
  for (const Filter& filter : choices.share_of) out.values.push_back(ValueEntry(filter));
  AddGroupings(vocab, parsed, question, out);
  out.agg = AggWord(question);
  AddNames(choices, question, out);
  for (const Measure& measure : choices.measures) {
    // A measure with a nonzero id is listed by it, as in "m12"; the others go by their column in
    // lower case.
    out.measures.push_back(measure.measure_id != 0 ? StrCat("m", measure.measure_id)
                                                   : LowerKeepOffsets(measure.column));
  }
  out.polarity = PolarityOf(question);
  for (auto* list : {&out.periods, &out.numbers, &out.values, &out.groupings, &out.measures,
                     &out.names, &out.polarity}) {
    *list = SortedSet(std::move(*list));
  }
  return out;
}

}  // namespace ks::answer
