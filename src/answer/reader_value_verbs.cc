// Verbs that say how the rows relate to a value the reading already keeps them to: "how many
// SWIFT codes use the bank code DEUT", "codes that carry the bank code CITG", "entries called East
// District", "codes belonging to COMMERZBANK AG", "in which city is the SWIFT code X registered".
// Said right before the value (or its column's words and then the value), or closing the
// question right after it, such a verb says no more than the value does. It is let go only where
// the value is one the rows are kept to, the verb is not negated, its subject is the rows or the
// question word, and no other column of the table may be what the verb names ("registered"
// beside a registration_date column).
#include "answer/reader_value_verbs.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_row_verbs.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A verb with the words that may join it to the value after it.
struct ValueVerb {
  std::string_view forms;
  // Prepositions that must follow before the value; empty when the value follows right away.
  std::string_view links;
};

// Said before the value: "use the bank code DEUT", "belong to COMMERZBANK AG", "are called East
// District", "registered in Mumbai", "patients who received CBT".
constexpr ValueVerb kVerbsBeforeValue[] = {
    {"use|uses|used|using", ""},
    {"carry|carries|carried|carrying", ""},
    {"bear|bears|bore|bearing", ""},
    {"belong|belongs|belonged|belonging", "to"},
    {"called|named", ""},
    {"registered|based|located|headquartered|situated", "in|at"},
    {"apply|applies|applied", "to"},
    // A treatment, a plan or a grade the rows were given.
    {"receive|receives|received|receiving|get|gets|got|getting|given|underwent|undergo|undergoes|"
     "undergoing",
     ""},
};

// Closing the question after the value: "in which city is the SWIFT code X registered", "which
// group does the achievement X belong to".
constexpr std::string_view kVerbsClosing =
    "registered|based|located|headquartered|situated|belong\\s+to|belongs\\s+to|use|carry";

// The word before `at`, past forms of "be", "do" and "have" and past "not" or "no" (`negated`
// then set); nullopt at the opening.
std::optional<ByteSpan> WordBefore(const Road& road, size_t at, bool& negated) {
  static constexpr std::string_view kPassed[] = {"is",   "are",  "was",  "were", "be",
                                                 "been", "do",   "does", "did",  "can",
                                                 "has",  "have", "had",  "being"};
  return WordBeforeSkipping(road, at, kPassed, /*no_negates=*/true, negated);
}

// True when `word` opens a question about the rows.
bool QuestionWord(std::string_view word) {
  return word == "which" || word == "what" || word == "who" || word == "that" || word == "those";
}

// The user filters keeping the rows to values of a text column.
std::vector<const Filter*> KeptTextFilters(const Road& road, const VTable& table) {
  std::vector<const Filter*> kept;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from == "user" && column != nullptr && column->kind == "text" &&
        (filter.op == "=" || filter.op == "in")) {
      kept.push_back(&filter);
    }
  }
  return kept;
}

// The lowered forms of the values `filter` keeps.
std::vector<std::string> SaidValues(const Filter& filter) {
  std::vector<std::string> said;
  for (const nlohmann::json& value : filter.values) {
    if (!value.is_string()) continue;
    std::string lowered = LowerKeepOffsets(value.get<std::string>());
    if (!lowered.empty()) said.push_back(std::move(lowered));
  }
  return said;
}

// True when every byte in [start, end) is taken or is no word's.
bool TakenOrBlank(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (VerbWordByte(static_cast<unsigned char>(road.lowered[at])) && road.Free(at, at + 1)) {
      return false;
    }
  }
  return true;
}

// The filter whose value the question says at `at`, alone or after the words of its column's
// name ("the bank code DEUT"), every byte of it read, or in a form of its own that a value hit
// read there ("family treatment" of FT); null when none.
const Filter* FilterSaidAt(const Road& road, const VTable& table,
                           const std::vector<const Filter*>& kept, const std::vector<Hit>& values,
                           size_t at) {
  for (const Hit& hit : values) {
    if (hit.a != at || hit.term->col == nullptr) continue;
    for (const Filter* filter : kept) {
      if (!EqualFold(hit.term->col->name, filter->column)) continue;
      const auto kept_value = [&](const nlohmann::json& value) {
        return value.is_string() && value.get<std::string>() == hit.term->value;
      };
      if (std::any_of(filter->values.begin(), filter->values.end(), kept_value)) return filter;
    }
  }
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  for (const Filter* filter : kept) {
    const std::string column_words = StrCat(Words(table.Column(filter->column)->name), " ");
    for (const std::string& said : SaidValues(*filter)) {
      for (const size_t skip : {size_t{0}, column_words.size()}) {
        if (skip > 0 && !rest.starts_with(column_words)) continue;
        const std::string_view after = rest.substr(skip);
        const size_t end = at + skip + said.size();
        if (after.starts_with(said) &&
            (end >= road.lowered.size() ||
             !VerbWordByte(static_cast<unsigned char>(road.lowered[end]))) &&
            TakenOrBlank(road, at, end)) {
          return filter;
        }
      }
    }
  }
  return nullptr;
}

// The filter whose value the question says right before `at`, past forms of "be", every byte of
// it read; null when none.
const Filter* FilterSaidBefore(const Road& road, const std::vector<const Filter*>& kept,
                               size_t at) {
  bool negated = false;
  const std::optional<ByteSpan> word = WordBefore(road, at, negated);
  if (!word || negated) return nullptr;
  // A value may close with a full stop or bracket of its own ("S.A.", "timeout()") or stand in
  // quotes.
  size_t spaced = word->end;
  while (spaced < at && road.lowered[spaced] != ' ') ++spaced;
  for (const size_t end : {word->end, spaced}) {
    const std::string_view before = std::string_view(road.lowered).substr(0, end);
    for (const Filter* filter : kept) {
      for (const std::string& said : SaidValues(*filter)) {
        if (!before.ends_with(said)) continue;
        const size_t start = end - said.size();
        if ((start == 0 || !VerbWordByte(static_cast<unsigned char>(road.lowered[start - 1]))) &&
            TakenOrBlank(road, start, end)) {
          return filter;
        }
      }
    }
  }
  return nullptr;
}

// True when a name word of a column other than `kept`, not hidden, begins with the verb's first
// four letters: the verb may name that column rather than join the rows to the value.
bool VerbNamesAnotherColumn(const Road& road, const VTable& table, const Filter& kept,
                            std::string_view verb) {
  const std::string_view stem = verb.substr(0, std::min<size_t>(4, verb.size()));
  const bool text_column =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        if (column.hidden || EqualFold(column.name, kept.column)) return false;
        const std::vector<std::string> words =
            absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return word.starts_with(stem); });
      });
  return text_column || VerbMayNameOtherColumn(road, table, verb);
}

// The pattern of a verb said before its value: the verb (its first group), its link and an
// article, up to where the value is said.
std::unique_ptr<RE2> PatternBeforeValue(const ValueVerb& verb) {
  const std::string links = verb.links.empty() ? "" : StrCat(R"(\s+(?:)", verb.links, ")");
  return std::make_unique<RE2>(
      StrCat(R"(\b()", verb.forms, R"())", links, R"(\s+(?:(?:the|a|an)\s+)?)"));
}

const std::vector<std::unique_ptr<RE2>>& PatternsBeforeValue() {
  static const std::vector<std::unique_ptr<RE2>> kPatterns = [] {
    std::vector<std::unique_ptr<RE2>> patterns;
    for (const ValueVerb& verb : kVerbsBeforeValue) patterns.push_back(PatternBeforeValue(verb));
    return patterns;
  }();
  return kPatterns;
}

// True when the subject of the verb at `start` is the rows or the question word: the word
// before it, past "be" and "do", is read or asks the question; false when it is negated.
bool SubjectIsRows(const Road& road, size_t start) {
  bool negated = false;
  const std::optional<ByteSpan> subject = WordBefore(road, start, negated);
  if (!subject || negated) return false;
  const std::string_view word =
      std::string_view(road.lowered).substr(subject->start, subject->end - subject->start);
  return !road.Free(subject->start, subject->end) || QuestionWord(word);
}

void TakeVerbsBeforeValue(Road& road, const VTable& table, const std::vector<const Filter*>& kept,
                          const std::vector<Hit>& values) {
  for (const std::unique_ptr<RE2>& pattern : PatternsBeforeValue()) {
    re2::StringPiece rest(road.lowered), verb;
    while (RE2::FindAndConsume(&rest, *pattern, &verb)) {
      const size_t start = road.OffsetOf(verb);
      const size_t end = road.OffsetOf(rest);
      if (!road.Free(start, start + verb.size())) continue;
      const Filter* filter = FilterSaidAt(road, table, kept, values, end);
      if (filter == nullptr || !SubjectIsRows(road, start) ||
          VerbNamesAnotherColumn(road, table, *filter,
                                 std::string_view(verb.data(), verb.size()))) {
        continue;
      }
      road.Take(start, end);
    }
  }
}

// "in which city is the SWIFT code X registered?": the verb closes the question right after a
// value the rows are kept to, which a question word opens.
void TakeVerbClosing(Road& road, const VTable& table, const std::vector<const Filter*>& kept) {
  static const RE2 kClosing(
      StrCat(R"(^\s*(?:in\s+|from\s+|at\s+|to\s+|under\s+)?(?:what|which|where|who)\b.*\s()",
             kVerbsClosing, R"()(?:\s+(?:in|at|to|under))?\s*[?.!]*\s*$)"));
  re2::StringPiece verb;
  if (!RE2::FullMatch(road.lowered, kClosing, &verb)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = road.lowered.size();
  if (!road.Free(start, start + verb.size())) return;
  const Filter* filter = FilterSaidBefore(road, kept, start);
  if (filter == nullptr ||
      VerbNamesAnotherColumn(road, table, *filter, std::string_view(verb.data(), verb.size()))) {
    return;
  }
  road.Take(start, end);
}

}  // namespace

void ReadValueVerbs(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  const std::vector<const Filter*> kept = KeptTextFilters(road, *table);
  if (kept.empty()) return;
  TakeVerbsBeforeValue(road, *table, kept, values);
  TakeVerbClosing(road, *table, kept);
}

}  // namespace ks::answer::internal
