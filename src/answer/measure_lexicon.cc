#include "answer/measure_lexicon.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/unit_names.h"
#include "answer/unit_words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using std::string_view_literals::operator""sv;

// A kind of figure: how a header writes it and how a question says it.
struct MeasureKind {
  // Each a set of words a column's name holds all of, in any order ("temp max" of max_temp).
  std::initializer_list<std::string_view> heads;
  // Units a header may end in for this kind alone ("body g" is a weight).
  std::initializer_list<std::string_view> units;
  // What a question calls the figure.
  std::initializer_list<std::string_view> said;
};

// Only kinds whose everyday words name one kind of figure: "how big" or "richer" may mean many.
// "Mileage" of a figure headed in miles per gallon is its fuel economy, unless the table keeps
// the miles run too (MilesRunKept). Each superlative and comparative is read where its shape is.
const std::array<MeasureKind, 13>& Kinds() {
  static const std::array<MeasureKind, 13> kKinds = {{
      {.heads = {"wind"sv, "windspeed"sv},
       .units = {},
       .said = {"how windy"sv, "windiness"sv, "wind speed"sv, "wind speeds"sv}},
      {.heads = {"weight"sv, "mass"sv},
       .units = {"g"sv, "kg"sv, "lb"sv, "lbs"sv, "grams"sv, "kilograms"sv, "pounds"sv},
       .said = {"how heavy"sv, "weight"sv, "mass"sv}},
      {.heads = {"height"sv}, .units = {}, .said = {"how tall"sv}},
      {.heads = {"temp max"sv, "temp high"sv, "temperature max"sv, "temperature high"sv,
                 "temp maximum"sv, "temperature maximum"sv, "tmax"sv, "high temp"sv},
       .units = {},
       .said = {"high temperature"sv, "high temperatures"sv, "high temp"sv, "maximum temperature"sv,
                "max temperature"sv, "daily high"sv}},
      {.heads = {"temp min"sv, "temp low"sv, "temperature min"sv, "temperature low"sv,
                 "temp minimum"sv, "temperature minimum"sv, "tmin"sv, "low temp"sv},
       .units = {},
       .said = {"low temperature"sv, "low temperatures"sv, "low temp"sv, "minimum temperature"sv,
                "min temperature"sv, "daily low"sv}},
      {.heads = {"mpg"sv, "miles per gallon"sv, "fuel economy"sv, "fuel efficiency"sv},
       .units = {},
       .said = {"fuel economy"sv, "fuel efficiency"sv, "gas mileage"sv, "mileage"sv, "mpg"sv,
                "miles per gallon"sv}},
      {.heads = {"debt"sv, "debts"sv},
       .units = {},
       .said = {"debt"sv, "debts"sv, "debt owed"sv, "debts owed"sv}},
      {.heads = {"disbursements"sv, "disbursement"sv, "expenditure"sv, "expenditures"sv,
                 "spending"sv, "expenses"sv},
       .units = {},
       .said = {"spending"sv, "expenditure"sv, "expenditures"sv, "expenses"sv}},
      {.heads = {"gross"sv}, .units = {}, .said = {"box office"sv}},
      // A food's content of a nutrient is said in the singular, though its header may count it
      // in the plural ("the most sugar" of sugars).
      {.heads = {"sugars"sv}, .units = {}, .said = {"sugar"sv}},
      {.heads = {"fats"sv}, .units = {}, .said = {"fat"sv}},
      {.heads = {"proteins"sv}, .units = {}, .said = {"protein"sv}},
      {.heads = {"carbohydrates"sv, "carbs"sv},
       .units = {},
       .said = {"carbohydrate"sv, "carbohydrates"sv, "carbs"sv}},
  }};
  return kKinds;
}

// True when each word of `head` (parted by blanks) is one of `held`. Every column of every
// table is weighed against every head: the head's words are walked in place.
bool HoldsEveryWordOf(const std::vector<std::string_view>& held, std::string_view head) {
  for (size_t at = 0;;) {
    const size_t start = head.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) return true;
    const size_t end = std::min(head.find_first_of(" \t", start), head.size());
    if (std::ranges::find(held, head.substr(start, end - start)) == held.end()) return false;
    at = end;
  }
}

// True when a column whose name as words is `words` is headed as `kind`.
bool HeadedAs(std::string_view words, const MeasureKind& kind) {
  const std::vector<std::string_view> held = SplitOnBlanks(words);
  for (std::string_view head : kind.heads) {
    if (HoldsEveryWordOf(held, head)) return true;
  }
  if (kind.units.size() == 0) return false;
  const std::string plain = WordsWithoutUnit(words);
  if (plain.empty()) return false;
  const std::string_view unit = words.substr(plain.size() + 1);
  return std::ranges::find(kind.units, unit) != kind.units.end();
}

// True when a header of `kind` holds `word`.
bool HeadsHold(const MeasureKind& kind, std::string_view word) {
  return std::ranges::any_of(kind.heads, [&](std::string_view head) {
    const std::vector<std::string_view> words = SplitOnBlanks(head);
    return std::ranges::find(words, word) != words.end();
  });
}

// True when a column of `table` may keep the distance a thing has run ("miles", "odometer"),
// which "mileage" says as often as fuel economy.
bool MilesRunKept(const VTable& table) {
  return std::ranges::any_of(
      std::initializer_list<std::string_view>{"mileage"sv, "miles"sv, "odometer"sv, "km"sv, "kms"sv,
                                              "kilometers"sv, "kilometres"sv},
      [&](std::string_view word) { return AnyColumnHoldsWord(table, word); });
}

// True when `said` holds "mileage" and the table may mean the miles run by it.
bool MileageOfDistance(const VTable& table, std::string_view said) {
  const std::vector<std::string_view> words = SplitOnBlanks(said);
  return std::ranges::find(words, "mileage"sv) != words.end() && MilesRunKept(table);
}

bool IsFigure(const VColumn& column) {
  return column.kind == "number" && !column.hidden && column.role != "id";
}

// True when `column` is the one figure of `table` headed as `kind`.
bool OnlyFigureOf(const VTable& table, const VColumn& column, const MeasureKind& kind) {
  return std::ranges::none_of(table.Columns(), [&](const VColumn& other) {
    return &other != &column && IsFigure(other) && HeadedAs(Words(other.name), kind);
  });
}

void AddSaid(const VTable& table, const VColumn& column, std::string_view words,
             const MeasureKind& kind, std::vector<std::string>& names) {
  for (std::string_view said : kind.said) {
    if (said == words || std::ranges::find(names, said) != names.end() ||
        AnyColumnIs(table, column, said) || MileageOfDistance(table, said)) {
      continue;
    }
    // Words another column's name holds all of ("weight" beside "net weight") may be meant of
    // that one, and so may a word the kind's headers never hold ("speed" of "wind speed" beside
    // gust_speed).
    const std::vector<std::string_view> said_words = SplitOnBlanks(said);
    if (std::ranges::any_of(table.Columns(), [&](const VColumn& other) {
          if (&other == &column) return false;
          const std::string other_words = Words(other.name);
          const std::vector<std::string_view> held = SplitOnBlanks(other_words);
          const auto holds = [&](std::string_view word) {
            return std::ranges::find(held, word) != held.end();
          };
          return std::ranges::all_of(said_words, holds) ||
                 (IsFigure(other) && std::ranges::any_of(said_words, [&](std::string_view word) {
                    return holds(word) && !HeadsHold(kind, word);
                  }));
        })) {
      continue;
    }
    names.emplace_back(said);
  }
}

// A word of a header said by another in everyday speech, the header's other words kept ("us box
// office" of US Gross).
struct Swap {
  std::string_view written;
  std::string_view said;
};

constexpr std::array<Swap, 7> kSwaps = {{
    {"gross", "box office"},
    {"disbursements", "spending"},
    {"disbursements", "expenses"},
    {"mpg", "mileage"},
    {"mpg", "gas mileage"},
    {"mpg", "fuel economy"},
    {"mpg", "fuel efficiency"},
}};

// "the us box office" of US Gross beside Worldwide Gross, "the city mileage" of MPG.city beside
// MPG.highway: each header's word said the everyday way, its other words kept, where no column is
// called so already. A word that leads the header ("mpg city") is said after the others too.
void AddSwappedNames(const VTable& table, const VColumn& column, std::string_view words,
                     std::vector<std::string>& names) {
  const std::vector<std::string_view> held = SplitOnBlanks(words);
  const auto add = [&](std::string name) {
    if (std::ranges::find(names, name) == names.end() && !AnyColumnIs(table, column, name)) {
      names.push_back(std::move(name));
    }
  };
  for (const Swap& swap : kSwaps) {
    const auto at = std::ranges::find(held, swap.written);
    if (at == held.end() || held.size() == 1 || MileageOfDistance(table, swap.said)) continue;
    std::string name;
    for (auto word = held.begin(); word != held.end(); ++word) {
      if (!name.empty()) name += ' ';
      name += word == at ? swap.said : *word;
    }
    add(std::move(name));
    if (at != held.begin()) continue;
    std::string after;
    for (auto word = held.begin() + 1; word != held.end(); ++word) StrAppend(&after, *word, " ");
    add(StrCat(after, swap.said));
  }
}

// Parts of a body or a plant whose weight a table may keep under the part's name alone
// ("body", "brain" of a table of animals).
bool WeighedPart(std::string_view word) {
  static constexpr std::array<std::string_view, 20> kParts = {
      "body", "brain", "heart", "liver", "kidney", "lung", "head", "tail",  "wing",   "shell",
      "egg",  "seed",  "fruit", "leaf",  "root",   "stem", "bulb", "skull", "spleen", "bone"};
  return std::ranges::find(kParts, word) != kParts.end();
}

// "the body weight", "the heaviest brain" over a table of animals with figures body and brain:
// where no figure is headed as a weight, a figure named by the part alone is the part's weight
// when the question says so.
void AddWeightOfPart(const VTable& table, const VColumn& column, std::string_view words,
                     std::vector<std::string>& names) {
  if (!WeighedPart(words)) return;
  const MeasureKind& weight = *std::ranges::find_if(
      Kinds(), [](const MeasureKind& kind) { return HeadsHold(kind, "weight"); });
  if (std::ranges::any_of(table.Columns(), [&](const VColumn& other) {
        return !other.hidden && HeadedAs(Words(other.name), weight);
      })) {
    return;
  }
  for (std::string_view said : {"weight"sv, "mass"sv}) {
    std::string name = StrCat(words, " ", said);
    if (std::ranges::find(names, name) == names.end() && !AnyColumnIs(table, column, name)) {
      names.push_back(std::move(name));
    }
  }
  // Beside the weights of other parts, the body's is what the thing itself weighs ("animals
  // that weigh over 100 kg").
  if (words != "body" || std::ranges::none_of(table.Columns(), [&](const VColumn& other) {
        return &other != &column && IsFigure(other) && WeighedPart(Words(other.name));
      })) {
    return;
  }
  for (std::string_view said :
       {"weight"sv, "how heavy"sv, "weigh"sv, "weighs"sv, "weighed"sv, "weighing"sv}) {
    if (std::ranges::find(names, said) == names.end() && !AnyColumnIs(table, column, said) &&
        !AnyColumnHoldsWord(table, said)) {
      names.emplace_back(said);
    }
  }
}

}  // namespace

void AddMeasureKindNames(const VTable& table, const VColumn& column, std::string_view words,
                         std::vector<std::string>& names) {
  if (!IsFigure(column) || words.empty()) return;
  for (const MeasureKind& kind : Kinds()) {
    if (HeadedAs(words, kind) && OnlyFigureOf(table, column, kind)) {
      AddSaid(table, column, words, kind, names);
    }
  }
  AddSwappedNames(table, column, words, names);
  AddWeightOfPart(table, column, words, names);
}

}  // namespace ks::answer
