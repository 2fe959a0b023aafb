// A column named by the part of its name people say ("average salary by education" over
// Education Level, "the mean quantity" over orderQuantity), and a date column named by its event
// beside a grain ("sales by order month" over Order Date). The parts are the table's own
// (NameParts); here they are found in the question.
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/name_parts.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The word right after the blank at `from` of `lowered`; empty when none follows.
std::string_view WordAfter(std::string_view lowered, size_t from) {
  if (from >= lowered.size() || lowered[from] != ' ') return {};
  size_t end = from + 1;
  while (end < lowered.size() && absl::ascii_isalpha(static_cast<unsigned char>(lowered[end]))) {
    ++end;
  }
  return lowered.substr(from + 1, end - from - 1);
}

// The word right before the blank that ends at `to` of `lowered`; empty when none stands there.
std::string_view WordBefore(std::string_view lowered, size_t to) {
  if (to == 0 || lowered[to - 1] != ' ') return {};
  size_t start = to - 1;
  while (start > 0 && absl::ascii_isalpha(static_cast<unsigned char>(lowered[start - 1]))) {
    --start;
  }
  return lowered.substr(start, to - 1 - start);
}

// True when every place of the event word in the question stands right before a grain word:
// "orders by order month" names the orders, not their date, by its first "order".
bool OnlyBeforeGrains(std::string_view lowered, std::string_view event) {
  const std::vector<std::pair<size_t, size_t>> places = WordIndex(lowered, event);
  if (places.empty()) return false;
  for (const auto& [start, end] : places) {
    if (end != start + event.size() || !IsGrainWord(WordAfter(lowered, end))) return false;
  }
  return true;
}

// True when a column of `table` but `column` holds `word` among the words of its name.
bool OtherColumnSays(const VTable& table, const VColumn& column, std::string_view word) {
  const std::string padded = StrCat(" ", word, " ");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && StrCat(" ", other.words, " ").find(padded) != std::string::npos;
  });
}

// True when a text column of `table` but `column` holds `word` as a whole cell.
bool OtherColumnHoldsCell(const VTable& table, const VColumn& column, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && other.kind == "text" &&
           std::any_of(other.samples.begin(), other.samples.end(),
                       [&](const std::string& sample) { return EqualFold(sample, word); });
  });
}

// True when `word`, said beside a part, ties the part to another column: a word of its name
// ("service exceptions" over service_id, "budget value" beside a value column) or one of its
// cells ("a single order" beside a marital status). The two words are then one thing whose
// column the part alone does not say.
bool TiesToOtherColumn(const VTable& table, const VColumn& column, std::string_view word,
                       bool kind_words_tie) {
  if (word.empty()) return false;
  const bool called =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
        return &other != &column && (other.words == word || EqualFold(other.chat, word));
      });
  if (called) return true;
  if (IsStopWord(word) || (!kind_words_tie && IsKindWord(word))) return false;
  return OtherColumnSays(table, column, word) || OtherColumnSays(table, column, Singular(word)) ||
         OtherColumnHoldsCell(table, column, word);
}

// True when count words stand right before `at` ("how many singles", "the number of singles"):
// what is said there are things counted, which a figure named by a part of its name is not
// ("UK Singles" is a chart place).
bool CountedThere(std::string_view lowered, size_t at) {
  const std::string_view before = WordBefore(lowered, at);
  if (before.empty()) return false;
  const size_t before_at = static_cast<size_t>(before.data() - lowered.data());
  const std::string_view earlier = WordBefore(lowered, before_at);
  return (before == "many" && earlier == "how") || (before == "of" && earlier == "number");
}

// True when `phrase` is the whole name of a column of any table of the vocabulary but `column`:
// "lifetime gross" names that column, wherever a "gross" alone is a part.
bool NamesAColumn(const Vocab& vocab, const VColumn& column, std::string_view phrase) {
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& other : table.Columns()) {
      if (&other != &column && (other.words == phrase || EqualFold(other.chat, phrase))) {
        return true;
      }
    }
  }
  return false;
}

// True when the part stands somewhere in the question right beside a word that ties it to
// another column, or within another column's whole name. A kind word before it ("total repair
// cost") says how it is taken, not which.
bool SaidBesideOtherColumn(const Road& road, const VTable& table, const VColumn& column,
                           std::string_view part) {
  std::vector<std::pair<size_t, size_t>> places = WordIndex(road.lowered, part);
  if (part.size() > 2 && part.ends_with('y')) {
    const std::string plural = StrCat(part.substr(0, part.size() - 1), "ies");
    const std::vector<std::pair<size_t, size_t>> more = WordIndex(road.lowered, plural);
    places.insert(places.end(), more.begin(), more.end());
  }
  for (const auto& [start, end] : places) {
    const std::string_view before = WordBefore(road.lowered, start);
    if (column.kind == "number" && CountedThere(road.lowered, start)) return true;
    const std::string_view after = WordAfter(road.lowered, end);
    const std::string said = Singular(road.lowered.substr(start, end - start));
    if (TiesToOtherColumn(table, column, before, false) ||
        TiesToOtherColumn(table, column, after, true) ||
        (!before.empty() && NamesAColumn(road.vocab, column, StrCat(before, " ", said))) ||
        (!after.empty() && NamesAColumn(road.vocab, column, StrCat(said, " ", Singular(after))))) {
      return true;
    }
  }
  return false;
}

Term ColumnTerm(const VTable& table, const VColumn& column, std::string words) {
  return Term{.words = std::move(words),
              .kind = column.role == "measure" ? "measure" : "column",
              .table = &table,
              .col = &column,
              .from = column.from_dict ? "dictionary" : "user"};
}

}  // namespace

std::vector<Term> NamePartTerms(const Road& road, const QuestionText& in_question) {
  std::vector<Term> terms;
  for (const VTable& table : road.vocab.Tables()) {
    const NameParts& parts = table.Terms().name_parts;
    for (const NamePart& part : parts.parts) {
      const VColumn& column = table.Columns()[part.column];
      if (!in_question.Holds(part.words) ||
          SaidBesideOtherColumn(road, table, column, part.words)) {
        continue;
      }
      terms.push_back(ColumnTerm(table, column, part.words));
    }
    for (const NamePart& event : parts.date_modifiers) {
      if (!in_question.Holds(event.words) || !OnlyBeforeGrains(road.lowered, event.words)) {
        continue;
      }
      terms.push_back(ColumnTerm(table, table.Columns()[event.column], event.words));
    }
  }
  return terms;
}

void ReadGrainOfNamedEvent(Road& road) {
  if (!road.grain.empty()) return;
  for (const VTable& table : road.vocab.Tables()) {
    for (const NamePart& event : table.Terms().name_parts.date_modifiers) {
      for (const auto& [start, end] : WordIndex(road.lowered, event.words)) {
        if (end != start + event.words.size()) continue;
        const std::string_view grain = WordAfter(road.lowered, end);
        const std::string_view before = WordBefore(road.lowered, start);
        if (grain != "day" && grain != "week" && grain != "month" && grain != "quarter" &&
            grain != "year") {
          continue;
        }
        if (before != "by" && before != "per" && before != "each" && before != "every" &&
            before != "which" && before != "what") {
          continue;
        }
        road.grain_asked = before == "which" || before == "what";
        road.grain = grain == "year" && road.calendar.FYStart() != 1 ? "fy" : std::string(grain);
        road.grain_at = end + 1;
        road.grain_end = road.grain_at + grain.size();
        road.Take(road.grain_at, road.grain_end);
        return;
      }
    }
  }
}

}  // namespace ks::answer::internal
