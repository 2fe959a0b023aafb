// People harmed are counted by a figure of the rows, not by the rows: a row of a table of
// disasters is one event, and its Killed cell says how many died in it. Nouns of the people
// ("victims", "fatalities", "the wounded") are made terms of the one figure that counts them,
// and a count of the rows said with such a noun is no answer where the table has such a figure.
#include "answer/reader_counted_people_harmed.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/heading_asides.h"
#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

enum class Harm { kNone, kDead, kHurt, kOther };

// What people the column's name says it counts: "Killed", "Deaths", "Number of dead", "Death
// toll" the dead; "Injured", "Wounded" the hurt; "Casualties", "Victims", "Affected" some other
// or both.
Harm HarmOf(const VTable& table, size_t index) {
  static const RE2 kDead(
      R"(^(?:(?:total|number|no|people|persons|civilians?)\s+(?:of\s+)?)?)"
      R"((?:killed|deaths?|dead|fatalities|death\s+toll|lives\s+lost)(?:\s+total)?$)");
  static const RE2 kHurt(R"(^(?:(?:total|number|no|people|persons|civilians?)\s+(?:of\s+)?)?)"
                         R"((?:injured|injuries|wounded|hurt)(?:\s+total)?$)");
  static const RE2 kOther(
      R"(^(?:(?:total|number|no)\s+(?:of\s+)?)?(?:casualties|victims|affected|missing)$)");
  const VColumn& column = table.Columns()[index];
  if (column.hidden || column.kind != "number") return Harm::kNone;
  std::string head = AsideFreeName(table, index);
  if (head.empty()) head = column.words;
  if (RE2::FullMatch(head, kDead)) return Harm::kDead;
  if (RE2::FullMatch(head, kHurt)) return Harm::kHurt;
  if (RE2::FullMatch(head, kOther)) return Harm::kOther;
  return Harm::kNone;
}

// The table's columns of people harmed, by kind.
struct HarmColumns {
  std::vector<const VColumn*> dead;
  std::vector<const VColumn*> hurt;
  std::vector<const VColumn*> other;
  bool Any() const { return !dead.empty() || !hurt.empty() || !other.empty(); }
};

HarmColumns HarmColumnsOf(const VTable& table) {
  HarmColumns found;
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    const VColumn* column = &table.Columns()[index];
    switch (HarmOf(table, index)) {
      case Harm::kDead:
        found.dead.push_back(column);
        break;
      case Harm::kHurt:
        found.hurt.push_back(column);
        break;
      case Harm::kOther:
        found.other.push_back(column);
        break;
      case Harm::kNone:
        break;
    }
  }
  return found;
}

void AddTerm(const VTable& table, const VColumn& column, std::string_view words,
             std::vector<Term>& terms) {
  // The column's own name is a term already ("deaths" of Deaths).
  if (Singular(words) == Singular(column.words)) return;
  terms.push_back(Term{.words = std::string(words),
                       .kind = column.role == "measure" ? "measure" : "column",
                       .table = &table,
                       .col = &column,
                       .from = column.from_dict ? "dictionary" : "user"});
}

}  // namespace

std::vector<Term> HarmedPeopleTerms(const Road& road) {
  static const RE2 kNoun(R"(\b(victims|deaths|fatalities|dead|injuries|injured|wounded)\b)");
  std::vector<std::string> said;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kNoun, &word)) {
    std::string noun(word.data(), word.size());
    if (std::find(said.begin(), said.end(), noun) == said.end()) said.push_back(std::move(noun));
  }
  std::vector<Term> terms;
  if (said.empty()) return terms;
  for (const VTable& table : road.vocab.Tables()) {
    const HarmColumns harm = HarmColumnsOf(table);
    for (const std::string& noun : said) {
      const bool hurt_noun = noun == "injuries" || noun == "injured" || noun == "wounded";
      if (hurt_noun) {
        if (harm.hurt.size() == 1) AddTerm(table, *harm.hurt.front(), noun, terms);
        continue;
      }
      if (harm.dead.size() != 1) continue;
      // Victims may be the hurt too, or whoever another column counts.
      if (noun == "victims" && (!harm.hurt.empty() || !harm.other.empty())) continue;
      AddTerm(table, *harm.dead.front(), noun, terms);
    }
  }
  return terms;
}

bool HarmedCountedAsRows(const Road& road, const VTable* table) {
  static const RE2 kCounted(
      R"(\b(?:how\s+many|number\s+of|count\s+of|total|most|fewest|least|more|fewer)\s+)"
      R"((?:of\s+)?(?:the\s+)?(?:[a-z]+\s+)?)"
      R"((?:victims|casualties|deaths|fatalities|dead|injuries|injured|wounded)\b)");
  if (table == nullptr) return false;
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool rows_counted = std::any_of(measures.begin(), measures.end(), [](const Measure& m) {
    return m.column == "*" && m.agg == "count";
  });
  return rows_counted && RE2::PartialMatch(road.lowered, kCounted) && HarmColumnsOf(*table).Any();
}

}  // namespace ks::answer::internal
