// A value that stands in two columns of the table ("ATL" as an origin and as a destination) says
// by itself neither which column it is: the words around it must. Over a journey's pair of
// columns "from X", "out of X", "leaving X" and "departed from X" name where it leaves, "to Y",
// "into Y", "arriving at Y" and "landed in Y" where it goes, and "X to Y" both; a count of one side
// ("how many destinations does ATL fly to") names the other; over a winner and a loser "win" and
// "lose" say it. Any two columns are told apart by one's name said right beside the value ("origin
// SFO", "Vitas music") or by a free word naming one by its stem ("direct" for Director). Anything
// else is left unsure, with a hint naming the columns: taking the first column that holds it would
// answer another question with confidence.
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// A column that holds the value of a hit, with the value as that column stores it.
struct Holder {
  const VColumn* column = nullptr;
  std::string value;
};

// The columns of the table that hold the value of `hit` as a whole cell: its own, and those of
// the other value terms found at the same place, which the table's samples gave.
std::vector<Holder> HoldersOf(const VTable& table, const Hit& hit, const std::vector<Hit>& hits) {
  std::vector<Holder> holders = {{hit.term->col, hit.term->value}};
  for (const Hit& other : hits) {
    const auto same = [&](const Holder& holder) { return holder.column == other.term->col; };
    if (other.a != hit.a || other.b != hit.b || other.term->kind != "value" ||
        other.term->table != &table || other.term->col == nullptr ||
        std::any_of(holders.begin(), holders.end(), same)) {
      continue;
    }
    holders.push_back({other.term->col, other.term->value});
  }
  return holders;
}

enum class Way { kUnsaid, kLeaves, kGoes };

struct WaySaid {
  Way way = Way::kUnsaid;
  size_t start = 0;
  size_t end = 0;
};

// The words right before `at` that say which way a journey goes, with a travel verb before "from"
// or "to" ("flying out of", "fly to"); unsaid when none.
WaySaid WayRightBefore(const Road& road, size_t at) {
  static const RE2 kLeaves(
      R"((?:^|\s)((?:(?:fly|flies|flew|flying|flown|go|goes|going|went|travel|travels|travelled|)"
      R"(traveled|depart|departs|departed|departing|leave|leaves|left|leaving|take\s+off|takes\s+off|)"
      R"(took\s+off|taking\s+off)\s+)?(?:from|out\s+of)|leave|leaves|left|leaving|depart|departs|)"
      R"(departed|departing|originat(?:e|es|ed|ing)\s+(?:at|in|from))\s+$)");
  static const RE2 kGoes(
      R"((?:^|\s)((?:(?:fly|flies|flew|flying|flown|go|goes|going|went|travel|travels|travelled|)"
      R"(traveled)\s+)?(?:to|into)|(?:arrive|arrives|arrived|arriving|land|lands|landed|landing)\s+)"
      R"((?:at|in|into)|bound\s+for|head(?:s|ed|ing)?\s+(?:to|for)|going\s+to)\s+$)");
  const re2::StringPiece before(road.lowered.data(), at);
  re2::StringPiece words;
  WaySaid said;
  if (RE2::PartialMatch(before, kLeaves, &words)) {
    said.way = Way::kLeaves;
  } else if (RE2::PartialMatch(before, kGoes, &words)) {
    said.way = Way::kGoes;
  } else {
    return said;
  }
  said.start = road.OffsetOf(words);
  said.end = said.start + words.size();
  return said;
}

// The way said before the value at `at`, right before it or before the place's name.
WaySaid WayBefore(const Road& road, size_t at) {
  WaySaid said = WayRightBefore(road, at);
  if (said.way != Way::kUnsaid) return said;
  // A place's name may come before its code in brackets ("from Seattle (SEA)", "to San Diego
  // (SAN)"): the way is said before the name of up to three words, which goes with the code.
  constexpr size_t kNameWords = 3;
  static const RE2 kBracket(R"((\s*\(\s*)$)");
  re2::StringPiece bracket;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kBracket, &bracket)) {
    return said;
  }
  size_t name_at = road.OffsetOf(bracket);
  for (size_t words = 0; words < kNameWords; ++words) {
    size_t start = name_at;
    while (start > 0 && (absl::ascii_isalpha(static_cast<unsigned char>(road.lowered[start - 1])) ||
                         road.lowered[start - 1] == '.' || road.lowered[start - 1] == '\'')) {
      --start;
    }
    if (start == name_at || start == 0 || road.lowered[start - 1] != ' ' || !road.Free(start, at)) {
      return said;
    }
    said = WayRightBefore(road, start);
    if (said.way != Way::kUnsaid) {
      said.end = at;
      return said;
    }
    name_at = start - 1;
    while (name_at > 0 && road.lowered[name_at - 1] == ' ') --name_at;
  }
  return WaySaid{};
}

// The way said before the value of `values` that "or", "and" or a comma joins to the value at
// `at` ("from DFW or ATL", "to SFO, LAX and SEA"): the words before the first say it of each.
WaySaid WayBeforeJoined(const Road& road, size_t at, const std::vector<Hit>& values) {
  static const RE2 kJoined(R"(((?:\s*,\s*(?:or\s+|and\s+)?|\s+(?:or|and)\s+))$)");
  for (size_t seen = 0; seen < values.size(); ++seen) {
    re2::StringPiece before(road.lowered.data(), at);
    re2::StringPiece joined;
    if (!RE2::PartialMatch(before, kJoined, &joined)) return {};
    const size_t previous_end = road.OffsetOf(joined);
    const auto previous = std::find_if(values.begin(), values.end(),
                                       [&](const Hit& hit) { return hit.b == previous_end; });
    if (previous == values.end()) return {};
    const WaySaid said = WayBefore(road, previous->a);
    if (said.way != Way::kUnsaid) return said;
    at = previous->a;
  }
  return {};
}

// True when "to" or a dash joins the value at [a, b) to another value of the pair right after
// it ("SFO to LAX", "SFO-LAX"): the first one is where the journey leaves.
bool JoinedToNext(const Road& road, size_t b, const std::vector<Hit>& values) {
  // A code in brackets after its place's name closes them first ("Seattle (SEA) to ANC").
  static const RE2 kJoin(R"(^(\s*\)?\s*(?:to|-|\x{2013}|->|\x{2192})\s*))");
  const re2::StringPiece after(road.lowered.data() + b, road.lowered.size() - b);
  re2::StringPiece whole;
  if (!RE2::PartialMatch(after, kJoin, &whole)) return false;
  const size_t next = b + whole.size();
  return std::any_of(values.begin(), values.end(), [&](const Hit& hit) { return hit.a == next; });
}

// True when the reading counts or groups by `column` ("how many destinations", "by destination").
bool CountsOrGroups(const Choices& choices, const VColumn& column) {
  const auto same = [&](const std::string& name) { return EqualFold(name, column.name); };
  return std::any_of(choices.measures.begin(), choices.measures.end(),
                     [&](const Measure& measure) { return same(measure.column); }) ||
         std::any_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) { return same(grouping.column); });
}

// Takes a travel verb right after a value read by the count of the other side ("does ATL fly
// to"), which says no more than the pair does.
void TakeTravelVerb(Road& road, size_t b) {
  static const RE2 kVerb(
      R"(^\s+((?:fly|flies|flew|go|goes|went|travel|travels|serve|serves|connect|connects)(?:\s+(?:to|into))?)\b)");
  re2::StringPiece verb;
  const re2::StringPiece after(road.lowered.data() + b, road.lowered.size() - b);
  if (!RE2::PartialMatch(after, kVerb, &verb)) return;
  road.TakeIfFree(verb);
}

// The side of the pair whose own word of its name stands free in the question, taken ("home
// matches" for home_team, "away goals" for away_score); null when none or both.
const VColumn* SideNamedByItsWord(Road& road, const ColumnPair& pair) {
  const VColumn* named = nullptr;
  size_t start = 0;
  size_t end = 0;
  const std::vector<std::string> first = absl::StrSplit(Words(pair.first->name), ' ');
  const std::vector<std::string> second = absl::StrSplit(Words(pair.second->name), ' ');
  for (const auto& [own, other, column] :
       {std::tuple(&first, &second, pair.first), std::tuple(&second, &first, pair.second)}) {
    for (const std::string& word : *own) {
      if (word.empty() || std::find(other->begin(), other->end(), word) != other->end()) continue;
      for (const auto& [from, to] : WordIndex(road.lowered, word)) {
        if (!road.Free(from, to)) continue;
        if (named != nullptr && named != column) return nullptr;
        named = column;
        start = from;
        end = to;
      }
    }
  }
  if (named != nullptr) road.Take(start, end);
  return named;
}

// "Which origin had the higher average delay, LAX or SFO": the side named right after the
// opening "which" is the one whose two values close the question, set apart by a comma and
// joined by "or" alone, the value at `hit` one of them. Null otherwise, also for three offered.
const VColumn* SideAskedAfterWhich(const Road& road, const ColumnPair& pair, const Hit& hit,
                                   const std::vector<Hit>& values) {
  static const RE2 kOr(R"(^\s+or\s+$)");
  static const RE2 kAtClose(R"(^\s*[?.!]?\s*$)");
  static const RE2 kAfterComma(R"(,\s*$)");
  const std::optional<std::pair<size_t, size_t>> noun = NounAfterWhich(road);
  if (!noun) return nullptr;
  const std::string_view lowered = road.lowered;
  // A value right before the comma makes the two the close of a longer list ("LAX, SFO or SEA").
  const auto ends_value = [&](size_t at) {
    const size_t comma = lowered.find_last_of(',', at == 0 ? 0 : at - 1);
    const size_t end = comma == std::string_view::npos || comma == 0
                           ? std::string_view::npos
                           : lowered.find_last_not_of(' ', comma - 1);
    return end != std::string_view::npos &&
           std::any_of(values.begin(), values.end(), [&](const Hit& v) { return v.b == end + 1; });
  };
  const auto offered = [&](const Hit& first, const Hit& second) {
    return first.b <= second.a &&
           RE2::FullMatch(lowered.substr(first.b, second.a - first.b), kOr) &&
           RE2::FullMatch(lowered.substr(second.b), kAtClose) &&
           RE2::PartialMatch(lowered.substr(0, first.a), kAfterComma) && !ends_value(first.a);
  };
  const bool one_of_two = std::any_of(values.begin(), values.end(), [&](const Hit& other) {
    return (other.a == hit.a && other.b == hit.b) ? false
                                                  : offered(hit, other) || offered(other, hit);
  });
  if (!one_of_two) return nullptr;
  const std::string said = Singular(lowered.substr(noun->first, noun->second - noun->first));
  const VColumn* named = nullptr;
  for (const VColumn* side : {pair.first, pair.second}) {
    if (Words(side->name) != said) continue;
    if (named != nullptr) return nullptr;
    named = side;
  }
  return named;
}

// The column of the pair the value at `hit` means, taking the words that say so; null when
// nothing says it.
const VColumn* SideMeant(Road& road, const ColumnPair& pair, const Hit& hit,
                         const std::vector<Hit>& values) {
  if (pair.journey) {
    WaySaid said = WayBefore(road, hit.a);
    // A value joined by "to" to the next one leaves from there, though a list of the way said
    // before it may run up to it: "JFK to LAX or SFO to LAX" is two journeys, SFO a start.
    if (said.way == Way::kUnsaid && JoinedToNext(road, hit.b, values)) return pair.first;
    if (said.way == Way::kUnsaid) said = WayBeforeJoined(road, hit.a, values);
    if (said.way != Way::kUnsaid) {
      road.Take(said.start, said.end);
      return said.way == Way::kLeaves ? pair.first : pair.second;
    }
  }
  if (pair.contest) {
    // "did the Otters win" names the winner; "did they lose" the loser.
    static const RE2 kWon(R"(\b(win|wins|won|winning)\b)");
    static const RE2 kLost(R"(\b(lose|loses|lost|losing)\b)");
    re2::StringPiece win, loss;
    const bool won = RE2::PartialMatch(road.lowered, kWon, &win);
    if (won != RE2::PartialMatch(road.lowered, kLost, &loss)) {
      // The verb says no more than the side read ("how many finals did they lose").
      const re2::StringPiece verb = won ? win : loss;
      road.TakeIfFree(verb);
      return won ? pair.first : pair.second;
    }
  }
  if (const VColumn* side = SideNamedByItsWord(road, pair)) return side;
  if (const VColumn* side = SideAskedAfterWhich(road, pair, hit, values)) return side;
  // "Which had more departures, SEA or PDX": the journeys' noun says the side.
  if (pair.journey) {
    if (const std::optional<bool> leaves = JourneysNounLeaves(road)) {
      return *leaves ? pair.first : pair.second;
    }
  }
  const Choices& choices = road.out.choices;
  const bool counts_first = CountsOrGroups(choices, *pair.first);
  const bool counts_second = CountsOrGroups(choices, *pair.second);
  if (counts_first == counts_second) return nullptr;
  if (pair.journey) TakeTravelVerb(road, hit.b);
  return counts_first ? pair.second : pair.first;
}

// The one of `holding` whose name stands right before or right after the value at [a, b)
// ("origin SFO", "Vitas music"); null when none.
const VColumn* NamedBeside(const Road& road, const std::vector<const VColumn*>& holding, size_t a,
                           size_t b) {
  const std::string_view lowered = road.lowered;
  const std::string_view before = TrimSpace(lowered.substr(0, a));
  const std::string_view after = TrimSpace(lowered.substr(b));
  const auto word_end = [](std::string_view text, size_t at) {
    return at >= text.size() || !absl::ascii_isalnum(static_cast<unsigned char>(text[at]));
  };
  for (const VColumn* column : holding) {
    for (const std::string& name : {Lower(column->chat), Words(column->name)}) {
      if (name.empty()) continue;
      const size_t start = before.size() - std::min(before.size(), name.size());
      if (before.ends_with(name) && (start == 0 || before[start - 1] == ' ')) return column;
      if (after.starts_with(name) && word_end(after, name.size())) return column;
    }
  }
  return nullptr;
}

// The one of `holding` that a free word of the question names by its stem ("direct" for the
// Director of "Dasari Narayana Rao", also a Writer); null when none or several.
const VColumn* NamedByFreeWord(const Road& road, const std::vector<const VColumn*>& holding) {
  constexpr size_t kStem = 5;
  const VColumn* named = nullptr;
  for (const VColumn* column : holding) {
    bool said = false;
    const std::vector<std::string> name_words = absl::StrSplit(Words(column->name), ' ');
    for (const std::string_view name_word : name_words) {
      if (name_word.size() < kStem) continue;
      const std::string_view stem = name_word.substr(0, kStem);
      for (size_t at = road.lowered.find(stem); at != std::string::npos;
           at = road.lowered.find(stem, at + 1)) {
        said = said || ((at == 0 || road.lowered[at - 1] == ' ') && road.Free(at, at + kStem));
      }
    }
    if (!said) continue;
    if (named != nullptr) return nullptr;
    named = column;
  }
  return named;
}

// The one of `holding` one of whose name's words is the word right after the value ending at
// `b`, in the singular or the plural ("blue eyes" for eye_color beside skin_color, "brown hair"
// for hair_color); the word is taken with the value. Null when no word or several columns fit.
const VColumn* NamedByWordAfter(Road& road, const std::vector<const VColumn*>& holding, size_t b) {
  static const RE2 kWordAfter(R"(^\s+([a-z]{3,})\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(b), kWordAfter, &word)) {
    return nullptr;
  }
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size()) ||
      IsStopWord(std::string_view(word.data(), word.size())))
    return nullptr;
  const std::string said = Singular(std::string_view(word.data(), word.size()));
  const VColumn* named = nullptr;
  for (const VColumn* column : holding) {
    const std::vector<std::string> name_words = absl::StrSplit(Words(column->name), ' ');
    if (std::find(name_words.begin(), name_words.end(), said) == name_words.end()) continue;
    if (named != nullptr) return nullptr;
    named = column;
  }
  if (named != nullptr) road.Take(start, start + word.size());
  return named;
}

}  // namespace

void ReadValuesOfTwoColumns(Road& road, const VTable* table, std::vector<Hit>& values,
                            const std::vector<Hit>& hits) {
  if (table == nullptr) return;
  const std::vector<Hit> all = values;
  std::erase_if(values, [&](const Hit& hit) {
    std::vector<Holder> holders = HoldersOf(*table, hit, hits);
    const std::optional<ColumnPair> pair = PairOf(*table, *hit.term->col);
    // The two sides of a pair hold one kind of thing: a team sampled only at home plays away
    // too, so a value seen on one side is taken to stand on both. Not where the question
    // groups or counts that side, which then names the value's own column ("by origin city
    // excluding Kolkata").
    if (holders.size() == 1 && pair && !CountsOrGroups(road.out.choices, *hit.term->col)) {
      const VColumn* other = pair->first == hit.term->col ? pair->second : pair->first;
      holders.push_back({other, hit.term->value});
    }
    if (holders.size() < 2) return false;
    std::vector<const VColumn*> holding;
    for (const Holder& holder : holders) holding.push_back(holder.column);
    const bool of_pair = pair && holding.size() == 2 &&
                         std::find(holding.begin(), holding.end(), pair->first) != holding.end() &&
                         std::find(holding.begin(), holding.end(), pair->second) != holding.end();
    const VColumn* meant = NamedBeside(road, holding, hit.a, hit.b);
    if (meant == nullptr) meant = NamedByWordAfter(road, holding, hit.b);
    if (meant == nullptr) {
      meant = of_pair ? SideMeant(road, *pair, hit, all) : NamedByFreeWord(road, holding);
    }
    if (meant == nullptr && !of_pair)
      meant = ColumnOfListMates(road, *table, holding, hit, all, hits);
    if (meant == nullptr) {
      road.value_of_two_columns = true;
      if (!of_pair) {
        Road::UnplacedValue& unplaced = road.unplaced_values.emplace_back();
        unplaced.a = hit.a;
        unplaced.b = hit.b;
        for (const Holder& h : holders) unplaced.holders.emplace_back(h.column, h.value);
      }
      std::vector<std::string> names;
      for (const VColumn* column : holding) names.push_back(column->name);
      road.out.hints.push_back(StrCat("“", TextOf(road, hit), "” is a value of ",
                                      absl::StrJoin(names, " and of "), ": say which one"));
      return true;
    }
    const std::string& stored =
        std::find_if(holders.begin(), holders.end(), [&](const Holder& holder) {
          return holder.column == meant;
        })->value;
    AddValueFilter(road.out.choices, meant->name, ReadNegation(road, hit.a, hit.b), stored);
    road.out.hints.push_back(
        StrCat("“", TextOf(road, hit), "” is the value '", stored, "' of ", meant->name));
    return true;
  });
}

}  // namespace ks::answer::internal
