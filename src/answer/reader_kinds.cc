// "Which type of disaster caused the most deaths", "how many different kinds of crime": over a
// table of disasters whose only text column is Entity, the kind of each row is that column's
// cell. Only where the table has exactly one such column, so the phrase cannot name another.
// The noun a table's name breaks its rows down by ("industries" of unemployment_across_industries,
// whose one text column is series) names that column the same way.
// Likewise a figure said with the word the table is named for ("unemployment rate" over the
// rate of unemployment_across_industries, "life expectancy" over the expectancy of
// country-by-life-expectancy) is that figure, and the rows of a table of home and
// away sides are its matches or games.
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/unit_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible text column of the table that is no name, code or personal detail; null when
// there are none or several.
const VColumn* KindColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal || column.role == "id") {
      return false;
    }
    return true;
  });
}

// The last word of a table's name when the name breaks its rows down by it ("unemployment
// across industries", "sales by region", "deaths per country"); empty otherwise.
std::string BreakdownHead(const std::string& words) {
  static constexpr std::array<std::string_view, 3> kBreakdown = {" across ", " by ", " per "};
  for (const std::string_view word : kBreakdown) {
    const size_t at = words.rfind(word);
    if (at == std::string::npos) continue;
    const std::string rest = words.substr(at + word.size());
    if (!rest.empty() && rest.find(' ') == std::string::npos) return rest;
  }
  return "";
}

// The word a table's name sets right before its last word where that last word names the
// table's figure ("disaster" of natural_disaster_deaths over Entity, Year, Deaths): the
// figure is broken down by kinds of the owner, in the singular. Empty otherwise.
std::string OwnerOfFigureHead(const VTable& table, const std::string& words,
                              const std::string& head) {
  const size_t head_at = words.rfind(' ');
  if (head_at == std::string::npos || head_at == 0) return "";
  const size_t owner_at = words.rfind(' ', head_at - 1);
  const std::string owner =
      Singular(words.substr(owner_at == std::string::npos ? 0 : owner_at + 1,
                            head_at - (owner_at == std::string::npos ? 0 : owner_at + 1)));
  if (owner.size() < 4 || IsStopWord(owner) || owner == "by" || owner == "per") return "";
  const bool head_is_figure =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        return column.kind == "number" && !column.hidden && column.role != "id" &&
               Singular(Lower(column.words)) == Singular(head);
      });
  return head_is_figure ? owner : "";
}

}  // namespace

std::vector<Term> KindOfRowsTerms(const Vocab& vocab, const QuestionText& in_question) {
  static constexpr std::array<std::string_view, 8> kKindWords = {
      "type", "types", "kind", "kinds", "category", "categories", "sort", "sorts"};
  std::vector<Term> terms;
  const bool kind_of = in_question.Holds(" of ");
  for (const VTable& table : vocab.Tables()) {
    // Cheap test first: most questions name no kind, and most tables break nothing down.
    const std::string name = Lower(table.name);
    const bool may_break_down = name.find("across") != std::string::npos ||
                                name.find("by") != std::string::npos ||
                                name.find("per") != std::string::npos;
    if (!kind_of && !may_break_down) continue;
    const std::string words = Words(table.name);
    const std::string head = words.substr(words.rfind(' ') + 1);
    const std::string owner = OwnerOfFigureHead(table, words, head);
    if ((head.size() < 3 || !in_question.MayHold(head.substr(0, 2))) &&
        (owner.empty() || !in_question.MayHold(owner.substr(0, 2)))) {
      continue;
    }
    const VColumn* column = KindColumn(table);
    if (column == nullptr) continue;
    std::vector<std::string> nouns = {head};
    if (const std::string singular = Singular(head); singular != head) nouns.push_back(singular);
    // "Which type of disaster" over natural_disaster_deaths: the kinds are the owner's.
    std::vector<std::string> kind_nouns = nouns;
    if (!owner.empty()) {
      kind_nouns.push_back(owner);
      kind_nouns.push_back(owner.ends_with('y') ? StrCat(owner.substr(0, owner.size() - 1), "ies")
                                                : StrCat(owner, "s"));
    }
    const auto add = [&](const std::string& phrase) {
      terms.push_back(
          Term{.words = phrase, .kind = "column", .table = &table, .col = column, .from = "user"});
    };
    // The rows broken down "across industries" or "by region" are told apart by that column.
    if (BreakdownHead(words) == head) {
      for (const std::string& noun : nouns) {
        if (in_question.Holds(noun)) add(noun);
      }
    }
    if (!kind_of) continue;
    for (const std::string_view kind : kKindWords) {
      for (const std::string& noun : kind_nouns) {
        const std::string phrase = StrCat(kind, " of ", noun);
        if (in_question.Holds(phrase)) add(phrase);
      }
    }
  }
  return terms;
}

namespace {

// The words of a table's whole name, a loaded file's "ds N" left out: "country by life
// expectancy" of country-by-life-expectancy.csv.
std::vector<std::string> AllNameWords(const VTable& table) {
  std::vector<std::string> words = absl::StrSplit(Words(table.name), ' ', absl::SkipEmpty());
  if (words.size() > 2 && words[0] == "ds" &&
      std::all_of(words[1].begin(), words[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
    words.erase(words.begin(), words.begin() + 2);
  }
  return words;
}

// "life expectancy" over the column expectancy of country-by-life-expectancy.csv: the words the
// table's name sets right before a column's own name, one or two of them, are part of what the
// column is called. The phrases depend on the table alone, in column order.
std::vector<NamedBeforePhrases> WorkOutNamedBefore(const VTable& table) {
  constexpr size_t kMostWordsBefore = 2;
  std::vector<NamedBeforePhrases> found;
  const std::string table_words = Words(table.name);
  if (table_words.find(' ') == std::string::npos) return found;
  const std::vector<std::string> name = AllNameWords(table);
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& column = table.Columns()[column_idx];
    if (column.hidden || column.role == "id" || column.personal) continue;
    const std::string& column_words = column.words;
    if (table_words.find(column_words.substr(0, column_words.size() - 1)) == std::string::npos) {
      continue;
    }
    const std::vector<std::string> own = absl::StrSplit(column_words, ' ', absl::SkipEmpty());
    if (own.empty() || own.size() >= name.size()) continue;
    NamedBeforePhrases named{.column = static_cast<uint32_t>(column_idx)};
    for (size_t at = 1; at + own.size() <= name.size(); ++at) {
      // The name may say the column's word in the plural ("rate" of sales_tax_rates).
      const auto same = [](const std::string& a, const std::string& b) {
        return a == b || Singular(a) == Singular(b);
      };
      if (!std::equal(own.begin(), own.end(), name.begin() + static_cast<std::ptrdiff_t>(at),
                      same)) {
        continue;
      }
      for (size_t before = 1; before <= kMostWordsBefore && before <= at; ++before) {
        const std::string& first = name[at - before];
        if (first.size() < 3 || IsStopWord(first) || first == "by" || first == "per") break;
        std::vector<std::string> phrase(name.begin() + static_cast<std::ptrdiff_t>(at - before),
                                        name.begin() + static_cast<std::ptrdiff_t>(at));
        phrase.insert(phrase.end(), own.begin(), own.end());
        named.phrases.push_back(absl::StrJoin(phrase, " "));
      }
    }
    if (!named.phrases.empty()) found.push_back(std::move(named));
  }
  return found;
}

void AddNamedBeforeColumns(const VTable& table, const QuestionText& in_question,
                           std::vector<Term>& terms) {
  const std::vector<NamedBeforePhrases>& named =
      table.Terms().named_before.Get([&] { return WorkOutNamedBefore(table); });
  for (const NamedBeforePhrases& said : named) {
    const VColumn& column = table.Columns()[said.column];
    if (!in_question.MayHold(column.words)) continue;
    for (const std::string& words : said.phrases) {
      if (!in_question.Holds(words)) continue;
      terms.push_back(
          Term{.words = words,
               .kind = column.kind == "number" && column.role != "grouping" ? "measure" : "column",
               .table = &table,
               .col = &column,
               .from = "user"});
    }
  }
}

// "the bitcoin price", "the apple stock closing price": the words of the table's name from
// `first` on, one or more in their order, right before a name of a number column.
void AddFiguresAfterName(const VTable& table, const std::vector<std::string>& said, size_t first,
                         const QuestionText& in_question, std::vector<Term>& terms) {
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id") continue;
    std::vector<std::string> names = {Words(column.name)};
    // "the lake level" of a column level_ft: the unit is left out as in any other name.
    if (std::string bare = WordsWithoutUnit(names.front()); !bare.empty()) {
      names.push_back(std::move(bare));
    }
    // "the Apple closing price" as well as "the Apple close".
    for (std::string& name : EverydayColumnNames(table, column, column.words, nullptr)) {
      names.push_back(std::move(name));
    }
    std::string subject;
    for (size_t last = first; last < said.size(); ++last) {
      if (last > first && !NameWordSaysOnlyTable(table, said[last])) break;
      subject += (last > first ? " " : "") + said[last];
      if (!in_question.Holds(subject)) break;
      for (const std::string& name : names) {
        const std::string phrase = StrCat(subject, " ", name);
        if (!in_question.Holds(phrase)) continue;
        terms.push_back(Term{.words = phrase,
                             .kind = column.role == "measure" ? "measure" : "column",
                             .table = &table,
                             .col = &column,
                             .from = "user"});
      }
    }
  }
}

}  // namespace

std::vector<Term> TableNamedFigureTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  for (const VTable& table : vocab.Tables()) {
    AddNamedBeforeColumns(table, in_question, terms);
    const std::vector<std::string>& said = table.Terms().name_words;
    for (size_t first = 0; first < said.size(); ++first) {
      const std::string& word = said[first];
      if (word.size() < 4 || IsStopWord(word) || !in_question.MayHold(word)) continue;
      // A word a cell or another column says may be a condition ("bitcoin" of a coin column).
      if (!NameWordSaysOnlyTable(table, word)) continue;
      AddFiguresAfterName(table, said, first, in_question, terms);
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
