// Verbs that only join the rows to a value the reading already keeps them to: "which countries
// use the Swiss franc (CHF)", "which banks use the USSD code *945#", "how many models are offered
// through OpenRouter", "how many accidents involved a bus", "which cards evolve from Eevee"
// (over an evolves_from column). Said right
// before the value's own term, or before its column's words and then the value, such a verb says
// no more than the value does. It is let go only where the value stands in the one column the
// reading keeps, the rows are not grouped, and no other column of the table may be what the verb
// names ("use" beside a user_agents column).
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_row_verbs.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A verb of linking with the words that may join it to its value.
struct LinkingVerb {
  std::string_view forms;
  // Prepositions that may follow ("fall in", "are classed as"); empty when the value follows the
  // verb right away ("use the euro").
  std::string_view links;
  // When set, the value's column must have a name word beginning so ("evolves_from"): the verb
  // says which column, and over any other it would say more than the value.
  std::string_view column_stem;
};

constexpr LinkingVerb kLinkingVerbs[] = {
    {"use|uses|used|using", ""},
    {"involve|involves|involved|involving", ""},
    {"fall|falls|fell|falling", "in|into|under|within"},
    {"classed|classified|categorized|categorised|labelled|labeled|designated", "as|under"},
    {"offered|sold|distributed|provided|available", "through|via|by|on|at|from"},
    {"evolve|evolves|evolved|evolving", "from", "evol"},
};

// True when `word`, a word before the verb, may stand for the rows or the question's subject.
bool OpensSubject(std::string_view word) {
  return word == "which" || word == "what" || word == "who" || word == "that" || word == "those";
}

// The word before the verb, past forms of "be" and "do" and "not" (`negated` then set); nullopt
// at the opening.
std::optional<ByteSpan> SubjectBefore(const Road& road, size_t at, bool& negated) {
  static constexpr std::string_view kPassed[] = {"is",   "are", "was",  "were", "be",
                                                 "been", "do",  "does", "did",  "can"};
  return WordBeforeSkipping(road, at, kPassed, /*no_negates=*/false, negated);
}

// The one user filter keeping the rows, or the part of them a share is of, to values of a text
// column, or null when there are none or several (a verb may then join the rows to either).
const Filter* OneKeptTextFilter(const Road& road, const VTable& table) {
  const Filter* kept = nullptr;
  for (const std::vector<Filter>* filters :
       {&road.out.choices.filters, &road.out.choices.share_of}) {
    for (const Filter& filter : *filters) {
      const VColumn* column = table.Column(filter.column);
      if (filter.from != "user" || column == nullptr || column->kind != "text") continue;
      if (filter.op != "=" && filter.op != "in") return nullptr;
      if (kept != nullptr) return nullptr;
      kept = &filter;
    }
  }
  return kept;
}

// True when the value term `hit` stands for a value `filter` keeps the rows to; with
// `any_column`, also where the term is of another column holding the same cell (the verb then
// named the filter's column).
bool HitOfFilter(const Hit& hit, const Filter& filter, bool any_column) {
  if (hit.term == nullptr || hit.term->col == nullptr ||
      (!any_column && !EqualFold(hit.term->col->name, filter.column))) {
    return false;
  }
  return std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& value) {
    return value.is_string() && EqualFold(value.get<std::string>(), hit.term->value);
  });
}

// True when every byte in [start, end) is taken or blank.
bool TakenOrBlank(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

// True when the bytes at `at` say the value `filter` keeps: a value term there, or the words of
// its column's name and then one ("the USSD code *945#").
bool FilterValueAt(const Road& road, const VTable& table, const std::vector<Hit>& values,
                   const Filter& filter, size_t at, bool verb_names_column) {
  const auto value_at = [&](size_t from) {
    return std::any_of(values.begin(), values.end(), [&](const Hit& hit) {
      return hit.a == from && HitOfFilter(hit, filter, verb_names_column);
    });
  };
  if (value_at(at)) return true;
  // A name the reading took for the value, the value itself after it in brackets ("the Swiss
  // franc (CHF)").
  const size_t bracket = road.lowered.find('(', at);
  if (bracket != std::string::npos && bracket > at && bracket - at <= 40 &&
      !road.Free(at, at + 1) && TakenOrBlank(road, at, bracket) && value_at(bracket + 1)) {
    return true;
  }
  const VColumn* column = table.Column(filter.column);
  if (column == nullptr) return false;
  const std::string column_words = StrCat(Words(column->name), " ");
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  if (!rest.starts_with(column_words) || road.Free(at, at + column_words.size() - 1)) {
    return false;
  }
  return value_at(at + column_words.size());
}

// True when a name word of `column` begins with `stem`.
bool ColumnWordBegins(const VColumn& column, std::string_view stem) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return word.starts_with(stem); });
}

// True when a column other than `kept`, not hidden, has a name word beginning with the verb's
// first four letters: the verb may name that column rather than join the rows to the value.
bool VerbNamesAnotherColumn(const VTable& table, const std::string& kept, std::string_view verb) {
  const std::string_view stem = verb.substr(0, std::min<size_t>(4, verb.size()));
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && !EqualFold(column.name, kept) && ColumnWordBegins(column, stem);
  });
}

// The pattern of each linking verb, in the order of kLinkingVerbs: the verb (its first group),
// its link and an article, up to where the value is said.
const std::vector<std::unique_ptr<RE2>>& LinkingPatterns() {
  static const std::vector<std::unique_ptr<RE2>> kPatterns = [] {
    std::vector<std::unique_ptr<RE2>> patterns;
    for (const LinkingVerb& verb : kLinkingVerbs) {
      const std::string links = verb.links.empty() ? "" : StrCat(R"(\s+(?:)", verb.links, ")");
      patterns.push_back(std::make_unique<RE2>(
          StrCat(R"(\b()", verb.forms, R"())", links, R"(\s+(?:(?:the|a|an)\s+)?)")));
    }
    return patterns;
  }();
  return kPatterns;
}

// Takes each free match of `pattern` said between the rows (or the question word) and the value
// `kept` holds.
void TakeLinkingVerb(Road& road, const VTable& table, const std::vector<Hit>& values,
                     const Filter& kept, const RE2& pattern, bool verb_names_column) {
  re2::StringPiece rest(road.lowered), said;
  while (RE2::FindAndConsume(&rest, pattern, &said)) {
    const size_t start = road.OffsetOf(said);
    const size_t end = road.OffsetOf(rest);
    if (!road.Free(start, start + said.size()) ||
        !FilterValueAt(road, table, values, kept, road.OffsetOf(rest), verb_names_column)) {
      continue;
    }
    bool negated = false;
    const std::optional<ByteSpan> subject = SubjectBefore(road, start, negated);
    if (!subject || negated) continue;
    const std::string_view word =
        std::string_view(road.lowered).substr(subject->start, subject->end - subject->start);
    if (road.Free(subject->start, subject->end) && !OpensSubject(word)) continue;
    road.Take(start, end);
  }
}

}  // namespace

void ReadLinkingVerbs(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  TakeHoldingVerbBeforeMostRows(road, *table);
  TakeParticipleAfterMostCounted(road, *table);
  if (!road.out.choices.groupings.empty() || road.value_of_two_columns) return;
  const Filter* kept = OneKeptTextFilter(road, *table);
  if (kept == nullptr) return;
  const VColumn* column = table->Column(kept->column);
  for (size_t i = 0; i < std::size(kLinkingVerbs); ++i) {
    const LinkingVerb& verb = kLinkingVerbs[i];
    if (!verb.column_stem.empty() && !ColumnWordBegins(*column, verb.column_stem)) continue;
    const std::string_view first = verb.forms.substr(0, verb.forms.find('|'));
    if (VerbNamesAnotherColumn(*table, kept->column, first)) continue;
    TakeLinkingVerb(road, *table, values, *kept, *LinkingPatterns()[i], !verb.column_stem.empty());
  }
}

bool VerbWordByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '\'' ||
         byte >= 0x80;
}

std::optional<ByteSpan> WordBeforeSkipping(const Road& road, size_t at,
                                           std::span<const std::string_view> skipped,
                                           bool no_negates, bool& negated) {
  const std::string_view lowered = road.lowered;
  while (at > 0) {
    size_t end = at;
    while (end > 0 && !VerbWordByte(static_cast<unsigned char>(lowered[end - 1]))) --end;
    size_t start = end;
    while (start > 0 && VerbWordByte(static_cast<unsigned char>(lowered[start - 1]))) --start;
    if (start == end) return std::nullopt;
    const std::string_view word = lowered.substr(start, end - start);
    if (word == "not" || word == "never" || (no_negates && word == "no") || word.ends_with("n't")) {
      negated = true;
    } else if (std::find(skipped.begin(), skipped.end(), word) == skipped.end()) {
      return ByteSpan{start, end};
    }
    at = start;
  }
  return std::nullopt;
}

}  // namespace ks::answer::internal
