// A verb said of what a column of roles calls its doer: "how many films did he produce" over a
// Credit column holding "Producer", "did she write" over "Writer", "directed" over "Director".
// The verb keeps the rows whose cell is that doer's noun. Only over the one wholly sampled text
// column holding exactly that cell, and never where another of its cells holds the noun among
// other words ("Director and screenwriter"): those rows may be meant as well.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The shortest verb read so ("edit").
constexpr size_t kShortestVerb = 4;

// The plain forms a word may be of: itself, and without the endings of the past or the third
// person ("produced", "directs"), with "wrote" and "written" of "write".
std::vector<std::string> PlainForms(std::string_view word) {
  if (word == "wrote" || word == "written" || word == "writes") return {"write"};
  std::vector<std::string> forms = {std::string(word)};
  if (word.ends_with("ed")) {
    forms.emplace_back(word.substr(0, word.size() - 1));  // "produced" -> "produce"
    forms.emplace_back(word.substr(0, word.size() - 2));  // "directed" -> "direct"
  } else if (word.ends_with('s') && !word.ends_with("ss")) {
    forms.emplace_back(word.substr(0, word.size() - 1));
  }
  return forms;
}

// The nouns of the doer of a verb's plain form: "producer", "director", "editor".
std::vector<std::string> DoerNouns(std::string_view plain) {
  if (plain.ends_with('e')) return {StrCat(plain, "r")};
  return {StrCat(plain, "er"), StrCat(plain, "or")};
}

// The cell of `column` that is one of `nouns` alone, where no other cell holds it among other
// words; empty otherwise.
std::string DoerCell(const VColumn& column, const std::vector<std::string>& nouns) {
  std::string found;
  for (const std::string& sample : column.samples) {
    const std::string lowered = Lower(TrimSpace(sample));
    for (const std::string& noun : nouns) {
      if (lowered == noun) {
        if (!found.empty() && found != TrimSpace(sample)) return "";
        found = std::string(TrimSpace(sample));
      } else if (!WordIndex(lowered, noun).empty()) {
        return "";
      }
    }
  }
  return found;
}

// True when the reading counts the rows, or the different values of a column, and nothing else.
bool CountsRows(const Choices& choices) {
  return choices.measures.size() == 1 && choices.groupings.empty() && !choices.top &&
         !choices.compare && choices.output == "number" &&
         (choices.measures.front().agg == "count" ||
          choices.measures.front().agg == "count_distinct");
}

}  // namespace

void ReadAgentVerbs(Road& road, const VTable* table) {
  static const RE2 kAsked(R"(\b(?:did|does|do|has|have|had|was|were)\b)");
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  if (table == nullptr || !CountsRows(road.out.choices) ||
      !RE2::PartialMatch(road.lowered, kAsked)) {
    return;
  }
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const std::string_view said(word.data(), word.size());
    if (said.size() < kShortestVerb || !road.Free(start, end) || IsStopWord(said)) continue;
    std::vector<std::string> nouns;
    for (const std::string& plain : PlainForms(said)) {
      for (std::string& noun : DoerNouns(plain)) nouns.push_back(std::move(noun));
    }
    const VColumn* holder = nullptr;
    std::string cell;
    bool several = false;
    for (const VColumn& column : table->Columns()) {
      if (column.kind != "text" || column.hidden || column.samples.empty() ||
          column.distinct <= 0 || static_cast<int64_t>(column.samples.size()) < column.distinct) {
        continue;
      }
      const std::string found = DoerCell(column, nouns);
      if (found.empty()) continue;
      if (holder != nullptr) several = true;
      holder = &column;
      cell = found;
    }
    if (holder == nullptr || several ||
        std::ranges::any_of(road.out.choices.filters,
                            [&](const Filter& filter) { return filter.column == holder->name; })) {
      continue;
    }
    road.Take(start, end);
    road.out.choices.filters.push_back(
        Filter{.column = holder->name, .op = "=", .values = {cell}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” keeps the rows whose ", holder->name, " is ", cell));
  }
}

}  // namespace ks::answer::internal
