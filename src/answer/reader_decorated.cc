// Values that tables write with decorations the question leaves off: a code or a note in
// parentheses ("Vietnam (VIE)", "Poland (61 pts)"), footnote brackets ("Gold[1]"), trailing marks
// ("Jackson State*", "Winner †"), a footnote number glued to a name ("Oriol Servià1"), "national
// team" after a country ("Brazil national team") and the home-or-away words before an opponent ("at
// Auburn", "vs. Texas"). A phrase of the question that is the bare form of sampled cells of one
// column reads as those cells. Cells whose bare forms agree but which say different things
// ("Private (Methodist)", "Private (Presbyterian)"), or a bare form two columns hold, are left
// unread: the reading then stays unsure.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/footnote_marks.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// A column writes opponents with home-or-away words when at least this many cells begin so: a
// single "At Last" is a title, not an away game.
constexpr int kMarkedCellsForPrefix = 2;
// A bare form shorter than this is too common a word to stand for a cell.
constexpr size_t kShortestBare = 3;

using Bare = DecoratedCell;

// The leading words that say where a game was played ("at Auburn", "vs. Texas", "@ Iowa").
const RE2& AwayWords() {
  static const RE2 kPattern(R"((?i)^(?:(?:at|vs\.?|versus|v\.?)\s+|@\s*))");
  return kPattern;
}

// A note in parentheses that counts something about the row ("(22)", "(61 pts)"): the row is
// still about the same thing. A year or a word ("(2011)", "(Methodist)") tells things apart.
const RE2& CountNote() {
  static const RE2 kPattern(R"(^\d{1,3}(?:\s+[\p{L}.]+)?$)");
  return kPattern;
}

bool EndsWithMark(std::string_view text, size_t& mark_size) {
  constexpr std::string_view kMarks[] = {"*", "#", "^", "\u2020", "\u2021", "\u00a7"};
  for (std::string_view mark : kMarks) {
    if (text.ends_with(mark)) {
      mark_size = mark.size();
      return true;
    }
  }
  return false;
}

// True when the text ends with the word "team" in any case: a cheap test before the pattern.
bool EndsWithTeam(std::string_view text) {
  constexpr std::string_view kTeam = "team";
  return text.size() > kTeam.size() && EqualFold(text.substr(text.size() - kTeam.size()), kTeam);
}

// Takes "national team" off a side named for its country ("Brazil national team", "Japan
// national football team"): the question names the country. False when it is not there.
bool TakeNationalTeam(std::string_view& text) {
  static const RE2 kPattern(R"((?i)^(.+?)\s+national(?:\s+[\pL-]+)?\s+team$)");
  if (!EndsWithTeam(text)) return false;
  re2::StringPiece country;
  if (!RE2::FullMatch(re2::StringPiece(text.data(), text.size()), kPattern, &country)) {
    return false;
  }
  text = std::string_view(country.data(), country.size());
  return true;
}

// Takes the quotes a title is written in ("\"Cap Back\"", a list of songs or episodes copied
// from a page): the question leaves them off. False when the text is not one quoted phrase.
bool TakeQuotes(std::string_view& text) {
  for (const auto& [open, close] :
       {std::pair<std::string_view, std::string_view>{"\"", "\""}, {"\u201c", "\u201d"}}) {
    if (text.size() <= open.size() + close.size() || !text.starts_with(open) ||
        !text.ends_with(close)) {
      continue;
    }
    const std::string_view inside =
        text.substr(open.size(), text.size() - open.size() - close.size());
    if (inside.find(open) != std::string_view::npos ||
        inside.find(close) != std::string_view::npos) {
      return false;
    }
    text = TrimSpace(inside);
    return !text.empty();
  }
  return false;
}

// Takes one decoration off the end of `text`; false when there is none. `same_thing` says
// whether it leaves the thing the cell names as it is; `note` gets the words of a note in
// parentheses.
bool TakeTrailing(std::string_view& text, bool& same_thing, std::string_view& note) {
  text = TrimSpace(text);
  size_t mark_size = 0;
  if (EndsWithMark(text, mark_size)) {
    text.remove_suffix(mark_size);
    same_thing = true;
    return true;
  }
  if (const std::string_view unnumbered = WithoutFootnoteNumber(text);
      unnumbered.size() != text.size()) {
    text = unnumbered;
    same_thing = true;
    return true;
  }
  if (TakeNationalTeam(text)) {
    same_thing = true;
    return true;
  }
  const char last = text.empty() ? '\0' : text.back();
  if (last != ']' && last != ')') return false;
  const size_t open = text.rfind(last == ']' ? '[' : '(');
  if (open == std::string_view::npos || open == 0) return false;
  note = TrimSpace(text.substr(open + 1, text.size() - open - 2));
  same_thing =
      last == ']' || RE2::FullMatch(re2::StringPiece(note.data(), note.size()), CountNote());
  if (last == ']') note = {};
  text = text.substr(0, open);
  return true;
}

// The bare forms of `cell`; `away_words` when the column writes home-or-away words.
Bare BareOf(const VColumn& column, const std::string& cell, bool away_words) {
  std::string_view text = TrimSpace(cell);
  if (away_words) {
    re2::StringPiece rest(text.data(), text.size());
    if (RE2::Consume(&rest, AwayWords())) text = std::string_view(rest.data(), rest.size());
  }
  std::string_view same = text;
  std::string_view note;
  std::string_view telling;  // the note that tells the cell apart
  int notes_telling = 0;
  bool frozen = false;
  for (bool same_thing = false; TakeTrailing(text, same_thing, note);) {
    if (!same_thing) {
      frozen = true;
      telling = note;
      ++notes_telling;
    }
    if (!frozen) same = text;
  }
  if (TakeQuotes(text) && !frozen) same = text;
  static const RE2 kWordsOnly(R"(^[\pL][\pL'-]*(?:\s+[\pL][\pL'-]*){0,2}$)");
  const bool worded = notes_telling == 1 &&
                      RE2::FullMatch(re2::StringPiece(telling.data(), telling.size()), kWordsOnly);
  return Bare{.column = &column,
              .cell = &cell,
              .bare = NormalPhrase(TrimSpace(text)),
              .same = NormalPhrase(TrimSpace(same)),
              .note = worded ? NormalPhrase(telling) : std::string()};
}

// True when the cell begins with what may be a home-or-away word: a cheap test before the
// pattern, which every sampled cell passes through.
bool MayOpenWithAwayWord(std::string_view text) {
  if (text.size() < 3) return false;
  const char first = absl::ascii_tolower(static_cast<unsigned char>(text[0]));
  const char second = absl::ascii_tolower(static_cast<unsigned char>(text[1]));
  return first == '@' || (first == 'a' && second == 't' && text[2] == ' ') ||
         (first == 'v' && (second == 's' || second == ' ' || second == '.' || second == 'e'));
}

bool OpensWithAwayWord(std::string_view text) {
  if (!MayOpenWithAwayWord(text)) return false;
  re2::StringPiece rest(text.data(), text.size());
  return RE2::Consume(&rest, AwayWords()) && !rest.empty();
}

bool AwayWordsIn(const VColumn& column) {
  int marked = 0;
  for (const std::string& cell : column.samples) {
    if (OpensWithAwayWord(TrimSpace(cell)) && ++marked >= kMarkedCellsForPrefix) return true;
  }
  return false;
}

// True when the cell may carry a decoration: a mark, a bracket or a parenthesis at its end, or
// a home-or-away word before it.
bool MayBeDecorated(std::string_view text, bool away_words) {
  if (text.empty()) return false;
  size_t mark_size = 0;
  const char last = text.back();
  return last == ')' || last == ']' || last == '"' || text.ends_with("\u201d") ||
         EndsWithMark(text, mark_size) || EndsWithTeam(text) ||
         WithoutFootnoteNumber(text).size() != text.size() ||
         (away_words && MayOpenWithAwayWord(text));
}

// A bare form that may stand for a cell: a few letters at least, not a stop word, not a figure.
bool UsableBare(std::string_view bare) {
  if (bare.size() < kShortestBare || IsStopWord(bare)) return false;
  if (absl::ascii_isdigit(static_cast<unsigned char>(bare.front()))) return false;
  return std::any_of(bare.begin(), bare.end(), [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80;
  });
}

// Adds the bare forms of a decorated cell that the question holds, with the forms that say its
// note as a word of it ("unanimous decision" for "Decision (unanimous)").
void AddDecorated(Bare bare, std::string_view lowered,
                  std::map<std::string, std::vector<Bare>>& out) {
  if (!bare.note.empty()) {
    for (std::string said :
         {StrCat(bare.note, " ", bare.bare), StrCat(bare.bare, " ", bare.note)}) {
      if (lowered.find(said) == std::string_view::npos) continue;
      Bare noted = bare;
      noted.bare = said;
      noted.same = NormalPhrase(TrimSpace(*bare.cell));
      out[said].push_back(std::move(noted));
    }
  }
  if (lowered.find(bare.bare) != std::string_view::npos) out[bare.bare].push_back(std::move(bare));
}

// The cells of the table's visible text columns known by a bare form that some decorated cell
// has and the question holds, by bare form: the decorated cells, and the plain cells that are
// that form already ("Auburn" beside "at Auburn").
bool VisibleText(const VColumn& column) {
  return column.kind == "text" && !column.personal && !column.hidden;
}

// The decorated cells of the table's shown text columns whose bare forms may stand for them,
// kept by the table: finding them looks through every sampled cell, whatever the question.
const std::vector<Bare>& KeptDecoratedCells(const VTable& table) {
  return table.Terms().decorated_cells.Get([&] {
    std::vector<Bare> cells;
    for (const VColumn& column : table.Columns()) {
      if (!VisibleText(column)) continue;
      const bool away_words = AwayWordsIn(column);
      for (const std::string& cell : column.samples) {
        if (!MayBeDecorated(TrimSpace(cell), away_words)) continue;
        Bare bare = BareOf(column, cell, away_words);
        if (UsableBare(bare.bare) && bare.bare != NormalPhrase(TrimSpace(cell))) {
          cells.push_back(std::move(bare));
        }
      }
    }
    return cells;
  });
}

std::map<std::string, std::vector<Bare>> BareForms(const VTable& table, std::string_view lowered) {
  std::map<std::string, std::vector<Bare>> out;
  for (const Bare& bare : KeptDecoratedCells(table)) AddDecorated(bare, lowered, out);
  if (out.empty()) return out;
  absl::flat_hash_set<size_t> sizes;
  for (const auto& [form, cells] : out) sizes.insert(form.size());
  for (const VColumn& column : table.Columns()) {
    if (!VisibleText(column)) continue;
    for (const std::string& cell : column.samples) {
      const std::string_view text = TrimSpace(cell);
      if (!sizes.contains(text.size())) continue;
      const auto found = out.find(NormalPhrase(text));
      if (found == out.end()) continue;
      const auto same_cell = [&](const Bare& bare) { return bare.cell == &cell; };
      if (std::none_of(found->second.begin(), found->second.end(), same_cell)) {
        found->second.push_back(
            Bare{.column = &column, .cell = &cell, .bare = found->first, .same = found->first});
      }
    }
  }
  return out;
}

// True when the cells are of one column and name one thing.
bool OneThing(const std::vector<Bare>& cells) {
  return std::all_of(cells.begin(), cells.end(), [&](const Bare& bare) {
    return bare.column == cells.front().column && bare.same == cells.front().same;
  });
}

// A filter that keeps a plain cell ("Auburn", "Gold") also keeps the cells that write the same
// thing with decorations ("at Auburn", "Gold*"): the data holds the one thing both ways.
void WidenPlainFilters(Road& road, const std::map<std::string, std::vector<Bare>>& forms) {
  for (Filter& filter : road.out.choices.filters) {
    if (filter.from != "user" ||
        (filter.op != "=" && filter.op != "in" && filter.op != "!=" && filter.op != "not_in")) {
      continue;
    }
    const std::vector<nlohmann::json> said = filter.values;
    for (const nlohmann::json& value : said) {
      if (!value.is_string()) continue;
      const auto found = forms.find(NormalPhrase(TrimSpace(value.get_ref<const std::string&>())));
      if (found == forms.end() || !OneThing(found->second) ||
          !EqualFold(found->second.front().column->name, filter.column)) {
        continue;
      }
      for (const Bare& bare : found->second) {
        if (std::find(filter.values.begin(), filter.values.end(), *bare.cell) ==
            filter.values.end()) {
          filter.values.emplace_back(*bare.cell);
        }
      }
    }
    if (filter.values.size() > 1 && filter.op == "=") filter.op = "in";
    if (filter.values.size() > 1 && filter.op == "!=") filter.op = "not_in";
  }
}

// True when only blanks and at most one linking word stand between the bytes.
bool Beside(std::string_view lowered, size_t from, size_t to) {
  static const RE2 kBetween(R"(^[\s:-]*(?:(?:as|of|is|was|were|the|a|an)[\s:-]+)?$)");
  if (from > to) return false;
  const std::string_view between = lowered.substr(from, to - from);
  return RE2::FullMatch(re2::StringPiece(between.data(), between.size()), kBetween);
}

// A grouping by the column whose name stands right beside the value read of it ("finished as
// winner", "Jackson State the opponent") only names what the value is: the filter holds it.
void DropGroupingBeside(Road& road, const VColumn& column, size_t start, size_t end) {
  const auto at = road.out.group_at.find(column.name);
  if (at == road.out.group_at.end()) return;
  const std::string name = NormalPhrase(Words(column.name));
  const std::string_view lowered = road.lowered;
  size_t name_end = at->second;
  if (lowered.substr(at->second).starts_with(name)) {
    name_end += name.size();
  } else {
    while (name_end < lowered.size() && lowered[name_end] != ' ') ++name_end;
  }
  if (!Beside(lowered, name_end, start) && !Beside(lowered, end, at->second)) return;
  std::erase_if(road.out.choices.groupings, [&](const Grouping& grouping) {
    return grouping.grain.empty() && grouping.column == column.name;
  });
  road.out.group_at.erase(at);
}

}  // namespace

std::string BareCell(std::string_view cell) {
  std::string_view text = TrimSpace(cell);
  re2::StringPiece rest(text.data(), text.size());
  if (RE2::Consume(&rest, AwayWords())) text = std::string_view(rest.data(), rest.size());
  bool same_thing = false;
  std::string_view note;
  while (TakeTrailing(text, same_thing, note)) {
  }
  text = TrimSpace(text);
  TakeQuotes(text);
  return NormalPhrase(text);
}

void ReadDecoratedValues(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::map<std::string, std::vector<Bare>> forms = BareForms(*table, road.lowered);
  if (forms.empty()) return;
  WidenPlainFilters(road, forms);
  std::vector<const std::string*> longest_first;
  for (const auto& [bare, cells] : forms) longest_first.push_back(&bare);
  std::stable_sort(
      longest_first.begin(), longest_first.end(),
      [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
  // The phrases left unread as unsure: a shorter bare form inside one ("york" in "new york")
  // would read what the phrase may not mean.
  std::vector<std::pair<size_t, size_t>> unsure;
  const auto inside_unsure = [&](size_t start, size_t end) {
    return std::any_of(unsure.begin(), unsure.end(),
                       [&](const auto& span) { return start < span.second && span.first < end; });
  };
  for (const std::string* bare : longest_first) {
    const std::vector<Bare>& cells = forms.at(*bare);
    for (const auto& [start, end] : WordIndex(road.lowered, *bare)) {
      if (end != start + bare->size() || !road.Free(start, end) || inside_unsure(start, end)) {
        continue;
      }
      // Two columns, or two things of one column, that the phrase could mean: left unread.
      if (!OneThing(cells)) {
        unsure.emplace_back(start, end);
        continue;
      }
      road.Take(start, end);
      const bool negated = ReadNegation(road, start, end);
      for (const Bare& cell : cells) {
        AddValueFilter(road.out.choices, cell.column->name, negated, *cell.cell);
      }
      if (!negated) DropGroupingBeside(road, *cells.front().column, start, end);
      std::string said;
      for (const Bare& cell : cells) {
        StrAppend(&said, said.empty() ? "'" : " or '", *cell.cell, "'");
      }
      road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                      "” is the value ", said, " of ", cells.front().column->name));
    }
  }
}

}  // namespace ks::answer::internal
