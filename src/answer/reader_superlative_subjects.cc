// "Which building has the most floors", "which country has the most points": the superlative's
// thing named by a noun that no heading says, the rows ranked by the one figure read. A noun
// names the rows only where their cells say so; one that also stands in a short cell of another
// column (a kind, a category) could be what the rows hold, and the reading is left alone.
#include "answer/reader_superlative_subjects.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/reader_standings.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A cell of running text (a note, a description) says this many words or more on average: a
// noun said there tells nothing of what the rows are.
constexpr size_t kWordsOfRunningText = 5;
// So few names cannot show that a column holds only places.
constexpr size_t kFewestPlaceNames = 3;

// The lower-case words of `text`, letters and digits only.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(c))) {
      word.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool SaysNoun(std::string_view text, std::string_view singular) {
  for (const std::string& word : WordsOf(text)) {
    if (word == singular || Singular(word) == singular) return true;
  }
  return false;
}

// The first line of a cell: a cell written over several lines goes on to a caption or a note.
std::string_view FirstLine(std::string_view cell) {
  const size_t end = cell.find_first_of("\r\n");
  return end == std::string_view::npos ? cell : cell.substr(0, end);
}

// True when the cell's first line ends in the noun, as a name does that says what it names
// ("Zions Bank Building", "Hoover Dam").
bool NameEndsIn(std::string_view cell, std::string_view singular) {
  const std::vector<std::string> words = WordsOf(FirstLine(cell));
  return words.size() >= 2 && (words.back() == singular || Singular(words.back()) == singular);
}

bool IsRunningText(const VColumn& column) {
  size_t cells = 0;
  size_t words = 0;
  for (const std::string& sample : column.samples) {
    const size_t said = WordsOf(sample).size();
    if (said == 0) continue;
    ++cells;
    words += said;
  }
  return cells > 0 && words >= cells * kWordsOfRunningText;
}

// True when the sampled names of `label` but a total row's are places of `kind`, all but one in
// ten: a team's side or a former state ("England A", "West Germany") is no known country.
bool AllPlaces(const VColumn& label, PlaceKind kind) {
  constexpr size_t kOthersInTen = 1;
  constexpr size_t kTen = 10;
  size_t places = 0;
  size_t others = 0;
  for (const std::string& sample : label.samples) {
    if (EqualFold(sample, "total")) continue;
    ++(PlaceCodesOf(kind, sample).empty() ? others : places);
  }
  return places >= kFewestPlaceNames && others * kTen <= (places + others) * kOthersInTen;
}

// The kind of place a noun of places names; nullopt for another noun.
std::optional<PlaceKind> PlaceKindOfNoun(std::string_view singular) {
  if (singular == "country" || singular == "nation") return PlaceKind::kCountry;
  if (singular == "state") return PlaceKind::kUsState;
  return std::nullopt;
}

// The one visible text column that names each row by a place of the kind the noun says, where
// a total row among them is left out already; null otherwise.
const VColumn* PlacesNamedBy(const VTable& table, const Choices& choices,
                             std::string_view singular) {
  const std::optional<PlaceKind> kind = PlaceKindOfNoun(singular);
  if (!kind) return nullptr;
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || !AllPlaces(column, *kind)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  if (found == nullptr) return nullptr;
  const bool total_said = std::ranges::any_of(
      found->samples, [](const std::string& sample) { return EqualFold(sample, "total"); });
  const bool total_left_out = std::ranges::any_of(choices.filters, [&](const Filter& filter) {
    return filter.op == "not_in" && EqualFold(filter.column, found->name);
  });
  return total_said && !total_left_out ? nullptr : found;
}

// True when the noun says what the rows `label` names are: for a country or a state of the
// United States, each name is one; for another noun that no heading says, some names end in it
// and no short cell of another column says it.
bool NounNamesRows(const VTable& table, const VColumn& label, const std::string& singular) {
  if (const std::optional<PlaceKind> kind = PlaceKindOfNoun(singular)) {
    return AllPlaces(label, *kind);
  }
  if (NamesAGroupOfRows(singular)) return false;
  bool names_end_in_it = false;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (SaysNoun(column.name, singular) || SaysNoun(column.chat, singular)) return false;
    if (column.kind != "text") continue;
    const bool running_text = IsRunningText(column);
    for (const std::string& sample : column.samples) {
      if (!SaysNoun(sample, singular)) continue;
      if (&column == &label && NameEndsIn(sample, singular)) {
        names_end_in_it = true;
      } else if (!running_text) {
        return false;
      }
    }
  }
  return names_end_in_it;
}

// The bytes of the one free rank word, which stands right before the figure said at [start,
// end) ("the most floors", "the highest number of floors") or right after it ("won the most");
// nullopt otherwise.
std::optional<std::pair<size_t, size_t>> RankWordOfFigure(const Road& road, size_t start,
                                                          size_t end) {
  static const RE2 kRank(
      R"(\b(most|highest|largest|biggest|greatest|lowest|smallest|least|fewest)\b)");
  static const RE2 kBefore(R"(^\s+(?:(?:amount|number)\s+of\s+)?$)");
  static const RE2 kAfter(R"(^\s+the\s+$)");
  static const RE2 kAtBefore(R"(\bat\s+$)");
  std::optional<std::pair<size_t, size_t>> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kRank, &word)) {
    const size_t at = road.OffsetOf(word);
    const size_t past = at + word.size();
    if (!road.Free(at, past)) continue;
    // "at least 5 floors" bounds the figure.
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kAtBefore)) {
      return std::nullopt;
    }
    if (found) return std::nullopt;
    const std::string_view lowered = road.lowered;
    const bool before =
        past <= start && RE2::FullMatch(lowered.substr(past, start - past), kBefore);
    const bool after = at >= end && RE2::FullMatch(lowered.substr(end, at - end), kAfter);
    if (!before && !after) return std::nullopt;
    found = std::pair{at, past};
  }
  return found;
}

// A superlative said of a person, with the words of the names of the figures it ranks by.
struct PersonSuperlative {
  std::string_view word;
  std::string_view columns;
  bool low = false;  // the smallest figure is the one asked for
};

constexpr PersonSuperlative kPersonSuperlatives[] = {
    {"tallest", R"(\b(?:height|tall)\b)", false},
    {"shortest", R"(\b(?:height|tall)\b)", true},
    {"heaviest", R"(\b(?:weight|mass)\b)", false},
    {"lightest", R"(\b(?:weight|mass)\b)", true},
    {"fastest", R"(\bspeed\b)", false},
    {"slowest", R"(\bspeed\b)", true},
};

// Nouns of people that "who ... the tallest" may close with: they say only that a person is asked.
bool NamesAPerson(std::string_view word) {
  static constexpr std::string_view kPeople[] = {"person", "one", "individual", "man",
                                                 "woman",  "boy", "girl",       "guy"};
  return std::ranges::find(kPeople, word) != std::end(kPeople);
}

// The one visible number column whose name's words match `columns`; null when none or several.
const VColumn* OneFigureNamed(const VTable& table, std::string_view columns) {
  const RE2 names(re2::StringPiece(columns.data(), columns.size()));
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        !RE2::PartialMatch(Words(column.name), names)) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

const VColumn* PersonAskedByWho(const Road& road, const VTable& table) {
  static const RE2 kSide(R"(^(?:team|club|nation|country|school|college|university)s?$)");
  const std::vector<const VColumn*> names = NameColumns(table);
  const VColumn* person = names.size() == 1 ? names.front() : ColumnOfWho(road, table);
  if (person == nullptr || person->kind != "text" || person->personal ||
      RE2::FullMatch(Words(person->name), kSide)) {
    return nullptr;
  }
  return person;
}

void ReadWhoAtSuperlative(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      choices.compare || out.wants_rank || out.wants_share || out.wants_change || out.wants_trend ||
      out.wants_list || !out.shortcut.empty() || !choices.columns.empty() || choices.row_place) {
    return;
  }
  static const RE2 kWho(
      R"(^\s*who(?:\s+is|\s+was|'s)\s+the\s+([a-z]+)(?:\s+([a-z]{3,}))?\s*(?:[?.!]|$|\b(?:in|of|from|among|on|at)\b))");
  re2::StringPiece adjective, noun;
  if (!RE2::PartialMatch(road.lowered, kWho, &adjective, &noun)) return;
  const PersonSuperlative* superlative = nullptr;
  for (const PersonSuperlative& one : kPersonSuperlatives) {
    if (std::string_view(adjective.data(), adjective.size()) == one.word) superlative = &one;
  }
  const size_t start = road.OffsetOf(adjective);
  const size_t end = start + adjective.size();
  if (superlative == nullptr || !road.Free(start, end)) return;
  // A closing noun names the people asked of, if it names nothing the table holds.
  if (!noun.empty()) {
    const std::string_view word(noun.data(), noun.size());
    const size_t noun_at = road.OffsetOf(noun);
    if (!road.Free(noun_at, noun_at + word.size())) return;
    const std::string singular = Singular(word);
    if (!NamesAPerson(singular) &&
        (IsStopWord(word) || NamesAGroupOfRows(singular) || !SaidNowhereInTable(*table, word))) {
      return;
    }
  }
  const VColumn* figure = OneFigureNamed(*table, superlative->columns);
  const std::vector<const VColumn*> names = NameColumns(*table);
  const VColumn* label = names.size() == 1 ? names.front() : ColumnOfWho(road, *table);
  if (figure == nullptr || label == nullptr || label == figure || label->kind != "text" ||
      label->personal) {
    return;
  }
  road.Take(start, end);
  if (!noun.empty()) road.Take(road.OffsetOf(noun), road.OffsetOf(noun) + noun.size());
  const bool low = superlative->low;
  choices.measures = {Measure{.column = figure->name, .agg = low ? "min" : "max", .from = "user"}};
  road.measure_at.emplace_back(figure->name, start);
  GroupRowsBy(road, *label);
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  out.wants_rank = true;
  out.rank_asc = low;
  out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the person with ",
                             low ? "the smallest " : "the largest ", figure->name));
}

void ReadTopScorer(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.measures.size() > 1 || !choices.groupings.empty() ||
      choices.top || choices.compare || out.wants_share || out.wants_change || out.wants_trend ||
      out.wants_list || !out.shortcut.empty() || !choices.columns.empty() || choices.row_place) {
    return;
  }
  static const RE2 kScorer(
      R"(^\s*who(?:\s+is|\s+was|'s)\s+the\s+(top|leading|highest|best|biggest)\s+)"
      R"((?:([a-z]+)\s+)?(scorer|goalscorer|goal-scorer))"
      R"(\s*(?:[?.!]|$|\b(?:in|of|from|among|on|at|for)\b))");
  re2::StringPiece rank, scored, scorer;
  if (!RE2::PartialMatch(road.lowered, kScorer, &rank, &scored, &scorer)) return;
  const size_t start = road.OffsetOf(rank);
  const size_t end = road.OffsetOf(scorer) + scorer.size();
  // What was scored, by the names of the columns that keep it: said ("the top points scorer")
  // or, unsaid, the table's one figure of goals or of points.
  static constexpr std::pair<std::string_view, std::string_view> kScored[] = {
      {"goal", R"(\b(?:goals?|gls)\b)"},
      {"point", R"(\b(?:points?|pts)\b)"},
      {"run", R"(\bruns?\b)"},
      {"try", R"(\btries\b)"},
  };
  std::string said =
      scored.empty() ? std::string() : Singular(std::string_view(scored.data(), scored.size()));
  if (said.empty() && scorer != "scorer") said = "goal";
  const VColumn* figure = nullptr;
  for (const auto& [word, columns] : kScored) {
    if (!said.empty() && said != word) continue;
    const VColumn* one = OneFigureNamed(*table, columns);
    if (one == nullptr) continue;
    if (figure != nullptr) return;
    figure = one;
  }
  if (figure == nullptr) return;
  // Only the words of what was scored ("points", "goalscorer") may have been read already, as
  // that figure.
  const size_t rank_end = start + rank.size();
  if (!road.Free(start, rank_end)) return;
  if (!choices.measures.empty()) {
    const bool read_here =
        choices.measures.front().column == figure->name &&
        std::ranges::all_of(road.measure_at, [&](const std::pair<std::string, size_t>& at) {
          return at.second >= rank_end && at.second < end;
        });
    if (!read_here) return;
  } else if (!road.Free(road.OffsetOf(scorer), end)) {
    return;
  }
  const VColumn* label = PersonAskedByWho(road, *table);
  if (label == nullptr || label == figure) return;
  road.Take(start, end);
  // The top scorer scored the most in all: a person on several rows adds them up.
  choices.measures = {Measure{.column = figure->name, .agg = "sum", .from = "user"}};
  road.measure_at = {{figure->name, start}};
  GroupRowsBy(road, *label);
  choices.top = Top{.n = 1, .asc = false, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  out.wants_rank = true;
  out.rank_asc = false;
  out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                             "” is the one with the most ", figure->name));
}

void ReadSubjectOfSuperlative(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.measures.size() != 1 ||
      !out.wants_rank || (choices.top && choices.top->n != 1) || choices.compare ||
      choices.period || out.wants_share || out.wants_change || out.wants_trend || out.wants_list ||
      !out.shortcut.empty() || !choices.columns.empty() || choices.row_place) {
    return;
  }
  // A condition of the question's own keeps some rows, perhaps the very ones offered ("A or B").
  for (const Filter& filter : choices.filters) {
    if (filter.from != "default") return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || measure.measure_id != 0 ||
      (measure.agg != "sum" && measure.agg != "avg" && measure.agg != "max" &&
       measure.agg != "min")) {
    return;
  }
  const Road::Figure* said = nullptr;
  for (const Road::Figure& one : road.figures) {
    if (one.column != measure.column) continue;
    if (said != nullptr) return;
    said = &one;
  }
  if (said == nullptr) return;
  static const RE2 kWhich(R"(^\s*(?:which|what)\s+([a-z]{3,})\s+([a-z]+)\b)");
  re2::StringPiece noun, next;
  if (!RE2::PartialMatch(road.lowered, kWhich, &noun, &next)) return;
  const size_t noun_at = road.OffsetOf(noun);
  const size_t noun_end = noun_at + noun.size();
  const std::string_view noun_word(noun.data(), noun.size());
  // "which game type has": the noun goes on; the figure itself may follow ("which country won").
  if (!road.Free(noun_at, noun_end) || IsStopWord(noun_word) ||
      (!IsStopWord(std::string_view(next.data(), next.size())) &&
       road.OffsetOf(next) != said->start)) {
    return;
  }
  const std::optional<std::pair<size_t, size_t>> rank =
      RankWordOfFigure(road, said->start, said->end);
  if (!rank) return;
  const std::string singular = Singular(noun_word);
  const VColumn* label = PlacesNamedBy(*table, choices, singular);
  if (label == nullptr) label = RowLabelColumn(*table);
  if (label == nullptr) label = RowKeyColumn(*table, singular);
  // A name written over several lines goes on to a caption, which the answer would show too.
  const auto over_lines = [](const std::string& sample) {
    return sample.find_first_of("\r\n") != std::string::npos;
  };
  if (label == nullptr || label == figure || label->kind != "text" || label->personal ||
      std::ranges::any_of(label->samples, over_lines) || !OneRowPerValue(*table, *label) ||
      !NounNamesRows(*table, *label, singular)) {
    return;
  }
  road.Take(noun_at, noun_end);
  road.Take(rank->first, rank->second);
  GroupRowsBy(road, *label);
  choices.top = Top{.n = 1, .asc = out.rank_asc, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  out.hints.push_back(StrCat("“", road.question.substr(noun_at, noun_end - noun_at),
                             "” are the rows, named by ", label->name, " and ranked by ",
                             figure->name));
}

}  // namespace ks::answer::internal
