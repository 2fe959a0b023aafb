// Verbs that only link the rows to a value: "how many drivers competed for Great Britain", "how
// many races took place between 2001 and 2004", "how many teams are located in Townsville",
// "which games featured less than 1,000 participants", "how many games were broadcast on ESPN"
// (over a column of broadcasters only). Between the rows' noun and a value the rows are kept to,
// such a verb says no more than the value does. Verbs that carry a measure or an outcome ("won",
// "scored", "sold") are not among them, and a verb that may name a column of the table ("played"
// over a Played column) is left to name it.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_phrasing.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// One verb in every form it is asked in, and the beginnings of the words of column names it may
// stand for.
struct LightVerb {
  std::string_view forms;
  std::string_view stems;
  // An event held again and again: its count is of the times held, not of different names.
  bool recurs = false;
  // What the verb acts on is the value the rows are kept to ("characters that wield a bow"):
  // the value may stand right after it, and the rows' noun may be kept to another value first
  // ("characters from Liyue use the Pyro element").
  bool acts_on_value = false;
  // The verb says when a thing began ("founded in 1904"): a column of any kind named for it
  // may hold that date where the reading took another.
  bool begins = false;
  // The verb says who carried a thing on air ("broadcast on ESPN"): it links the rows only to
  // a value of a column of broadcasters, never to where the thing took place ("broadcast in
  // Spain" is not held in Spain).
  bool on_air = false;
};

constexpr LightVerb kLightVerbs[] = {
    {"compete|competes|competed|competing", "compet"},
    {"took\\s+place|take\\s+place|takes\\s+place|taking\\s+place", "", true},
    {"play|plays|played|playing", "play", true},
    {"listed", "list"},
    {"serve|serves|served|serving", "serv"},
    {"appear|appears|appeared|appearing", "appear|app"},
    {"air|airs|aired|airing", "air", true},
    {"hold|holds|held|holding", "held|hold", true},
    {"participate|participates|participated|participating", "particip"},
    {"feature|features|featured|featuring", "featur"},
    {"located|situated", "locat|situat"},
    {"live|lives|lived|living", "live|liv"},
    {"based", "base"},
    {"run|runs|ran|running", "run|ran", true},
    {"build|builds|built", "buil"},
    {"release|releases|released", "releas"},
    {"place|places|placed", "plac"},
    // Coming before or after in time ("games that came after October 31"). "Came out" is a
    // release, which may be of things other than the rows, so it is not among the forms.
    {"came|come|comes", ""},
    {"use|uses|used|using|wield|wields|wielded|wielding|carry|carries|carried|carrying",
     "use|usag|wield|carr", false, true},
    {"go\\s+to|goes\\s+to|went\\s+to|gone\\s+to|attend|attends|attended|attending", "attend", false,
     true},
    {"found|founded|establish|established|form|formed|create|created", "found|establ|form|creat",
     false, false, true},
    {"broadcast|broadcasts|broadcasted|televised|telecast|telecasts", "broadcast|telev|telecast",
     true, false, false, true},
};

struct CompiledVerb {
  std::unique_ptr<RE2> forms;
  std::vector<std::string> stems;
  bool recurs = false;
  bool acts_on_value = false;
  bool begins = false;
  bool on_air = false;
};

const std::vector<CompiledVerb>& CompiledVerbs() {
  static const std::vector<CompiledVerb> kCompiled = [] {
    std::vector<CompiledVerb> compiled;
    for (const LightVerb& verb : kLightVerbs) {
      CompiledVerb one{.forms = std::make_unique<RE2>(StrCat(R"(\b()", verb.forms, R"()\b)")),
                       .recurs = verb.recurs,
                       .acts_on_value = verb.acts_on_value,
                       .begins = verb.begins,
                       .on_air = verb.on_air};
      one.stems = absl::StrSplit(std::string(verb.stems), '|', absl::SkipEmpty());
      compiled.push_back(std::move(one));
    }
    return compiled;
  }();
  return kCompiled;
}

// The reading counts rows, or lists a column over the rows its conditions pick.
enum class Kind { kNone, kCount, kDistinctCount, kList };

Kind KindOf(const Road& road) {
  const Choices& choices = road.out.choices;
  const bool kept = choices.period.has_value() ||
                    std::any_of(choices.filters.begin(), choices.filters.end(),
                                [](const Filter& filter) { return filter.from == "user"; });
  if (!kept || !choices.groupings.empty() || choices.compare || choices.row_place) {
    return Kind::kNone;
  }
  if (choices.output == "list" && !choices.columns.empty() && choices.measures.empty()) {
    return Kind::kList;
  }
  if (choices.output != "number" || choices.measures.empty()) return Kind::kNone;
  bool distinct = false;
  for (const Measure& measure : choices.measures) {
    if (measure.agg != "count" && measure.agg != "count_distinct") return Kind::kNone;
    distinct = distinct || measure.agg == "count_distinct";
  }
  return distinct ? Kind::kDistinctCount : Kind::kCount;
}

// A byte of a word: an ASCII letter or digit, an apostrophe, or part of a longer UTF-8 letter.
bool LetterOrDigit(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '\'' ||
         byte >= 0x80;
}

// The lower-case word that begins at `at` ("" when none).
std::string_view WordAt(std::string_view lowered, size_t at) {
  size_t end = at;
  while (end < lowered.size() && LetterOrDigit(static_cast<unsigned char>(lowered[end]))) ++end;
  return lowered.substr(at, end - at);
}

// True when the bytes at `at` begin the comparison of a number condition the rows are kept to
// ("less than 1,000").
bool ComparisonAt(const Road& road, size_t at) {
  static const RE2 kComparison(
      R"(^(?:no\s+more|not\s+more|more|fewer|less|greater|higher|lower|larger|over|above|under|below|at\s+least|at\s+most|exactly|only)\b)");
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(at), kComparison)) return false;
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [](const Filter& filter) {
        return filter.from == "user" && !filter.values.empty() && filter.values.front().is_number();
      });
}

// True when the bytes at `at` say a value the reading keeps the rows to: a period said there,
// a word of a text value the rows are kept to, or a number condition.
bool ValueAt(const Road& road, size_t at) {
  for (const Found& found : road.out.periods) {
    if (!found.as_of && found.at <= at && at < found.end) return true;
  }
  const std::string_view word = WordAt(road.lowered, at);
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user") continue;
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string() && word.size() >= 2 &&
          Contains(LowerKeepOffsets(value.get<std::string>()), word)) {
        return true;
      }
    }
  }
  return ComparisonAt(road, at);
}

// The start of the word before `at` past blanks and stop words; nullopt at the opening. Sets
// `negated` when "not", "never" or a word ending in "n't" was passed.
std::optional<size_t> WordBefore(const Road& road, size_t at, bool& negated) {
  const std::string_view lowered = road.lowered;
  while (at > 0) {
    size_t end = at;
    while (end > 0 && !LetterOrDigit(static_cast<unsigned char>(lowered[end - 1]))) --end;
    size_t start = end;
    while (start > 0 && LetterOrDigit(static_cast<unsigned char>(lowered[start - 1]))) --start;
    if (start == end) return std::nullopt;
    const std::string_view word = lowered.substr(start, end - start);
    if (word == "not" || word == "never" || word.ends_with("n't") || word.ends_with("n\u2019t")) {
      negated = true;
    } else if (!IsStopWord(word)) {
      return start;
    }
    at = start;
  }
  return std::nullopt;
}

// True when the word at [start, end) lies inside a text value the rows are kept to: the verb
// then follows a value, not the rows' noun ("how many singles has Natalia Lesz released").
bool InsideValue(const Road& road, size_t start, size_t end) {
  for (const Filter& filter : road.out.choices.filters) {
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string said = LowerKeepOffsets(value.get<std::string>());
      for (const auto& [from, to] : WordIndex(road.lowered, said)) {
        if (from <= start && end <= to) return true;
      }
    }
  }
  return false;
}

// True when the verb ending at `end` acts on a text value the rows are kept to, past an article
// ("wield a bow").
bool ObjectValueAfter(const Road& road, size_t end) {
  static const RE2 kArticle(R"(^(\s+(?:(?:the|a|an)\s+)?))");
  re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  re2::StringPiece gap;
  if (!RE2::PartialMatch(rest, kArticle, &gap)) return false;
  const size_t at = end + gap.size();
  if (at >= road.taken.size() || road.Free(at, at + 1)) return false;
  const std::string_view word = WordAt(road.lowered, at);
  return !word.empty() && InsideValue(road, at, at + word.size());
}

// True when the value right after the verb ending at `end` is one the rows are kept to: past a
// preposition and an article ("competed for Great Britain", "held in the United States"), or a
// number condition right after it ("featured less than 1,000 participants"). A value right after
// the verb is what the verb acts on ("played the Warriors"), which the value's column need not
// say.
bool ValueAfter(const Road& road, size_t end, bool acts_on_value) {
  if (acts_on_value && ObjectValueAfter(road, end)) return true;
  static const RE2 kLink(
      R"(^(\s+(?:in|at|on|for|from|by|during|under|as|with|within|throughout|across|(before|after|since|until|through|between))\s+(?:(?:the|a|an)\s+)?))");
  static const RE2 kSpace(R"(^(\s+))");
  re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  re2::StringPiece link, bound;
  const bool linked = RE2::PartialMatch(rest, kLink, &link, &bound);
  if (!linked && !RE2::PartialMatch(rest, kSpace, &link)) return false;
  // "before September 2004" read as September 2004 alone would count other rows.
  const size_t bound_at = bound.empty() ? 0 : road.OffsetOf(bound);
  if (!bound.empty() && road.Free(bound_at, bound_at + bound.size())) return false;
  const size_t at = end + link.size();
  if (at >= road.taken.size() || road.Free(at, at + 1)) return false;
  return linked ? ValueAt(road, at) : ComparisonAt(road, at);
}

// True when a figure or a date column the reading does not already use has a word beginning
// with a stem of the verb ("played" over Played or Games played, "aired" over an air date the
// period is not read on): the verb may name that column.
bool MayNameColumn(const Road& road, const VTable& table, const CompiledVerb& verb) {
  const Choices& choices = road.out.choices;
  const VColumn* period_date =
      choices.date_column.empty() && choices.period ? DefaultDate(road.vocab, table) : nullptr;
  const auto used = [&](const std::string& name) {
    return EqualFold(name, choices.date_column) ||
           (period_date != nullptr && EqualFold(name, period_date->name)) ||
           std::any_of(choices.filters.begin(), choices.filters.end(),
                       [&](const Filter& filter) { return EqualFold(filter.column, name); }) ||
           std::any_of(choices.measures.begin(), choices.measures.end(),
                       [&](const Measure& measure) { return EqualFold(measure.column, name); }) ||
           std::any_of(choices.columns.begin(), choices.columns.end(),
                       [&](const std::string& column) { return EqualFold(column, name); });
  };
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || (column.kind != "number" && column.kind != "date" && !verb.begins) ||
        used(column.name)) {
      continue;
    }
    const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
    for (const std::string& word : words) {
      for (const std::string& stem : verb.stems) {
        if (word.starts_with(stem)) return true;
      }
    }
  }
  return false;
}

// True when the reading counts the rows of one year of a table that may hold one row a year
// ("the number of teams that competed in 2007" over a row per season): the count is of the
// table's rows, one, while the noun may count what a figure of that row holds. A year column
// known to repeat its years (a calendar of races) counts its rows surely.
bool OneRowPerYearCounted(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const bool rows_counted =
      std::any_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& measure) { return measure.column == "*"; });
  return rows_counted &&
         std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
           const VColumn* column = table.Column(filter.column);
           const bool years_repeat =
               column != nullptr && column->distinct > 0 && table.rows > column->distinct;
           return filter.op == "=" && column != nullptr &&
                  (YearNumber(*column) || column == SeasonNumber(table)) && !years_repeat;
         });
}

// True when every column whose different values are counted holds a value of its own on each
// row ("Match" numbering the games): the count of its values is then the count of the rows,
// however often an event was held.
bool CountsOneValuePerRow(const Road& road, const VTable& table) {
  return std::all_of(road.out.choices.measures.begin(), road.out.choices.measures.end(),
                     [&](const Measure& measure) {
                       if (measure.agg != "count_distinct") return true;
                       const VColumn* column = table.Column(measure.column);
                       return column != nullptr && table.rows > 0 && column->distinct == table.rows;
                     });
}

// True when every text value the rows are kept to is of a column of broadcasters ("TV",
// "Network", "Channel"), and one is.
bool KeptToBroadcasters(const Road& road, const VTable& table) {
  static const RE2 kBroadcaster(
      R"(\b(?:tv|television|network|networks|channel|channels|broadcaster|broadcasters|station|)"
      R"(stations|radio)\b)");
  bool kept = false;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user" || filter.values.empty() || !filter.values.front().is_string()) {
      continue;
    }
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || !RE2::PartialMatch(Words(column->name), kBroadcaster)) return false;
    kept = true;
  }
  return kept;
}

bool NegatedCondition(const Choices& choices) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
    return filter.op == "!=" || filter.op == "not_in";
  });
}

// True when every word before `at` but "how many" and stop words was read.
bool AllReadBefore(const Road& road, size_t at) {
  static const RE2 kWord(R"(([a-z0-9']+))");
  re2::StringPiece rest(road.lowered.data(), at), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const std::string_view text(word.data(), word.size());
    if (road.Free(start, start + text.size()) && text != "how" && text != "many" &&
        !IsStopWord(text)) {
      return false;
    }
  }
  return true;
}

// "how many matches were played?", "how many matches did Valencia play?", "how many athletes
// competed?": a light verb closing a count of the rows, past "were" or "have been", right after a
// value the rows are kept to, or right after the count's own words all read, says only that the
// rows took place. Takes the verb and returns true when so.
bool TakeVerbClosingRowCount(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.output != "number" || choices.measures.size() != 1 ||
      choices.measures.front().column != "*" || choices.measures.front().agg != "count" ||
      !choices.groupings.empty()) {
    return false;
  }
  static const RE2 kClosing(R"(\b(?:was|were|been|are|is)\s+([a-z]+)\s*[?.!]*\s*$)");
  static const RE2 kAfterValue(R"(\b(?:did|does|do|have|has)\s.*\s([a-z]+)\s*[?.!]*\s*$)");
  static const RE2 kAfterCount(R"(^\s*how\s+many\s.*\s([a-z]+)\s*[?.!]*\s*$)");
  re2::StringPiece said;
  const bool passive = RE2::PartialMatch(road.lowered, kClosing, &said);
  const bool after_value = !passive && RE2::PartialMatch(road.lowered, kAfterValue, &said);
  // "how many ethiopian runners competed": the verb right after the words of the count, every
  // one of them read.
  const bool after_count =
      !passive && !after_value && RE2::PartialMatch(road.lowered, kAfterCount, &said);
  if (!passive && !after_value && !after_count) return false;
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (!road.Free(start, end)) return false;
  if (after_count && !AllReadBefore(road, start)) return false;
  if (after_value) {
    bool negated = false;
    const std::optional<size_t> before = WordBefore(road, start, negated);
    if (!before || negated) return false;
    const size_t before_end = *before + WordAt(road.lowered, *before).size();
    if (road.Free(*before, before_end) || !InsideValue(road, *before, before_end)) return false;
  }
  for (const CompiledVerb& verb : CompiledVerbs()) {
    // A verb acting on a value says nothing closing the question ("how many stops were used").
    // Nor does one of broadcasting: some of the rows may never have been on air.
    if (verb.acts_on_value || verb.on_air || !RE2::FullMatch(said, *verb.forms) ||
        MayNameColumn(road, table, verb)) {
      continue;
    }
    road.Take(start, end);
    return true;
  }
  return false;
}

}  // namespace

void ReadLightVerbs(Road& road, const VTable* table) {
  if (table == nullptr || TakeVerbClosingRowCount(road, *table)) return;
  const Kind kind = KindOf(road);
  if (kind == Kind::kNone || OneRowPerYearCounted(road, *table)) return;
  for (const CompiledVerb& verb : CompiledVerbs()) {
    // A count of the different names of an event held again and again is not the count of
    // the times held.
    if (verb.recurs && kind == Kind::kDistinctCount && !CountsOneValuePerRow(road, *table)) {
      continue;
    }
    re2::StringPiece rest(road.lowered);
    re2::StringPiece said;
    while (RE2::FindAndConsume(&rest, *verb.forms, &said)) {
      const size_t start = road.OffsetOf(said);
      const size_t end = start + said.size();
      if (!road.Free(start, end) || !ValueAfter(road, end, verb.acts_on_value)) continue;
      bool negated = false;
      const std::optional<size_t> before = WordBefore(road, start, negated);
      if (!before) continue;
      const size_t before_end = *before + WordAt(road.lowered, *before).size();
      if (road.Free(*before, before_end)) continue;
      if (!verb.acts_on_value && InsideValue(road, *before, before_end)) continue;
      if (negated && !NegatedCondition(road.out.choices)) continue;
      if (MayNameColumn(road, *table, verb)) continue;
      if (verb.on_air && !KeptToBroadcasters(road, *table)) continue;
      road.Take(start, end);
    }
  }
}

}  // namespace ks::answer::internal
