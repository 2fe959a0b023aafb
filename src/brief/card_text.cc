// File: brief/card_text.cc
#include "brief/card_text.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>

#include <unordered_map>
#include <vector>

#include "answer/figure_names.h"
#include "base/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::brief {
namespace {

// Names longer than this written all in capitals are shouted words, not acronyms.
constexpr size_t kLongestAcronym = 4;

// Keys are in lower case because WithAcronyms lowers each word before looking it up. Only whole
// words match, so a plural needs its own entry, as "skus" has.
const std::unordered_map<std::string, std::string>& Acronyms() {
  static const auto* const kAcronyms = new std::unordered_map<std::string, std::string>{
      {"sku", "SKU"}, {"skus", "SKUs"}, {"asin", "ASIN"}, {"gst", "GST"}, {"hsn", "HSN"},
      {"id", "ID"},   {"mrp", "MRP"},   {"b2b", "B2B"},   {"b2c", "B2C"}, {"fy", "FY"},
      {"upc", "UPC"}, {"ean", "EAN"},   {"po", "PO"},     {"inr", "INR"}, {"usd", "USD"}};
  return *kAcronyms;
}

std::vector<std::string> WordsOf(std::string_view text) {
  // Runs of blanks give no empty words, so callers that join the words again also reduce the
  // blanks to single spaces.
  return absl::StrSplit(ToAbsl(text), absl::ByAnyChar(" \t\r\n\f\v"), absl::SkipEmpty());
}

// Has a capital and no small letter ("SKU", "CUSTOMER NAME").
bool AllCapitals(std::string_view text) {
  // Digits and signs do not count either way: "B2B" passes, while "123" fails for want of a
  // capital.
  bool capital = false;
  for (char c : text) {
    if (absl::ascii_islower(static_cast<unsigned char>(c))) return false;
    capital = capital || absl::ascii_isupper(static_cast<unsigned char>(c));
  }
  return capital;
}

bool Capitalised(std::string_view word) {
  // A single letter or a word with a digit, such as "Q1", does not count, so LowerName leaves it
  // as it is.
  if (word.size() < 2 || !absl::ascii_isupper(static_cast<unsigned char>(word[0]))) return false;
  for (char c : word.substr(1)) {
    if (!absl::ascii_islower(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  return absl::StrReplaceAll(text, {{ToAbsl(from), ToAbsl(to)}});
}

std::string CutEnding(std::string text, std::string_view ending) {
  // The ending must be given in lower case. A text that is nothing but the ending is kept, so the
  // result is never empty through cutting.
  if (text.size() > ending.size() && AsciiLower(text).ends_with(ending)) {
    text.resize(text.size() - ending.size());
  }
  return text;
}

}  // namespace

// Copies the template piece by piece, then tidies the commas. Inserted values are not scanned
// again, so braces inside a column's name stay as they are.
std::string FillCard(std::string_view card_template, const CardParams& params) {
  std::string out;
  size_t at = 0;
  while (at < card_template.size()) {
    const size_t open = card_template.find('{', at);
    if (open == std::string_view::npos) break;
    size_t close = open + 1;
    while (close < card_template.size() &&
           absl::ascii_islower(static_cast<unsigned char>(card_template[close])) &&
           static_cast<unsigned char>(card_template[close]) < 0x80) {
      ++close;
    }
    out.append(card_template.substr(at, open - at));
    // "{}", "{Ab}" and an unclosed "{ab" are not placeholders. Their brace is written out and the
    // scan goes on right after it.
    if (close < card_template.size() && card_template[close] == '}' && close > open + 1) {
      const auto found = params.find(std::string(card_template.substr(open + 1, close - open - 1)));
      if (found != params.end()) out += found->second;
      at = close + 1;
    } else {
      out += '{';
      at = open + 1;
    }
  }
  out.append(card_template.substr(at));

  out = ReplaceAll(std::move(out), ", vs ", " vs ");
  // Trailing commas and the blanks between them go together, so that two empty values at the
  // end leave no comma behind.
  std::string_view trimmed = TrimAsciiSpace(out);
  // "Amount, , " is trimmed to "Amount, ,", then to "Amount," and last to "Amount".
  while (trimmed.ends_with(',')) {
    trimmed.remove_suffix(1);
    trimmed = TrimAsciiSpace(trimmed);
  }
  // trimmed looks into out, so a separate string is built before out is replaced.
  out = std::string(trimmed);
  // An empty value between two commas leaves ", ,": closed up first, so that it does not
  // become ",," once " ," is.
  out = ReplaceAll(std::move(out), ", ,", ",");
  out = ReplaceAll(std::move(out), " ,", ",");
  return answer::UpperFirst(out);
}

std::string ShortPeriod(const std::optional<answer::Period>& period) {
  if (!period) return "";
  std::string text;
  // The label goes first, and the phrase is used only when the label is blank.
  for (const std::string* candidate : {&period->label, &period->phrase}) {
    if (!TrimAsciiSpace(*candidate).empty()) {
      text = *candidate;
      break;
    }
  }
  constexpr std::string_view kSoFar = " so far";
  const size_t so_far = text.find(" so far (");
  // Keeps the words and drops the dates: "This FY so far (1 Apr to 10 May)" gives "This FY so
  // far".
  if (so_far != std::string::npos && so_far > 0) return text.substr(0, so_far + kSoFar.size());
  const size_t open = text.rfind('(');
  const size_t close = text.rfind(')');
  if (open != std::string::npos && close != std::string::npos && open < close) {
    // The last pair of parentheses counts: "Last quarter (1 Jan to 31 Mar)" gives "1 Jan to 31
    // Mar".
    return text.substr(open + 1, close - open - 1);
  }
  return text;
}

std::string CountName(const answer::VTable& table, std::string_view source_name) {
  std::string name = AsciiLower(TrimAsciiSpace(table.label));
  if (absl::StrContains(name, '.') || absl::StrContains(name, '_')) {
    name = AsciiLower(TrimAsciiSpace(source_name));
  }
  const size_t words = WordsOf(name).size();
  // The dot is tested again because the source's name may itself be a file name: "report.xls" ends
  // in "s" but is no plural. "Orders" gives "Number of orders", and a name of three words gives
  // "Number of rows".
  if (words >= 1 && words <= 2 && absl::EndsWith(name, "s") && !absl::StrContains(name, '.')) {
    return "Number of " + name;
  }
  return "Number of rows";
}

std::string WithAcronyms(std::string_view text) {
  std::vector<std::string> words = WordsOf(text);
  for (std::string& word : words) {
    const auto found = Acronyms().find(AsciiLower(word));
    if (found != Acronyms().end()) word = found->second;
  }
  return absl::StrJoin(words, " ");
}

std::string LowerName(std::string_view text) {
  if (text.empty()) return "";
  // Shouted text skips the acronym step and is lowered whole, so "CUSTOMER ID" becomes "customer
  // id". "GST" is short enough to stay.
  const bool shouted = AllCapitals(text) && text.size() > kLongestAcronym;
  std::string name = shouted ? std::string(text) : WithAcronyms(text);
  if (AllCapitals(name) && name.size() > kLongestAcronym) return AsciiLower(name);
  std::vector<std::string> words = WordsOf(name);
  for (std::string& word : words) {
    // Only words with one leading capital are lowered, so in "Order ID" the acronym survives and
    // the result is "order ID".
    if (Capitalised(word)) word = AsciiLower(word);
  }
  return absl::StrJoin(words, " ");
}

std::string PluralWords(std::string_view text) {
  if (text.empty()) return "";
  // A small "s" is added directly, so an acronym keeps its capitals.
  if (AllCapitals(text)) return std::string(text) + "s";
  return answer::Plural(text);
}

std::string GroupWord(const answer::VColumn& column) {
  std::string name = answer::TrimIdWord(column.chat);
  // The blank in front keeps a column called just "Name" whole.
  name = CutEnding(std::move(name), " name");
  name = CutEnding(std::move(name), " names");
  return LowerName(name);
}

std::string GroupsWord(const answer::VColumn& column) {
  const std::string word = GroupWord(column);
  const size_t of = word.find(" of ");
  // The plural goes on the noun before "of": "type of sale" gives "types" plus " of sale".
  if (of != std::string::npos && of > 0) return PluralWords(word.substr(0, of)) + word.substr(of);
  return PluralWords(word);
}

}  // namespace ks::brief
