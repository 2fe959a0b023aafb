// Names of flattened record fields without the record's name.
#include "answer/field_tail_names.h"

#include <algorithm>

#include "answer/ascii.h"
#include "answer/short_names.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

// The words after the first, when the column has at least two; empty otherwise.
std::string_view Tail(const VColumn& column) {
  const std::string_view words = column.words;
  const size_t space = words.find(' ');
  return space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
}

std::string_view Head(const VColumn& column) {
  const std::string_view words = column.words;
  return words.substr(0, words.find(' '));
}

// A tail that means something alone: letters in it, and, said as one word, neither a stop word
// nor a word that every kind of record has ("commune_name" is no more "the name" than any other
// name a question may ask for).
bool MeansSomething(std::string_view tail) {
  if (tail.size() < 3 || !std::any_of(tail.begin(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
      })) {
    return false;
  }
  static constexpr std::string_view kEveryRecords[] = {
      "name",  "code", "number", "type", "kind",   "date", "year", "value", "count",
      "total", "text", "label",  "key",  "status", "url",  "link", "title", "desc"};
  if (tail.find(' ') != std::string_view::npos) return true;
  return !IsStopWord(tail) && std::find(std::begin(kEveryRecords), std::end(kEveryRecords), tail) ==
                                  std::end(kEveryRecords);
}

bool EndsWithWords(std::string_view words, std::string_view tail) {
  return words == tail || (words.size() > tail.size() && words.ends_with(tail) &&
                           words[words.size() - tail.size() - 1] == ' ');
}

// True when a text column holds `words` as a cell ("str" of primary_attr beside base_str): said,
// the words mean that cell.
bool HoldsCell(const VColumn& column, std::string_view words) {
  return column.kind == "text" &&
         std::any_of(column.samples.begin(), column.samples.end(),
                     [&](const std::string& sample) { return EqualFold(sample, words); });
}

}  // namespace

std::vector<FieldTailName> FieldTailNames(const VTable& table, std::string_view lowered) {
  std::vector<FieldTailName> names;
  const std::vector<VColumn>& columns = table.Columns();
  for (const VColumn& column : columns) {
    const std::string_view tail = Tail(column);
    if (column.hidden || tail.empty() || !MeansSomething(tail)) continue;
    const std::string_view head = Head(column);
    const bool grouped = std::any_of(columns.begin(), columns.end(), [&](const VColumn& other) {
      return &other != &column && Head(other) == head;
    });
    if (!grouped) continue;
    // The tail spelt out answers too: "latitude" for stop_lat beside stop_name.
    // A tail that clashes is no name, nor is any form of it ("lat" of home_lat beside away_lat).
    const auto clashes = [&](std::string_view form) {
      return std::any_of(columns.begin(), columns.end(), [&](const VColumn& other) {
        return &other != &column && (EndsWithWords(other.words, form) ||
                                     EqualFold(other.chat, form) || HoldsCell(other, form));
      });
    };
    if (clashes(tail)) continue;
    std::vector<std::string> forms = SpelledOutNames(tail);
    forms.insert(forms.begin(), std::string(tail));
    for (const std::string& form : forms) {
      if (!lowered.empty() && lowered.find(form) == std::string_view::npos) continue;
      if (!clashes(form)) names.push_back({&column, form});
    }
  }
  return names;
}

}  // namespace ks::answer
