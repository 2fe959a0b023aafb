/*
 * Turns a measure's aggregation, columns and table into the name and definition shown to the user.
 * DefaultMeasureName and MeasureDefinition both pick a wording by aggregation and then append the
 * divisors; they look columns up in the table and fall back to the column's name as words.
 * CountedThings reads back the "Number of ..." names that DefaultMeasureName writes, so that
 * wording must stay the same in both. The plural, id-word and first-letter helpers below serve
 * these functions and keep no state, so calls may come in any order.
 */
#include "answer/figure_names.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "answer/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

struct AggWord {
  std::string_view agg;
  std::string_view word;
};
// MeasureDefinition reads these words through AggregationLabel, but DefaultMeasureName spells out
// its own "average", "largest" and so on, so a changed word has to be changed in both places.
constexpr std::array kAggregationWords = {
    AggWord{"sum", "total"},
    AggWord{"count", "count"},
    AggWord{"count_distinct", "number of different"},
    AggWord{"avg", "average"},
    AggWord{"median", "median"},
    AggWord{"min", "smallest"},
    AggWord{"max", "largest"},
};

// The longest file extension taken off a table's label ("xlsx", "parquet").
constexpr size_t kLongestExtension = 7;

// Each ending starts with a space so that only a whole last word matches: "customer id" is
// trimmed, "paid" is not.
constexpr std::array<std::string_view, 5> kIdWords = {" id", " code", " no", " number", " key"};

// The chat name, with " (meaning)" when the column has a meaning.
std::string Described(const VTable& table, std::string_view column_name) {
  const VColumn* column = table.Column(column_name);
  if (column == nullptr) return Words(column_name);
  if (column->meaning.empty()) return column->chat;
  return StrCat(column->chat, " (", column->meaning, ")");
}

// One or two words of the letters a to z.
bool IsShortPlainName(std::string_view words) {
  // `before` starts as a blank so that a leading space is refused by the same test as a double
  // one; the final check refuses a trailing space and empty text.
  int spaces = 0;
  char before = ' ';
  for (char c : words) {
    if (c == ' ') {
      if (before == ' ') return false;
      ++spaces;
    } else if (c < 'a' || c > 'z') {
      return false;
    }
    before = c;
  }
  return !words.empty() && before != ' ' && spaces <= 1;
}

// True for a word that reads as the plural of a noun ("orders", "sea ports"), not a mass noun
// or a singular ("weather", "status", "logistics").
bool EndsInPlural(std::string_view words) {
  // Words such as "logistics" pass the regular plural test, so they are refused here.
  return EndsInRegularPlural(words) && !words.ends_with("ics");
}

// What a row of the table is called when its rows are counted: the table's name or label when
// it is a short plain plural ("orders"), else "rows". A singular name ("weather") says what
// the table is about, not what one row is.
std::string CountedRowsWord(const VTable& table) {
  // A file's table is labelled with the file's name: "flights.csv" says flights.
  std::string_view label = table.label;
  // A dot in first place is not taken as the start of an extension, since cutting there would
  // leave an empty label.
  if (const size_t dot = label.rfind('.'); dot != std::string_view::npos && dot > 0) {
    const std::string_view extension = label.substr(dot + 1);
    // Only a short ending made of letters is cut: "flights.csv" becomes "flights", while
    // "sales.2024" keeps its ending.
    if (!extension.empty() && extension.size() <= kLongestExtension &&
        std::all_of(extension.begin(), extension.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
      label = label.substr(0, dot);
    }
  }
  // The table's own name is tried first; the label counts only when the name is no short plain
  // plural.
  for (const std::string& words : {Words(table.name), Lower(Words(label))}) {
    if (IsShortPlainName(words) && EndsInPlural(words)) return words;
  }
  return "rows";
}

}  // namespace

std::optional<std::string_view> AggregationLabel(std::string_view agg) {
  for (const AggWord& entry : kAggregationWords) {
    if (entry.agg == agg) return entry.word;
  }
  return std::nullopt;
}

namespace {

// The words of a measure's column, or of the figure a row's columns work out to ("gold + silver
// + bronze", "end - start").
std::string FigureWords(const Measure& measure,
                        const std::function<std::string(std::string_view)>& words_of) {
  // The caller supplies `words_of`, so the same sum or difference can be written with chat names
  // for a display name and with meanings for a definition.
  std::string words = words_of(measure.column);
  for (const std::string& part : measure.plus) StrAppend(&words, " + ", words_of(part));
  if (!measure.less.empty()) StrAppend(&words, " - ", words_of(measure.less));
  return words;
}

}  // namespace

// A sum, like an unknown aggregation, is named by its column words alone. For a distinct count the
// id word is trimmed before the plural is made, because "customer ids" would no longer end in "
// id".
std::string DefaultMeasureName(const Measure& measure, const VTable& table) {
  const std::string chat = FigureWords(measure, [&](std::string_view column) {
    // ChatOf returns a known column's chat name even when it is empty, hence the second fallback
    // to the column's name as words.
    const std::string chat = ChatOf(&table, column);
    return chat.empty() ? Words(column) : chat;
  });
  std::string name;
  if (measure.agg == "avg") {
    name = "average " + chat;
  } else if (measure.agg == "median") {
    name = "median " + chat;
  } else if (measure.agg == "max") {
    name = "largest " + chat;
  } else if (measure.agg == "min") {
    name = "smallest " + chat;
  } else if (measure.agg == "count" && measure.column == "*") {
    name = "number of " + CountedRowsWord(table);
  } else if (measure.agg == "count") {
    name = "count of " + chat;
  } else if (measure.agg == "count_distinct" && !measure.grain.empty()) {
    name = "number of " + measure.grain + "s";
  } else if (measure.agg == "count_distinct") {
    // "Number of customers was 12.", never "Customers was 12.".
    name = "number of " + LowerFirst(Plural(TrimIdWord(chat)));
  } else {
    name = chat;
  }
  // A distinct count has already used the grain as the thing it counts, so its divisor is named by
  // the `per` column instead.
  if (!measure.per.empty() && !measure.grain.empty() && measure.agg != "count_distinct") {
    name += " per " + measure.grain;
  } else if (!measure.per.empty()) {
    name += " per " + TrimIdWord(ChatOf(&table, measure.per));
  }
  if (!measure.over.empty()) name += " per " + ChatOf(&table, measure.over);
  return UpperFirst(name);
}

std::optional<std::string> CountedThings(std::string_view name, bool one) {
  // The first letter is left out because it is compared separately, in either case.
  constexpr std::string_view kNumberOf = "umber of ";
  // The length test comes first: it makes reading name[0] valid and ensures that at least one
  // character follows "Number of ".
  if (name.size() <= kNumberOf.size() + 1 || (name[0] != 'N' && name[0] != 'n') ||
      name.substr(1, kNumberOf.size()) != kNumberOf) {
    return std::nullopt;
  }
  const std::string_view things = name.substr(1 + kNumberOf.size());
  if (!one) return std::string(things);
  // Only the last word is made singular: in "sea ports" it starts at 4, which gives "sea port".
  const size_t last = things.rfind(' ') == std::string_view::npos ? 0 : things.rfind(' ') + 1;
  const std::string_view before = things.substr(0, last);
  const std::string_view word = things.substr(last);
  static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
      {"people", "person"}, {"men", "man"}, {"women", "woman"}, {"children", "child"}};
  for (const auto& [plural, singular] : kIrregular) {
    if (word == plural) return StrCat(before, singular);
  }
  if (word.size() > 3 && word.ends_with("ies")) {
    return StrCat(before, word.substr(0, word.size() - 3), "y");
  }
  // These endings lose "es" and must be tested before the plain "s" rule, which would turn "boxes"
  // into "boxe".
  if (word.ends_with("sses") || word.ends_with("shes") || word.ends_with("ches") ||
      word.ends_with("xes")) {
    return StrCat(before, word.substr(0, word.size() - 2));
  }
  if (word.size() > 1 && word.ends_with('s') && !word.ends_with("ss")) {
    return StrCat(before, word.substr(0, word.size() - 1));
  }
  return std::string(things);
}

std::string MeasureDefinition(const Measure& measure, const VTable& table) {
  const bool of_row = !measure.plus.empty() || !measure.less.empty();
  // This lambda hides the function of the same name, so the calls inside are qualified. It
  // replaces only the measure's own column with the whole row figure, as in "the total of (gold +
  // silver) of each row"; other columns are described singly.
  const auto Described = [&](const VTable& of, std::string_view column) {
    if (!of_row || column != measure.column) return answer::Described(of, column);
    return StrCat(
        "(",
        FigureWords(measure, [&](std::string_view part) { return answer::Described(of, part); }),
        ") of each row");
  };
  std::string how;
  if (measure.agg == "sum") {
    how = "the total of " + Described(table, measure.column);
  } else if (measure.agg == "count" && measure.column == "*") {
    how = "the number of rows of " + table.label;
  } else if (measure.agg == "count") {
    how = StrCat("the number of ", Described(table, measure.column), " values");
  } else if (measure.agg == "count_distinct" && !measure.grain.empty()) {
    how = StrCat("the number of different ", measure.grain, "s of ",
                 Described(table, measure.column));
  } else if (measure.agg == "count_distinct") {
    how = "the number of different " + Described(table, measure.column);
  } else {
    // Average, median, smallest and largest arrive here; an aggregation without a label is shown
    // by its own name.
    how = StrCat("the ", AggregationLabel(measure.agg).value_or(measure.agg), " ",
                 Described(table, measure.column));
  }
  if (!measure.per.empty() && !measure.grain.empty() && measure.agg != "count_distinct") {
    how += StrCat(", divided by the number of different ", measure.grain, "s of ",
                  Described(table, measure.per));
  } else if (!measure.per.empty()) {
    how += ", divided by the number of different " + Described(table, measure.per);
  }
  if (!measure.over.empty()) how += ", divided by the total of " + Described(table, measure.over);
  if (!measure.weight.empty()) {
    how += ", each row counted as many times as its " + Described(table, measure.weight);
  }
  return StrCat(measure.name, " = ", how, " in ", table.label);
}

std::string TrimIdWord(std::string_view text) {
  for (std::string_view ending : kIdWords) {
    // The strict comparison keeps a text that is nothing but the ending from becoming empty.
    if (text.size() > ending.size() && text.ends_with(ending)) {
      return std::string(text.substr(0, text.size() - ending.size()));
    }
  }
  return std::string(text);
}

std::string ChatOf(const VTable* table, std::string_view column) {
  if (table != nullptr) {
    if (const VColumn* found = table->Column(column)) return found->chat;
  }
  return Words(column);
}

bool EndsInRegularPlural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") &&
         !word.ends_with("is");
}

std::string Plural(std::string_view word) {
  // A word already ending in "s" is returned as it is, so a plural is not doubled.
  if (word.ends_with("s")) return std::string(word);
  // "city" -> "cities", but a vowel before the "y" keeps it: "day" -> "days", "key" -> "keys".
  if (word.ends_with("y") &&
      (word.size() < 2 ||
       std::string_view("aeiou").find(word[word.size() - 2]) == std::string_view::npos)) {
    return StrCat(word.substr(0, word.size() - 1), "ies");
  }
  if (word.ends_with("sh") || word.ends_with("ch") || word.ends_with("x")) {
    return StrCat(word, "es");
  }
  return StrCat(word, "s");
}

std::string LowerFirst(std::string_view text) {
  if (text.empty()) return "";
  if (text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z') return std::string(text);
  size_t size = 0;
  const char32_t first = DecodeRune(text, &size);
  // Text that does not decode is returned byte for byte, not rewritten with a replacement
  // character.
  if (first == kReplacementChar) return std::string(text);
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(first))));
  // `size` is the byte length of the decoded letter; the text is rebuilt because the converted
  // letter may take a different number of bytes.
  out.append(text.substr(size));
  return out;
}

std::string UpperFirst(std::string_view text) {
  if (text.empty()) return "";
  size_t size = 0;
  const char32_t first = DecodeRune(text, &size);
  if (first == kReplacementChar) return std::string(text);
  std::string out;
  // The mapping is one character to one, so a letter without a single capital, such as "ß", stays.
  AppendUtf8(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(first))));
  out.append(text.substr(size));
  return out;
}

}  // namespace ks::answer
