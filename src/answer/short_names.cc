#include "answer/short_names.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <array>
#include <utility>

#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Short forms people write in column names, each standing for one everyday word. Forms that are
// also whole words ("no", "rev", "mo") or units ("min" of time, "sec") are kept where the word is
// the common reading in a column name; a name that is the short form alone and spells out to a
// stop word ("no" as "number") names nothing by it. "pop" is read as population by figures only
// (see words.cc), since it is pop music as often. The short forms of a character's attributes
// ("agi", "str", "int") are read only where a question spells the attribute out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 67> kShortForms = {{
    {"temp", "temperature"},
    {"max", "maximum"},
    {"min", "minimum"},
    {"avg", "average"},
    {"qty", "quantity"},
    {"amt", "amount"},
    {"pct", "percent"},
    {"precip", "precipitation"},
    {"dept", "department"},
    {"emp", "employee"},
    {"cust", "customer"},
    {"prod", "product"},
    {"desc", "description"},
    {"addr", "address"},
    {"tot", "total"},
    {"cnt", "count"},
    {"wt", "weight"},
    {"ht", "height"},
    {"dist", "distance"},
    {"vol", "volume"},
    {"yr", "year"},
    {"num", "number"},
    {"mgr", "manager"},
    {"acct", "account"},
    {"bal", "balance"},
    {"hrs", "hours"},
    {"rev", "revenue"},
    {"perc", "percent"},
    {"mo", "month"},
    {"mth", "month"},
    {"wk", "week"},
    {"no", "number"},
    {"pmt", "payment"},
    {"txn", "transaction"},
    {"inv", "invoice"},
    {"disc", "discount"},
    {"loc", "location"},
    {"grp", "group"},
    {"ttl", "total"},
    {"lat", "latitude"},
    {"lon", "longitude"},
    {"lng", "longitude"},
    {"apps", "appearances"},
    {"ret", "return"},
    {"dir", "direction"},
    {"cat", "category"},
    {"agi", "agility"},
    {"str", "strength"},
    {"int", "intelligence"},
    {"cd", "cooldown"},
    {"qual", "quality"},
    {"move", "movement"},
    {"site", "website"},
    {"atk", "attack"},
    {"def", "defense"},
    {"elev", "elevation"},
    {"hp", "horsepower"},
    {"cyl", "cylinders"},
    {"displ", "displacement"},
    {"hwy", "highway"},
    {"cty", "city"},
    {"mfr", "manufacturer"},
    {"sal", "salary"},
    {"unemp", "unemployment"},
    {"govt", "government"},
    {"pts", "points"},
    {"mag", "magnitude"},
}};

// Words that say which figure of a thing a column holds; spoken before the thing.
constexpr std::array<std::string_view, 12> kQualifiers = {
    "maximum", "minimum", "average", "total", "mean", "median",
    "count",   "number",  "percent", "high",  "low",  "highest"};

// Nouns of what is measured that column names put first and speech puts last: "cost repair" is
// the repair cost, "date joined" the joining date.
constexpr std::array<std::string_view, 10> kHeadsFirst = {
    "cost", "costs", "price", "fee", "amount", "value", "rate", "date", "tax", "score"};

// Everyday words that the initials of a name may spell ("number of wins"): said in a question,
// they are the word, not the column.
constexpr std::array<std::string_view, 24> kWordsNotInitials = {
    "now", "new", "old", "own", "not", "one", "two", "top", "low", "big", "few", "far",
    "end", "set", "run", "win", "won", "way", "day", "age", "use", "key", "net", "due"};

bool IsHeadFirst(std::string_view word) {
  return std::find(kHeadsFirst.begin(), kHeadsFirst.end(), word) != kHeadsFirst.end();
}

}  // namespace

std::string_view SpelledOutWord(std::string_view word) {
  // Looked up for every word of every column name on every question: hashed, not scanned.
  static const absl::flat_hash_map<std::string_view, std::string_view> kByShortForm(
      kShortForms.begin(), kShortForms.end());
  const auto found = kByShortForm.find(word);
  return found == kByShortForm.end() ? word : found->second;
}

namespace {

bool IsQualifier(std::string_view word) {
  return std::find(kQualifiers.begin(), kQualifiers.end(), word) != kQualifiers.end();
}

std::vector<std::string_view> SplitAtSpaces(std::string_view words) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= words.size()) {
    const size_t space = std::min(words.find(' ', start), words.size());
    if (space > start) parts.push_back(words.substr(start, space - start));
    start = space + 1;
  }
  return parts;
}

std::string JoinWords(const std::vector<std::string_view>& parts) {
  std::string joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += ' ';
    joined += part;
  }
  return joined;
}

void AddName(std::vector<std::string>& names, std::string_view words, std::string name) {
  if (name != words && std::find(names.begin(), names.end(), name) == names.end()) {
    names.push_back(std::move(name));
  }
}

}  // namespace

std::string NameInitials(std::string_view words) {
  constexpr size_t kFewestWords = 3;
  const std::vector<std::string_view> parts = SplitAtSpaces(words);
  if (parts.size() < kFewestWords) return {};
  std::string initials;
  for (std::string_view part : parts) {
    // A number or a one-letter word has no initial anyone says ("top 10 share").
    if (part.size() < 2 || part.front() < 'a' || part.front() > 'z') return {};
    initials += part.front();
  }
  if (IsStopWord(initials) || std::find(kWordsNotInitials.begin(), kWordsNotInitials.end(),
                                        initials) != kWordsNotInitials.end()) {
    return {};
  }
  return initials;
}

std::string ThingAtExtreme(std::string_view words, bool high) {
  const std::vector<std::string_view> parts = SplitAtSpaces(words);
  if (parts.size() != 2) return {};
  const std::string_view extreme = high ? "maximum" : "minimum";
  for (size_t at = 0; at < 2; ++at) {
    const std::string_view thing = SpelledOutWord(parts[1 - at]);
    if (SpelledOutWord(parts[at]) == extreme && !IsQualifier(thing)) return std::string(thing);
  }
  return {};
}

std::vector<std::string> SpelledOutNames(std::string_view words) {
  const std::vector<std::string_view> parts = SplitAtSpaces(words);
  // Long names are spoken as written; a name of one short form alone ("min") is too vague.
  if (parts.empty() || parts.size() > 3) return {};
  std::vector<std::string_view> whole;
  whole.reserve(parts.size());
  bool shortened = false;
  for (std::string_view part : parts) {
    whole.push_back(SpelledOutWord(part));
    shortened = shortened || whole.back() != part;
  }
  if (parts.size() == 1 && shortened &&
      (whole[0] == "maximum" || whole[0] == "minimum" || whole[0] == "average" ||
       whole[0] == "total")) {
    return {};
  }
  std::vector<std::string> names;
  if (shortened) AddName(names, words, JoinWords(whole));
  if (parts.size() == 2 && IsQualifier(whole[1]) && !IsQualifier(whole[0])) {
    AddName(names, words, ks::StrCat(whole[1], " ", whole[0]));
    AddName(names, words, ks::StrCat(parts[1], " ", parts[0]));
    // Either word may be said short: "max temperature", "maximum temp".
    AddName(names, words, ks::StrCat(parts[1], " ", whole[0]));
    AddName(names, words, ks::StrCat(whole[1], " ", parts[0]));
  }
  if (parts.size() == 2 && IsHeadFirst(whole[0]) && !IsHeadFirst(whole[1]) &&
      !IsQualifier(whole[1])) {
    AddName(names, words, ks::StrCat(whole[1], " ", whole[0]));
  }
  // A share written short ("pct", "perc") is said as a percent or a percentage.
  const size_t spelled = names.size();
  for (size_t at = 0; at < spelled; ++at) {
    std::vector<std::string_view> said = SplitAtSpaces(names[at]);
    bool percent = false;
    for (std::string_view& word : said) {
      if (word != "percent") continue;
      word = "percentage";
      percent = true;
    }
    if (percent) AddName(names, words, JoinWords(said));
  }
  return names;
}

std::vector<std::string_view> SplitShortTail(std::string_view word) {
  // Short forms no English word ends with, so that a word ending so is a run of parts: "ht" and
  // "max" are left out, for "height" and "climax".
  static constexpr std::string_view kTails[] = {"wt", "exp", "pct", "amt", "qty", "cnt", "avg"};
  constexpr size_t kShortestHead = 3;
  for (std::string_view tail : kTails) {
    if (word.size() <= tail.size() || !word.ends_with(tail)) continue;
    const std::string_view head = word.substr(0, word.size() - tail.size());
    if ((head.size() != 1 && head.size() < kShortestHead) ||
        !std::all_of(head.begin(), head.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      return {};
    }
    return {head, tail};
  }
  return {};
}

std::vector<std::string_view> SplitFromSiblings(std::string_view name,
                                                const std::vector<std::string_view>& names) {
  constexpr size_t kShortestShared = 2;
  const auto letters = [](std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  if (name.size() <= kShortestShared || !letters(name)) return {};
  const std::string_view shared = name.substr(0, name.size() - 1);
  for (std::string_view other : names) {
    if (other != name && other.size() == name.size() && other.starts_with(shared) &&
        letters(other)) {
      return {shared, name.substr(name.size() - 1)};
    }
  }
  return {};
}

namespace {

// Short forms that begin names run together ("poptotal", "avgprice"), each with the word it
// stands for. Those that no English word begins ("avg", "pct") split any name; the others begin
// words as well ("popcorn", "numbers", "totem"), and split a name only where what follows is a
// word the reader knows, or where the table writes its names so: another name begins with the
// same short form, and some name of the table splits for sure.
struct ShortHead {
  std::string_view head;
  std::string_view full;
  bool begins_words;
};
constexpr ShortHead kShortHeads[] = {
    {"pop", "population", true}, {"perc", "percent", true}, {"num", "number", true},
    {"tot", "total", true},      {"pct", "percent", false}, {"avg", "average", false},
    {"cnt", "count", false},     {"amt", "amount", false},
};
constexpr size_t kShortestRest = 4;

bool LowerLetters(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// True when `rest` is a word this reader knows as one, or its plural: a short form or the word
// one stands for, a word of which figure a column holds ("total"), or a noun column names put
// first ("price").
bool KnownWord(std::string_view rest) {
  const auto known = [](std::string_view word) {
    return SpelledOutWord(word) != word || IsQualifier(word) || IsHeadFirst(word) ||
           std::any_of(kShortForms.begin(), kShortForms.end(),
                       [&](const auto& form) { return form.second == word; });
  };
  return known(rest) || (rest.ends_with('s') && known(rest.substr(0, rest.size() - 1)));
}

// The short form `word` begins with, followed by a rest of letters long enough to be a word;
// null when none. "percentage" and "totalsales" begin with the word itself, not its short form.
const ShortHead* HeadOf(std::string_view word) {
  if (!LowerLetters(word)) return nullptr;
  for (const ShortHead& head : kShortHeads) {
    if (!word.starts_with(head.head) || word.starts_with(head.full)) continue;
    return word.size() >= head.head.size() + kShortestRest ? &head : nullptr;
  }
  return nullptr;
}

// True when `word` splits after its short form whatever names stand beside it.
bool SplitsForSure(std::string_view word) {
  const ShortHead* head = HeadOf(word);
  return head != nullptr && (!head->begins_words || KnownWord(word.substr(head->head.size())));
}

}  // namespace

std::vector<std::string_view> SplitShortHead(std::string_view word,
                                             const std::vector<std::string_view>& names) {
  const ShortHead* head = HeadOf(word);
  if (head == nullptr) return {};
  if (!SplitsForSure(word)) {
    const bool sibling = std::any_of(names.begin(), names.end(), [&](std::string_view other) {
      return other != word && HeadOf(other) == head;
    });
    if (!sibling || std::none_of(names.begin(), names.end(), SplitsForSure)) return {};
  }
  const std::string_view rest = word.substr(head->head.size());
  // "total" and "average" are said before the thing they are of: "total population".
  if (IsQualifier(SpelledOutWord(rest))) return {rest, head->head};
  return {head->head, rest};
}

}  // namespace ks::answer
