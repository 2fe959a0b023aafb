#include "answer/figure_names.h"

#include <unicode/uchar.h>

#include <array>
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
constexpr std::array kAggregationWords = {
    AggWord{"sum", "total"},
    AggWord{"count", "count"},
    AggWord{"count_distinct", "number of different"},
    AggWord{"avg", "average"},
    AggWord{"median", "median"},
    AggWord{"min", "smallest"},
    AggWord{"max", "largest"},
};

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

}  // namespace

std::optional<std::string_view> AggregationLabel(std::string_view agg) {
  for (const AggWord& entry : kAggregationWords) {
    if (entry.agg == agg) return entry.word;
  }
  return std::nullopt;
}

std::string DefaultMeasureName(const Measure& measure, const VTable& table) {
  const std::string chat = ChatOf(&table, measure.column);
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
    const std::string words = Words(table.name);
    name = IsShortPlainName(words) ? "number of " + words : "rows";
  } else if (measure.agg == "count") {
    name = "count of " + chat;
  } else if (measure.agg == "count_distinct" && !measure.grain.empty()) {
    name = measure.grain + "s";
  } else if (measure.agg == "count_distinct") {
    name = Plural(TrimIdWord(chat));
  } else {
    name = chat;
  }
  if (!measure.per.empty()) name += " per " + TrimIdWord(ChatOf(&table, measure.per));
  if (!measure.over.empty()) name += " per " + ChatOf(&table, measure.over);
  return UpperFirst(name);
}

std::string MeasureDefinition(const Measure& measure, const VTable& table) {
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
    how = StrCat("the ", AggregationLabel(measure.agg).value_or(measure.agg), " ",
                 Described(table, measure.column));
  }
  if (!measure.per.empty()) {
    how += ", divided by the number of different " + Described(table, measure.per);
  }
  if (!measure.over.empty()) how += ", divided by the total of " + Described(table, measure.over);
  return StrCat(measure.name, " = ", how, " in ", table.label);
}

std::string TrimIdWord(std::string_view text) {
  for (std::string_view ending : kIdWords) {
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

std::string Plural(std::string_view word) {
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
  if (first == kReplacementChar) return std::string(text);
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(first))));
  out.append(text.substr(size));
  return out;
}

std::string UpperFirst(std::string_view text) {
  if (text.empty()) return "";
  size_t size = 0;
  const char32_t first = DecodeRune(text, &size);
  if (first == kReplacementChar) return std::string(text);
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(first))));
  out.append(text.substr(size));
  return out;
}

}  // namespace ks::answer
