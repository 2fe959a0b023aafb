// Words that say nothing the reading lacks: "come from" before a value the reading already keeps
// the rows to ("players who came from Dublin"), "represented" or "covered" after the things
// counted ("how many nations are represented"), "combined" after a total over the rows of named
// values ("the total kw of Allenheads and Alston combined"), the doer's verb of a filtered column
// ("films Rao directed"), "held in" before a place, a pronoun after the value it stands for,
// "level" after a figure ("the CO2 level"), "caused" before one, and "the team" of a table that
// is one team's record. Taken only where the reading around them is what the word means;
// anywhere else they stay, and the question is left unread.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a filter of the reading keeps the rows to values of a text column: the value the
// question names after "from" was read as one.
bool KeptToTextValue(const Road& road, const VTable& table) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return column != nullptr && column->kind == "text" &&
           (filter.op == "=" || filter.op == "!=" || filter.op == "contains");
  });
}

// "come|comes|came from" right before a value the reading took ("came from the United States").
void TakeComeFrom(Road& road, const VTable& table) {
  static const RE2 kComeFrom(R"(\b(come|comes|came|coming)\s+from\s+(?:the\s+)?)");
  if (!KeptToTextValue(road, table)) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kComeFrom, &verb)) {
    const size_t value_at = road.OffsetOf(rest);
    // The value's first byte was taken by a term: the verb only says where the rows come from.
    if (value_at >= road.taken.size() || road.Free(value_at, value_at + 1)) continue;
    road.TakeIfFree(verb);
  }
}

// "how many distinct locations do the zones cover": the verb closing the question after "do" and
// the rows' words, all of them read. Sets `verb` when so.
bool CoveredByRowsAtEnd(const Road& road, re2::StringPiece& verb) {
  static const RE2 kCover(
      R"(\b(?:do|does|did)\s+(.+?)\s+(cover|covers|span|spans|include|includes)\s*[?.!]*\s*$)");
  re2::StringPiece rows;
  if (!RE2::PartialMatch(road.lowered, kCover, &rows, &verb)) return false;
  // Every word between is read, "the" aside.
  size_t at = road.OffsetOf(rows);
  const size_t end = at + rows.size();
  while (at < end) {
    size_t word_end = road.lowered.find(' ', at);
    if (word_end == std::string::npos || word_end > end) word_end = end;
    const std::string_view word = std::string_view(road.lowered).substr(at, word_end - at);
    if (word != "the" && road.Free(at, word_end)) return false;
    at = word_end + 1;
  }
  return true;
}

// "how many nations are represented", "how many countries are covered", "how many distinct
// locations do the zones cover": the different values of the column named are counted, and being
// represented or covered is being among them.
void TakeRepresentedAfterCount(Road& road) {
  static const RE2 kRepresented(
      R"(\b(?:are|were|is|was|been)\s+(represented|covered|included|spanned)\b)");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count_distinct" ||
      !choices.groupings.empty()) {
    return;
  }
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kRepresented, &word) && !CoveredByRowsAtEnd(road, word)) {
    return;
  }
  road.TakeIfFree(word);
}

// "combined" or "together" ending a question whose reading adds up one figure (or counts the
// rows) over the rows of several named values, ungrouped, and "combined" anywhere there ("the
// combined revenue of A and B"): the one total is what the word asks for.
void TakeCombinedTotal(Road& road) {
  static const RE2 kCombined(R"((?:\b(together|altogether)\s*[?.!]?\s*$|\b(combined)\b))");
  const Choices& choices = road.out.choices;
  const bool all_sums =
      !choices.measures.empty() &&
      std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return measure.agg == "sum" || (measure.agg == "count" && measure.column == "*");
      });
  const bool several_named = std::any_of(
      choices.filters.begin(), choices.filters.end(),
      [](const Filter& filter) { return filter.op == "in" && filter.values.size() >= 2; });
  if (!all_sums || !several_named || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.output != "number" || road.out.wants_change) {
    return;
  }
  re2::StringPiece at_end, anywhere;
  if (!RE2::PartialMatch(road.lowered, kCombined, &at_end, &anywhere)) return;
  const re2::StringPiece word = at_end.empty() ? anywhere : at_end;
  road.TakeIfFree(word);
}

// The stems a verb in the past may come from: "shipped" from ship, "rated" from rate, "located"
// from locate, "classified" from classify. Empty for a word that is no such verb.
std::vector<std::string> StemsOfPast(std::string_view verb) {
  std::vector<std::string> stems;
  if (verb.size() < 5 || !verb.ends_with("ed")) return stems;
  const std::string_view base = verb.substr(0, verb.size() - 2);
  stems.emplace_back(base);
  stems.push_back(StrCat(base, "e"));
  if (base.size() >= 2 && base.back() == base[base.size() - 2]) {
    stems.emplace_back(base.substr(0, base.size() - 1));
  }
  if (verb.ends_with("ied")) stems.push_back(StrCat(verb.substr(0, verb.size() - 3), "y"));
  return stems;
}

// True when a word of `column`'s name comes from one of `stems`: they share all but the last
// letter of the stem, three letters at the least ("rate" and rating, "locate" and location).
bool NameComesFrom(const VColumn& column, const std::vector<std::string>& stems) {
  const std::string words = Words(column.name);
  for (const absl::string_view word : absl::StrSplit(words, ' ')) {
    for (const std::string& stem : stems) {
      size_t shared = 0;
      while (shared < stem.size() && shared < word.size() && stem[shared] == word[shared]) {
        ++shared;
      }
      if (shared >= 3 && shared + 1 >= stem.size()) return true;
    }
  }
  return false;
}

// True when the lowered question holds, at `at`, a text value of a filter of the reading (or of
// the part a share is of) on a column whose name comes from `stems`.
bool ValueOfNamedColumnAt(const Road& road, const VTable& table, size_t at,
                          const std::vector<std::string>& stems) {
  std::vector<const Filter*> kept;
  for (const Filter& filter : road.out.choices.filters) kept.push_back(&filter);
  for (const Filter& filter : road.out.choices.share_of) kept.push_back(&filter);
  for (const Filter* said : kept) {
    const Filter& filter = *said;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || column->kind != "text" || (filter.op != "=" && filter.op != "in") ||
        !NameComesFrom(*column, stems)) {
      continue;
    }
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string& cell = value.get_ref<const std::string&>();
      if (SaidAt(road, at, cell) || SaidAt(road, at, BareCell(cell))) return true;
    }
  }
  return false;
}

// A verb right before a value the reading keeps the rows to, the verb coming from the name of
// the value's own column ("orders shipped by Standard Class" over Ship Mode, "movies rated R"
// over Rating, "tickets assigned to Ana" over Assignee): the verb only names that column.
void TakeVerbOfValueColumn(Road& road, const VTable& table) {
  static const RE2 kVerb(
      R"(\b([a-z]+ed)\s+(?:(?:by|in|on|at|to|as|with|from|under|via|for|into)\s+)?(?:the\s+)?)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t value_at = road.OffsetOf(rest);
    if (value_at >= road.taken.size() || road.Free(value_at, value_at + 1) ||
        !road.Free(start, start + verb.size())) {
      continue;
    }
    const std::vector<std::string> stems = StemsOfPast(std::string_view(verb.data(), verb.size()));
    if (!stems.empty() && ValueOfNamedColumnAt(road, table, value_at, stems)) {
      road.Take(start, start + verb.size());
    }
  }
}

// The verb of the one who does what a filtered column names ("films Nolan directed", "how many
// races did Senna win", "books King wrote"): with a filter keeping the rows to a value of the
// director, winner or writer column, the verb only says that the value is of that column.
void TakeAgentVerb(Road& road, const VTable& table) {
  struct Agent {
    std::string_view verbs;   // every form of the verb
    std::string_view column;  // a word of the column's name
  };
  static constexpr Agent kAgents[] = {
      {"direct|directs|directed|directing", "director"},
      {"write|writes|wrote|written|writing", "writer|author|written"},
      {"compose|composes|composed|composing", "composer"},
      {"produce|produces|produced|producing", "producer"},
      {"coach|coaches|coached|coaching", "coach"},
      {"design|designs|designed|designing", "designer|architect"},
      {"publish|publishes|published|publishing", "publisher"},
      {"distribute|distributes|distributed|distributing", "distributor"},
      {"develop|develops|developed|developing", "developer"},
      {"manufacture|manufactures|manufactured|manufacturing", "manufacturer"},
      {"build|builds|built|building", "builder"},
      {"win|wins|won|winning", "winner|champion"},
  };
  struct Compiled {
    std::unique_ptr<RE2> verbs;
    std::unique_ptr<RE2> column_words;
  };
  static const std::vector<Compiled> kCompiled = [] {
    std::vector<Compiled> compiled;
    for (const Agent& agent : kAgents) {
      compiled.push_back({std::make_unique<RE2>(StrCat(R"(\b()", agent.verbs, R"()\b)")),
                          std::make_unique<RE2>(StrCat(R"(\b()", agent.column, R"()\b)"))});
    }
    return compiled;
  }();
  for (const Compiled& agent : kCompiled) {
    const bool filtered = std::any_of(
        road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& f) {
          const VColumn* column = table.Column(f.column);
          return column != nullptr && column->kind == "text" && (f.op == "=" || f.op == "in") &&
                 RE2::PartialMatch(Words(column->name), *agent.column_words);
        });
    if (!filtered) continue;
    re2::StringPiece rest(road.lowered);
    re2::StringPiece verb;
    while (RE2::FindAndConsume(&rest, *agent.verbs, &verb)) {
      road.TakeIfFree(verb);
    }
  }
}

// Takes each free match of `verbs` (its first group the verb) that a term of the reading follows
// within `reach` bytes.
void TakeVerbBeforeTerm(Road& road, const RE2& verbs, size_t reach) {
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, verbs, &verb)) {
    const size_t after = road.OffsetOf(rest);
    if (road.Free(after, std::min(road.taken.size(), after + reach))) continue;
    road.TakeIfFree(verb);
  }
}

// "held", "hosted" or "played" before where, with the reading keeping the rows to a text value
// named after it ("the year the games were held in a venue in Cuba"): the verb says no more
// than the place.
void TakeHeldIn(Road& road, const VTable& table) {
  static const RE2 kHeld(R"(\b(held|hosted|staged|played|located|situated)\s+(?:in|at)\b)");
  if (!KeptToTextValue(road, table)) return;
  // "How many tournaments were held in X" counts the times held, which the different names of
  // the tournaments need not be: such a count stays unsure.
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (std::any_of(measures.begin(), measures.end(),
                  [](const Measure& measure) { return measure.agg == "count_distinct"; })) {
    return;
  }
  // A value taken within the next few words is where.
  TakeVerbBeforeTerm(road, kHeld, 24);
}

// "he", "she", "his" or "her" after a value the reading keeps the rows to ("when did Rao direct
// his first film"): the pronoun is that value again. Before any value it would name someone
// the question does not, and stays.
void TakePronounOfNamed(Road& road, const VTable& table) {
  static const RE2 kPronoun(R"(\b(he|she|his|her|him)\b)");
  // Where the question first names a text value the rows are kept to, as typed.
  size_t first_value = std::string::npos;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || column->kind != "text" || filter.op != "=") continue;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const size_t at = road.lowered.find(LowerKeepOffsets(value.get<std::string>()));
      if (at != std::string::npos && !road.Free(at, at + 1)) {
        first_value = std::min(first_value, at);
      }
    }
  }
  if (first_value == std::string::npos) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece pronoun;
  while (RE2::FindAndConsume(&rest, kPronoun, &pronoun)) {
    const size_t start = road.OffsetOf(pronoun);
    if (start > first_value && road.Free(start, start + pronoun.size())) {
      road.Take(start, start + pronoun.size());
    }
  }
}

// "level" or "reading" right after a figure the reading measures ("the highest CO2 level"): the
// word says no more than the figure.
void TakeLevelAfterFigure(Road& road) {
  static const RE2 kLevel(R"(\s(levels?|readings?)\b)");
  if (road.out.choices.measures.empty()) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kLevel, &word)) {
    const size_t start = road.OffsetOf(word);
    // The figure's own term ends right before the space.
    if (start < 2 || road.Free(start - 2, start - 1)) continue;
    const bool measured = std::any_of(road.measure_at.begin(), road.measure_at.end(),
                                      [&](const auto& entry) { return entry.second < start; });
    if (measured && road.Free(start, start + word.size())) road.Take(start, start + word.size());
  }
}

// "caused" or "resulted in" right before what the reading measures or keeps the rows to ("which
// species caused the highest total cost", "strikes that caused substantial damage"): the verb
// joins the rows to their own figure or value.
void TakeCausedBefore(Road& road) {
  static const RE2 kCaused(R"(\b(caused|causes|cause|causing|resulted\s+in|results\s+in)\s+)");
  // A term within the next few words ("the highest total cost"): the figure or the value.
  TakeVerbBeforeTerm(road, kCaused, 16);
}

// True when a column of the table names `noun` in its name or holds it in a sampled cell.
bool TableSpeaksOf(const VTable& table, std::string_view noun) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (Contains(" " + Words(column.name) + " ", StrCat(" ", noun))) return true;
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& cell) { return Contains(Lower(cell), noun); });
  });
}

// "the team", "this club" where no column or cell of the table speaks of teams: the table is the
// team's own record ("the highest position that the team achieved"), and the words name its
// subject, with the verb of its doing right after them.
void TakeSubjectOfTable(Road& road, const VTable& table) {
  static const RE2 kSubject(
      R"(\b((?:the|this|that|their|our)\s+(team|club|side|squad))(\s+(?:achieved|attained|reached|obtained|got|had)\b)?)");
  re2::StringPiece rest(road.lowered), phrase, noun, verb;
  while (RE2::FindAndConsume(&rest, kSubject, &phrase, &noun, &verb)) {
    const size_t start = road.OffsetOf(phrase);
    if (!road.Free(start, start + phrase.size()) ||
        TableSpeaksOf(table, std::string_view(noun.data(), noun.size()))) {
      continue;
    }
    road.Take(start, start + phrase.size());
    if (!verb.empty()) {
      road.TakeIfFree(verb);
    }
  }
}

}  // namespace

void ReadPlainVerbs(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeComeFrom(road, *table);
  TakeVerbOfValueColumn(road, *table);
  TakeAgentVerb(road, *table);
  TakeHeldIn(road, *table);
  TakePronounOfNamed(road, *table);
  TakeLevelAfterFigure(road);
  TakeCausedBefore(road);
  TakeSubjectOfTable(road, *table);
  TakeRepresentedAfterCount(road);
  TakeCombinedTotal(road);
}

}  // namespace ks::answer::internal
