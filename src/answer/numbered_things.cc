#include "answer/numbered_things.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <cmath>

#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

// A numbering longer than this is an amount, not things told apart by number.
constexpr int64_t kMostNumbered = 10000;
constexpr size_t kLongestNumberCell = 5;

bool WholeNumberText(std::string_view text) {
  return !text.empty() && text.size() <= kLongestNumberCell &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); });
}

// A figure column counting up from 0 or 1 with every number taken once at least: the rows'
// things numbered in turn, not a measure that happens to be whole.
bool CountsUp(const VColumn& column, int64_t& least, int64_t& most) {
  if (column.kind != "number" || !column.least || !column.most || column.distinct < 2) {
    return false;
  }
  const double low = *column.least;
  const double high = *column.most;
  if (low != std::floor(low) || high != std::floor(high) || (low != 0 && low != 1) ||
      high > kMostNumbered) {
    return false;
  }
  least = static_cast<int64_t>(low);
  most = static_cast<int64_t>(high);
  return most - least + 1 == column.distinct;
}

bool NumberedText(const VColumn& column) {
  return column.kind == "text" && column.samples.size() >= 2 &&
         std::all_of(column.samples.begin(), column.samples.end(), WholeNumberText);
}

// A column named for being a number names what it numbers by the table's noun.
bool NamedAsNumber(std::string_view words) {
  return words == "index" || words == "number" || words == "no" || words == "num";
}

}  // namespace

std::vector<NumberedColumn> NumberedColumnsOf(const VTable& table) {
  std::vector<NumberedColumn> kept;
  const std::vector<VColumn>& columns = table.Columns();
  const std::vector<std::string>& name_words = table.Terms().name_words;
  for (size_t column_idx = 0; column_idx < columns.size(); ++column_idx) {
    const VColumn& column = columns[column_idx];
    if (column.hidden || column.personal) continue;
    NumberedColumn numbered{.column = static_cast<uint32_t>(column_idx)};
    numbered.text = NumberedText(column);
    if (!numbered.text && !CountsUp(column, numbered.least, numbered.most)) continue;
    // A figure numbering several rows each ("tree 3" of a tree measured many times) is read
    // where the question also says how those rows are combined (ReadNumberedLabels).
    if (!numbered.text && (table.rows <= 0 || column.distinct != table.rows)) continue;
    std::string words = absl::AsciiStrToLower(column.words);
    if (NamedAsNumber(words)) {
      // An index that starts again in each group ("crab 10" of each colour) names no one thing
      // by its number alone: only a numbering of the whole table stands for the table's noun.
      const bool whole_table = !numbered.text && table.rows > 0 && column.distinct == table.rows;
      if (name_words.empty() || !whole_table) continue;
      words = internal::Singular(name_words.back());
    }
    // A figure numbering every row once ("track 3") is a condition the reader finds already,
    // with the number as a figure; only its noun is read here.
    if (!numbered.text && !NamedAsNumber(absl::AsciiStrToLower(column.words)) && table.rows > 0 &&
        column.distinct == table.rows) {
      continue;
    }
    if (words.empty() || IsStopWord(words) || IsNumber(words)) continue;
    numbered.name = std::move(words);
    kept.push_back(std::move(numbered));
  }
  return kept;
}

namespace internal {
namespace {

// The words a question may put between a thing's name and its number.
constexpr std::string_view kNumberWords[] = {"number ", "no. ", "no ", "#"};

// The number said right after `at` in `lowered` ("3", "number 3", "no. 3", "#3"): its digits,
// where it ends; empty when none stands there or it goes on as a decimal, a share or a word.
std::string_view NumberAfter(std::string_view lowered, size_t at, size_t& end) {
  if (at >= lowered.size() || lowered[at] != ' ') return {};
  ++at;
  for (const std::string_view word : kNumberWords) {
    if (lowered.substr(at).starts_with(word)) {
      at += word.size();
      break;
    }
  }
  size_t stop = at;
  while (stop < lowered.size() && absl::ascii_isdigit(static_cast<unsigned char>(lowered[stop]))) {
    ++stop;
  }
  if (stop == at || stop - at > kLongestNumberCell) return {};
  if (stop < lowered.size()) {
    const char next = lowered[stop];
    const bool decimal = (next == '.' || next == ',') && stop + 1 < lowered.size() &&
                         absl::ascii_isdigit(static_cast<unsigned char>(lowered[stop + 1]));
    if (absl::ascii_isalnum(static_cast<unsigned char>(next)) || next == '%' || decimal) return {};
  }
  end = stop;
  return lowered.substr(at, stop - at);
}

struct SaidNumber {
  Term term;
  size_t start = 0;
  size_t end = 0;
};

}  // namespace

std::vector<Term> NumberedThingTerms(const Road& road) {
  std::vector<Term> terms;
  const std::string_view lowered = road.lowered;
  if (std::none_of(lowered.begin(), lowered.end(),
                   [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); })) {
    return terms;
  }
  std::vector<SaidNumber> said;
  for (const VTable& table : road.vocab.Tables()) {
    said.clear();
    const std::vector<NumberedColumn>& numbered =
        table.Terms().numbered_things.Get([&] { return NumberedColumnsOf(table); });
    for (const NumberedColumn& column : numbered) {
      const VColumn& col = table.Columns()[column.column];
      for (const auto& [start, name_end] : WordIndex(lowered, column.name)) {
        size_t end = 0;
        const std::string_view digits = NumberAfter(lowered, name_end, end);
        if (digits.empty()) continue;
        std::string value;
        if (column.text) {
          const auto cell = std::find(col.samples.begin(), col.samples.end(), digits);
          if (cell == col.samples.end()) continue;
          value = *cell;
        } else {
          const int64_t number = std::stoll(std::string(digits));
          if (number < column.least || number > column.most) continue;
          value = std::to_string(number);
        }
        said.push_back({Term{.words = std::string(lowered.substr(start, end - start)),
                             .kind = "value",
                             .table = &table,
                             .col = &col,
                             .value = std::move(value),
                             .from = "user"},
                        start, end});
      }
    }
    for (SaidNumber& number : said) {
      const bool shared = std::any_of(said.begin(), said.end(), [&](const SaidNumber& other) {
        return other.term.col != number.term.col && other.start < number.end &&
               number.start < other.end;
      });
      if (!shared) terms.push_back(std::move(number.term));
    }
  }
  return terms;
}

}  // namespace internal
}  // namespace ks::answer
