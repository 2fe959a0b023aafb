// Flags, names had and counts of one said in everyday words, and the words that only restate a
// condition the reading holds: "marked as prereleases", "non-prerelease", "LTS releases (have
// an LTS codename)", "have only ever had a single version", "priced machine types", "currently
// in beta", "high (widely available)".
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// Where a phrase said after "marked as", "have a" or "at least one" ends: the question's close,
// a bracket or a word that opens another clause.
constexpr std::string_view kPhraseEnd =
    R"(\s*(?:[?.!,;)]|$|\b(?:and|or|who|that|which|in|on|at|during|from|since|by|for|with|among)\b))";

// A phrase as compared with a column's words: singular, without blanks or hyphens, and with the
// digit 0 read as the letter O, which names typed from memory mix up ("low CO2" and lowC02).
std::string NameKey(std::string_view phrase) {
  std::string spaced = Lower(phrase);
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  std::string key = Joined(spaced);
  std::replace(key.begin(), key.end(), '0', 'o');
  return key;
}

// The one visible yes or no column `phrase` names by its words, in the singular or the plural;
// null for none or several.
const VColumn* YesNoColumnOf(const VTable& table, std::string_view phrase) {
  constexpr size_t kShortest = 3;
  const std::string key = NameKey(phrase);
  if (key.size() < kShortest) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || !YesNoCondition(column, true)) return false;
    if (NameKey(FlagWords(column)) != key && NameKey(Words(column.name)) != key) return false;
    return true;
  });
}

bool SameFilter(const Filter& one, const Filter& other) {
  return one.column == other.column && one.op == other.op && one.values == other.values;
}

// True when the reading holds `filter` already.
bool Holds(const Road& road, const Filter& filter) {
  return std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                     [&](const Filter& held) { return SameFilter(held, filter); });
}

// Adds `filter` unless the reading holds it already (said twice, once in brackets).
void KeepOnce(Road& road, const Filter& filter) {
  if (!Holds(road, filter)) road.out.choices.filters.push_back(filter);
}

}  // namespace

// True when the reading holds a filter on the column other than `filter`: the column's words
// cannot then also say this condition.
bool FilteredOtherwise(const Road& road, const VColumn& column, const Filter& filter) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& held) {
    return held.column == column.name && !SameFilter(held, filter);
  });
}

namespace {

// True when the column is grouped by where its name was said within [start, end); with `start`
// npos, said anywhere but after "by", "per" or "each", which ask for the breakdown.
bool GroupedAt(const Road& road, const VColumn& column, size_t start, size_t end) {
  static const RE2 kBy(R"(\b(?:by|per|each)\s+$)");
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped == road.out.group_at.end()) return false;
  if (start == std::string::npos) {
    return !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), grouped->second), kBy);
  }
  return grouped->second >= start && grouped->second < end;
}

}  // namespace

// True when the column's name at [start, end) was read as the column to group by, to list or
// to count the different values of, or left unread: said as a condition, it is no more. With
// `start` npos, where it was so read anywhere.
bool FreeOrReadAsColumn(const Road& road, const VColumn& column, size_t start, size_t end) {
  if (start != std::string::npos && road.Free(start, end)) return true;
  if (GroupedAt(road, column, start, end)) return true;
  const Choices& choices = road.out.choices;
  return std::find(choices.columns.begin(), choices.columns.end(), column.name) !=
             choices.columns.end() ||
         (choices.measures.size() == 1 && choices.measures.front().column == column.name &&
          choices.measures.front().agg == "count_distinct");
}

// Drops what the column's name said at [start, end) (anywhere with `start` npos) was read as: a
// grouping, a column listed, or the different values counted, which are now the rows counted.
void ForgetColumnRead(Road& road, const VColumn& column, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  if (GroupedAt(road, column, start, end)) {
    road.out.group_at.erase(column.name);
    std::erase_if(choices.groupings,
                  [&](const Grouping& grouping) { return grouping.column == column.name; });
  }
  std::erase(choices.columns, column.name);
  if (choices.measures.size() == 1 && choices.measures.front().column == column.name &&
      choices.measures.front().agg == "count_distinct") {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
}

// Takes [start, end) as `filter` on `column`, said by the words there.
void KeepCondition(Road& road, const VColumn& column, const Filter& filter, size_t start,
                   size_t end, std::string_view says, bool read_anywhere) {
  ForgetColumnRead(road, column, read_anywhere ? std::string::npos : start, end);
  road.Take(start, end);
  KeepOnce(road, filter);
  road.out.hints.push_back(StrCat("“", TrimSpace(road.question.substr(start, end - start)),
                                  "” keeps the rows whose ", column.name, " ", says));
}

namespace {

// True when a row noun of the table spans exactly [start, end).
bool RowNounSpans(const Road& road, size_t start, size_t end) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& noun) { return noun.first == start && noun.second == end; });
}

// The end of the phrase at [start, end) without a last word that is the rows' noun ("peak
// trips" of "flagged as peak trips"); `end` when it has none.
size_t EndBeforeRowNoun(const Road& road, size_t start, size_t end) {
  const size_t blank = std::string_view(road.lowered).substr(start, end - start).rfind(' ');
  if (blank == std::string_view::npos) return end;
  return RowNounSpans(road, start + blank + 1, end) ? start + blank : end;
}

// The one yes or no column named by the phrase at [start, end) said with "enabled" after it
// ("UPI-enabled" over upi); null for none or several.
const VColumn* EnabledColumnOf(const VTable& table, const Road& road, size_t start, size_t end) {
  static const RE2 kEnabled(R"(^(.+?)[- ]enabled$)");
  re2::StringPiece name;
  const std::string_view said = std::string_view(road.lowered).substr(start, end - start);
  if (!RE2::FullMatch(said, kEnabled, &name)) return nullptr;
  return YesNoColumnOf(table, std::string_view(name.data(), name.size()));
}

}  // namespace

// True when some cells of the column may be blank: "not" or "non" before its name cannot say
// whether those are kept.
bool HasBlanks(const VTable& table, const VColumn& column) {
  return column.filled < 0 || table.rows <= 0 || column.filled < table.rows;
}

namespace {

// "are marked as prereleases", "flagged as low CO2", "not listed as peak trips": a yes or no
// column named after the verb keeps the rows where it is yes, or no after "not".
void ReadFlagAfterMarking(Road& road, const VTable& table) {
  static const RE2 kMarked(StrCat(
      R"(\b(?:(?:is|are|was|were|be|been)\s+)?(not\s+)?((?:marked|flagged|listed|labell?ed|tagged)\s+as\s+(?:an?\s+)?)([a-z0-9][a-z0-9 -]*?))",
      kPhraseEnd));
  re2::StringPiece rest(road.lowered), negated, verb, phrase;
  while (RE2::FindAndConsume(&rest, kMarked, &negated, &verb, &phrase)) {
    const size_t verb_at = road.OffsetOf(verb);
    const size_t start = road.OffsetOf(phrase);
    size_t end = start + phrase.size();
    const VColumn* column =
        YesNoColumnOf(table, std::string_view(road.lowered).substr(start, end - start));
    if (column == nullptr) {
      end = EndBeforeRowNoun(road, start, end);
      column = YesNoColumnOf(table, std::string_view(road.lowered).substr(start, end - start));
    }
    if (column == nullptr) column = EnabledColumnOf(table, road, start, end);
    if (column == nullptr || !road.Free(verb_at, start) ||
        !FreeOrReadAsColumn(road, *column, start, end)) {
      continue;
    }
    const bool yes = negated.empty();
    if (!yes && HasBlanks(table, *column)) continue;
    const std::optional<Filter> filter = YesNoCondition(*column, yes);
    if (!filter || FilteredOtherwise(road, *column, *filter)) continue;
    const size_t from = yes ? verb_at : road.OffsetOf(negated);
    KeepCondition(road, *column, *filter, from, end, yes ? "is yes" : "is no");
  }
}

// True when the typed text at [start, end) is one plain word in lower case: an adjective of
// the writer's, not a name.
bool PlainWord(const Road& road, size_t start, size_t end) {
  static const RE2 kWord(R"([a-z]+)");
  return end > start && RE2::FullMatch(road.question.substr(start, end - start), kWord);
}

// Reads a bracket closing round a condition taken at [start, end): takes the brackets and, with
// `take_word`, one plain word left unread right before them ("stable (non-prerelease)"), which
// the bracket says the meaning of.
void TakeRestatingBracket(Road& road, size_t start, size_t end, bool take_word) {
  static const RE2 kOpen(R"((?:^|\s)([a-z]+)?\s*\(\s*$)");
  static const RE2 kClose(R"(^\s*\))");
  re2::StringPiece word;
  const re2::StringPiece before(road.lowered.data(), start);
  const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
  if (!RE2::PartialMatch(before, kOpen, &word) || !RE2::PartialMatch(after, kClose)) return;
  const size_t open = road.lowered.rfind('(', start);
  const size_t close = road.lowered.find(')', end);
  road.Take(open, open + 1);
  road.Take(close, close + 1);
  if (!take_word || word.empty()) return;
  const size_t word_at = road.OffsetOf(word);
  if (road.Free(word_at, word_at + word.size()) &&
      PlainWord(road, word_at, word_at + word.size())) {
    road.Take(word_at, word_at + word.size());
    road.out.hints.push_back(
        StrCat("“", road.question.substr(word_at, word.size()), "” is said by the brackets after"));
  }
}

// "non-prerelease releases", "stable (non-prerelease)": "non" before a yes or no column's name
// keeps the rows where it is no. Before a word that names no flag, "non" is left unread.
void ReadNonFlag(Road& road, const VTable& table) {
  static const RE2 kNon(R"(\b(non[- ]?)([a-z][a-z0-9]*)\b)");
  re2::StringPiece rest(road.lowered), non, word;
  while (RE2::FindAndConsume(&rest, kNon, &non, &word)) {
    const size_t start = road.OffsetOf(non);
    const size_t word_at = road.OffsetOf(word);
    const size_t end = word_at + word.size();
    const VColumn* column = YesNoColumnOf(table, std::string_view(word.data(), word.size()));
    if (column == nullptr || !road.Free(start, word_at) ||
        !FreeOrReadAsColumn(road, *column, word_at, end)) {
      continue;
    }
    const std::optional<Filter> filter = YesNoCondition(*column, false);
    if (!filter || HasBlanks(table, *column) || FilteredOtherwise(road, *column, *filter)) {
      continue;
    }
    const bool held = Holds(road, *filter);
    KeepCondition(road, *column, *filter, start, end, "is no");
    TakeRestatingBracket(road, start, end, !held);
  }
}

// True when `cell` says a column of names has none for the row ("false", "none", "n/a").
bool NoNameWord(std::string_view cell) {
  const std::string lower = Lower(TrimSpace(cell));
  return lower == "false" || lower == "no" || lower == "none" || lower == "n/a" || lower == "-";
}

// The condition that keeps the rows of a column of names ("Jod", "Iron") or a word of none
// ("false") that hold a name; nullopt unless every value was sampled, one of them the word of
// none and at least two names.
std::optional<Filter> NameGivenCondition(const VColumn& column) {
  constexpr size_t kFewestNames = 2;
  const bool all_sampled =
      column.distinct > 0 && static_cast<size_t>(column.distinct) <= column.samples.size();
  if (column.kind != "text" || column.personal || column.hidden || !all_sampled) {
    return std::nullopt;
  }
  std::vector<std::string> none;
  size_t names = 0;
  for (const std::string& sample : column.samples) {
    if (NoNameWord(sample)) {
      none.push_back(sample);
    } else if (Lower(TrimSpace(sample)) == "true" || Lower(TrimSpace(sample)) == "yes") {
      return std::nullopt;
    } else {
      ++names;
    }
  }
  if (none.size() != 1 || names < kFewestNames) return std::nullopt;
  return Filter{.column = column.name, .op = "!=", .values = {none.front()}, .from = "user"};
}

// The one column of names or none `phrase` names by its words; with `named` also by its words
// and a noun saying its cells are names ("an LTS codename"). Null for none or several.
const VColumn* NamesColumnOf(const VTable& table, std::string_view phrase, bool named) {
  static const RE2 kNameNoun(R"(^(.+?)\s+(?:code\s*names?|names?|labels?|titles?|tags?)$)");
  std::string said(phrase);
  re2::StringPiece head;
  if (named && RE2::FullMatch(said, kNameNoun, &head)) said = std::string(head.data(), head.size());
  const std::string key = NameKey(said);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (NameKey(Words(column.name)) != key || !NameGivenCondition(column)) return false;
    return true;
  });
}

}  // namespace

// True when a filter keeps one of the words of `said` as a value: read as something else.
bool WordKeptAsValue(const Road& road, std::string_view said) {
  const std::string padded = StrCat(" ", Lower(said), " ");
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::any_of(filter.values.begin(), filter.values.end(), [&](const auto& value) {
          return value.is_string() &&
                 padded.find(StrCat(" ", Lower(value.template get<std::string>()), " ")) !=
                     std::string::npos;
        });
      });
}

namespace {

// True when the column's words at [start, end) are free, or taken where the column was read as
// a column anywhere and no filter holds them as a value.
bool NamesColumnHere(const Road& road, const VColumn& column, size_t start, size_t end) {
  return road.Free(start, end) ||
         (FreeOrReadAsColumn(road, column, std::string::npos, end) &&
          !WordKeptAsValue(road, std::string_view(road.lowered).substr(start, end - start)));
}

// Takes [start, end) as keeping the rows of `column` that hold a name.
void KeepNameGiven(Road& road, const VColumn& column, size_t start, size_t end) {
  const Filter filter = *NameGivenCondition(column);
  if (FilteredOtherwise(road, column, filter)) return;
  // The column may have been read by its name said the other time ("LTS releases (have an LTS
  // codename)"): said either way, it is the condition.
  KeepCondition(road, column, filter, start, end,
                StrCat("holds a name, not ", filter.values[0].get<std::string>()), true);
  TakeRestatingBracket(road, start, end, false);
}

// "LTS releases": the column's words right before the rows' noun, said where the reading
// found it or again.
void ReadNamesBeforeRowNoun(Road& road, const VTable& table) {
  std::vector<std::string> nouns;
  for (const auto& [noun_at, noun_end] : road.row_nouns) {
    nouns.emplace_back(road.lowered.substr(noun_at, noun_end - noun_at));
  }
  std::sort(nouns.begin(), nouns.end());
  nouns.erase(std::unique(nouns.begin(), nouns.end()), nouns.end());
  static const RE2 kOneWord(R"(\b([a-z0-9]+)\s+$)");
  static const RE2 kTwoWords(R"(\b([a-z0-9]+\s+[a-z0-9]+)\s+$)");
  for (const std::string& noun : nouns) {
    const RE2 said_noun(StrCat(R"(\b()", RE2::QuoteMeta(noun), R"()\b)"));
    re2::StringPiece rest(road.lowered), found;
    while (RE2::FindAndConsume(&rest, said_noun, &found)) {
      const re2::StringPiece before(road.lowered.data(), road.OffsetOf(found));
      for (const RE2* words_before : {&kOneWord, &kTwoWords}) {
        re2::StringPiece words;
        if (!RE2::PartialMatch(before, *words_before, &words)) continue;
        const size_t start = road.OffsetOf(words);
        const VColumn* column =
            NamesColumnOf(table, std::string_view(words.data(), words.size()), false);
        if (column == nullptr || !NamesColumnHere(road, *column, start, start + words.size())) {
          continue;
        }
        KeepNameGiven(road, *column, start, start + words.size());
        break;
      }
    }
  }
}

// "have an LTS codename", "with an LTS name": a name had.
void ReadNameHad(Road& road, const VTable& table) {
  static const RE2 kHaving(
      StrCat(R"(\b((?:have|has|had|having|with)\s+an?\s+)([a-z0-9][a-z0-9 ]*?))", kPhraseEnd));
  // "do not have an LTS codename" keeps the other rows, which the condition's "not" would hide.
  static const RE2 kNegated(R"((?:\bnot|\bnever|n['’]t)\s+$)");
  re2::StringPiece rest(road.lowered), lead, phrase;
  while (RE2::FindAndConsume(&rest, kHaving, &lead, &phrase)) {
    const size_t start = road.OffsetOf(lead);
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNegated)) continue;
    const size_t phrase_at = road.OffsetOf(phrase);
    const size_t end = phrase_at + phrase.size();
    const VColumn* column =
        NamesColumnOf(table, std::string_view(phrase.data(), phrase.size()), true);
    // Said again, the column's words have been read as the condition already.
    if (column == nullptr || !road.Free(start, phrase_at) ||
        (!NamesColumnHere(road, *column, phrase_at, end) &&
         !Holds(road, *NameGivenCondition(*column)))) {
      continue;
    }
    KeepNameGiven(road, *column, start, end);
  }
}

// The one visible number column that counts `noun` ("versions count", "number of versions",
// "num versions" for version); null for none or several.
const VColumn* CountColumnOf(const VTable& table, std::string_view noun) {
  static const RE2 kCount(
      R"(^(?:(?:number|no|num|count)\s+(?:of\s+)?(.+)|(.+?)\s+(?:count|number|total))$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        column.ColumnFormat().format == "money") {
      return false;
    }
    const std::string words = Words(column.name);
    re2::StringPiece lead, tail;
    if (!RE2::FullMatch(words, kCount, &lead, &tail)) return false;
    const re2::StringPiece counted = lead.empty() ? tail : lead;
    if (Singular(std::string_view(counted.data(), counted.size())) != noun) return false;
    return true;
  });
}

// True when a value hit overlaps [start, end).
bool ValueSaidIn(const std::vector<Hit>& values, size_t start, size_t end) {
  return std::any_of(values.begin(), values.end(),
                     [&](const Hit& hit) { return hit.a < end && start < hit.b; });
}

// "have only ever had a single version", "with just one owner": had once, over a column that
// counts the thing, keeps the rows whose count is 1. "single" read as a value ("single"
// customers) is left to that value.
void ReadSingleOfCount(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kSingle(
      R"(\b(?:have|has|had|having|with)\s+((?:(?:only|ever|had|just)\s+)*)((?:a\s+single|one\s+single|only\s+one|just\s+one|exactly\s+one)\s+)([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), lead, one, noun;
  while (RE2::FindAndConsume(&rest, kSingle, &lead, &one, &noun)) {
    const size_t one_at = road.OffsetOf(one);
    const size_t noun_at = road.OffsetOf(noun);
    const size_t end = noun_at + noun.size();
    const VColumn* column =
        CountColumnOf(table, Singular(std::string_view(noun.data(), noun.size())));
    if (column == nullptr || !road.Free(one_at, noun_at) || ValueSaidIn(values, one_at, end)) {
      continue;
    }
    const Filter filter{.column = column->name, .op = "=", .values = {1}, .from = "user"};
    if (FilteredOtherwise(road, *column, filter)) continue;
    // The noun may have been read as a column of its own ("version" as latest_version_id).
    for (const VColumn& other : table.Columns()) ForgetColumnRead(road, other, noun_at, end);
    const size_t start =
        lead.empty() || !road.Free(road.OffsetOf(lead), one_at) ? one_at : road.OffsetOf(lead);
    KeepCondition(road, *column, filter, start, end, "is 1");
  }
}

// True when the one-word name of a number column is a price or a cost, a figure no row holds
// more than one of, so that "at least one price" can only mean one given.
bool PriceColumn(const VColumn& column) {
  static const RE2 kPrice(R"(^(?:price|cost|fee|fare|charge)$)");
  return column.kind == "number" && !column.hidden && RE2::FullMatch(Words(column.name), kPrice);
}

// "priced machine types" and "have at least one machine type price": a price given.
void ReadPriced(Road& road, const VTable& table) {
  // "priced at 5" and "priced above 10" bound the price: those are conditions of their own.
  static const RE2 kPriced(R"(\b([a-z]+ed)\b)");
  static const RE2 kBound(
      R"(^\s+(?:at|above|below|over|under|between|from|less|more|higher|lower|than|in|by|per)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kPriced, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const size_t next = road.lowered.find_first_not_of(' ', end);
    const std::string_view after = std::string_view(road.lowered).substr(end);
    const VColumn* column = PriceColumnOf(table, std::string_view(word.data(), word.size()), true);
    if (column == nullptr || next == std::string::npos || !road.Free(start, end) ||
        RE2::PartialMatch(after, kBound) || road.lowered[next] < 'a' || road.lowered[next] > 'z') {
      continue;
    }
    const Filter filter{.column = column->name, .op = "not_null", .from = "user"};
    if (FilteredOtherwise(road, *column, filter)) continue;
    KeepCondition(road, *column, filter, start, end, "is given");
  }
  static const RE2 kAtLeastOne(
      StrCat(R"(\b(at\s+least\s+one\s+)((?:[a-z]+\s+){0,2}?)([a-z]+))", kPhraseEnd));
  re2::StringPiece lead, owner, name;
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kAtLeastOne, &lead, &owner, &name)) {
    const size_t start = road.OffsetOf(lead);
    const size_t name_at = road.OffsetOf(name);
    const size_t end = name_at + name.size();
    const VColumn* column = PriceColumnOf(table, std::string_view(name.data(), name.size()), false);
    if (column == nullptr || !road.Free(start, start + lead.size())) continue;
    // The words before the price say whose it is: the rows' noun or a column of the things
    // priced ("machine type price"), never a value.
    if (!owner.empty()) {
      const size_t owner_at = road.OffsetOf(owner);
      const std::string_view said = TrimSpace(std::string_view(owner.data(), owner.size()));
      const VColumn* named = ColumnNamed(table, said);
      if (!RowNounSpans(road, owner_at, owner_at + said.size()) &&
          (named == nullptr || named->kind != "text")) {
        continue;
      }
      if (named != nullptr) ForgetColumnRead(road, *named, owner_at, owner_at + said.size());
    }
    const Filter filter{.column = column->name, .op = "not_null", .from = "user"};
    if (FilteredOtherwise(road, *column, filter)) continue;
    KeepCondition(road, *column, filter, start, end, "is given");
  }
}

// The value hit kept that ends at `at`; null when none.
const Hit* KeptValueEndingAt(const Road& road, const std::vector<Hit>& values, size_t at) {
  for (const Hit& hit : values) {
    if (hit.b == at && KeptValueAt(road, values, hit.a) != nullptr) return &hit;
  }
  return nullptr;
}

// "currently in beta", "are currently active".
void PassOverCurrently(Road& road, const std::vector<Hit>& values) {
  static const RE2 kCurrently(R"(\b(currently|presently)\s+(?:(?:in|at|on)\s+(?:the\s+)?)?()\w)");
  re2::StringPiece rest(road.lowered), word, next;
  while (RE2::FindAndConsume(&rest, kCurrently, &word, &next)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size()) ||
        KeptValueAt(road, values, road.OffsetOf(next)) == nullptr) {
      continue;
    }
    road.Take(start, start + word.size());
    road.out.hints.push_back(
        StrCat("“", road.question.substr(start, word.size()), "” says no more than the value"));
  }
}

// True when one of `words` could bound, add or take away rows, or names a column: in brackets
// after a value, such words say more than what the value means.
bool SaysMoreThanMeaning(const VTable& table, std::string_view words) {
  static const RE2 kMore(
      R"(\b(?:not|no|non|except|excluding|excludes?|including|includes?|only|without|or|and|but|before|after|since|until|under|over|above|below|more|less|than|least|most|per|each|all|any|ignoring|counting|plus|minus|also|by|for|with|from|in|on|at|to|of|during|between)\b)");
  // Words of order or of a figure ask for more than the value: "(newest first)", "(as a share)".
  static const RE2 kAsked(
      R"(\b(?:first|last|newest|oldest|latest|earliest|top|bottom|highest|lowest|largest|smallest|ascending|descending|sorted|ranked|percent|percentage|share|total|average|mean|sum|count|number)\b)");
  if (RE2::PartialMatch(words, kAsked)) return true;
  if (RE2::PartialMatch(words, kMore)) return true;
  static const RE2 kWord(R"(([a-z]+))");
  re2::StringPiece rest(words.data(), words.size()), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::string_view said(word.data(), word.size());
    const bool named =
        std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
          const std::string name = " " + Words(column.name) + " ";
          return name.find(StrCat(" ", said, " ")) != std::string::npos;
        });
    if (named) return true;
  }
  return false;
}

// "high (widely available)", "false (limited availability)": up to four plain words in
// brackets right after a kept value, none read and none naming a column or bounding the rows.
void PassOverValueGloss(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kBracket(R"(\s*(\(\s*((?:[a-z]+\s*){1,4})\)))");
  re2::StringPiece rest(road.lowered), bracket, words;
  while (RE2::FindAndConsume(&rest, kBracket, &bracket, &words)) {
    const size_t start = road.OffsetOf(bracket);
    const size_t end = start + bracket.size();
    const size_t value_end = road.lowered.find_last_not_of(' ', start - (start > 0 ? 1 : 0));
    if (start == 0 || value_end == std::string::npos ||
        KeptValueEndingAt(road, values, value_end + 1) == nullptr || !road.Free(start, end) ||
        SaysMoreThanMeaning(table, std::string_view(words.data(), words.size()))) {
      continue;
    }
    const std::string_view typed = road.question.substr(start, end - start);
    if (std::any_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      continue;
    }
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", typed, "” says what the value means"));
  }
}

}  // namespace

void ReadFlagWords(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  ReadFlagAfterMarking(road, *table);
  ReadNonFlag(road, *table);
  ReadNamesBeforeRowNoun(road, *table);
  ReadNameHad(road, *table);
  ReadSingleOfCount(road, *table, values);
  ReadPriced(road, *table);
  const size_t filters_before = road.out.choices.filters.size();
  ReadFlagAsPlace(road, *table, values);
  ReadFlagVerbs(road, *table);
  ReadFlagPhrases(road, *table);
  ReadIrregularPluralCells(road, *table);
  // Over a table whose rows are tallies ("freq"), the rows these conditions keep are not the
  // people or things counted: counting them would answer another question.
  const std::vector<Measure>& read = road.out.choices.measures;
  const bool rows_counted = read.empty() || (read.size() == 1 && read.front().column == "*" &&
                                             read.front().agg == "count");
  if (road.out.choices.filters.size() > filters_before && rows_counted &&
      CountColumn(*table) != nullptr) {
    road.counted_beside_counts = true;
  }
  ReadNounOfRowsNowCounted(road, table);
}

void ReadNounOfRowsNowCounted(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kHowManyFree(R"(^\s*how\s+many\s+()[a-z])");
  const std::vector<Measure>& measures = road.out.choices.measures;
  re2::StringPiece noun_at;
  if (measures.size() == 1 && measures.front().column == "*" && measures.front().agg == "count" &&
      RE2::PartialMatch(road.lowered, kHowManyFree, &noun_at) &&
      road.Free(road.OffsetOf(noun_at), road.OffsetOf(noun_at) + 1)) {
    ReadCountNoun(road, table);
  }
}

void PassOverValueGlosses(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  PassOverCurrently(road, values);
  PassOverValueGloss(road, *table, values);
}

// The one price column named by `word`, or by its participle with `participle` ("priced");
// null for none or several.
const VColumn* PriceColumnOf(const VTable& table, std::string_view word, bool participle) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (!PriceColumn(column)) return false;
    const std::string name = Words(column.name);
    if (participle ? word != name + "d" && word != name + "ed" : word != name) return false;
    return true;
  });
}

}  // namespace ks::answer::internal
