// File: brief/suggest_prompt.cc
#include "brief/suggest_prompt.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "answer/assembly/templates.h"
#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/text.h"
#include "brief/choose.h"
#include "brief/profile.h"
#include "live/answerkit/masking.h"

namespace ks::brief {
namespace {

// Builds the text sent to the language model and turns its reply back into a list of questions.
// SuggestPrompt picks up to three tables that have a measure column, writes each through
// DescribeTable, and adds the instructions and the questions already on the page. ReadSuggestions
// works the other way: it cuts the JSON list out of the reply, takes its texts through Texts, and
// drops blanks, long texts and repeats. No state is kept between the two.
constexpr size_t kMostTables = 3;
constexpr size_t kMostSamples = 12;
constexpr size_t kMostValueChars = 40;
constexpr size_t kMostProposals = 10;
constexpr size_t kMostProposalBytes = 200;

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// The first `n` characters of `text`.
std::string FirstChars(std::string_view text, size_t n) {
  // Moves on by the byte size DecodeRune reports, so the cut falls between characters and not
  // inside a multi-byte one. A shorter text comes back whole.
  size_t at = 0;
  for (size_t i = 0; i < n && at < text.size(); ++i) {
    size_t size = 0;
    DecodeRune(text.substr(at), &size);
    at += size;
  }
  return std::string(text.substr(0, at));
}

bool MeasureColumn(const answer::VColumn& column) {
  // Being a number is not enough: a visible numeric column with neither of these meanings nor the
  // measure role does not count, and a table with only such columns stays out of the prompt.
  return !column.hidden && column.kind == "number" &&
         (column.semantic == "money" || column.semantic == "quantity" || column.role == "measure");
}

// "number; money; main measure".
std::string Description(const answer::VColumn& column) {
  // Any kind other than number and date is described as text.
  std::vector<std::string> parts = {column.kind == "number" ? "number"
                                    : column.kind == "date" ? "date"
                                                            : "text"};
  if (!column.semantic.empty()) parts.push_back(absl::StrReplaceAll(column.semantic, {{"_", " "}}));
  if (!column.role.empty()) parts.push_back(column.is_main ? "main " + column.role : column.role);
  return absl::StrJoin(parts, "; ");
}

std::string Quoted(const std::string& value) {
  // Doubling the inner quote keeps the end of a value clear: men's becomes 'men''s'.
  return "'" + absl::StrReplaceAll(value, {{"'", "''"}}) + "'";
}

void DescribeTable(const answer::VTable& table, bool values, std::string& out) {
  absl::StrAppend(&out, "Table ", Quote(table.label));
  if (table.rows > 0) absl::StrAppend(&out, " (about ", table.rows, " rows)");
  out += ":\n";
  for (const answer::VColumn& column : table.Columns()) {
    // These columns are left out by name as well as by value, so the model is not led to ask about
    // them.
    if (column.hidden || Personal(column) || column.role == "id") continue;
    absl::StrAppend(&out, "  - ", column.chat, " (", Description(column), ")");
    // Without this flag the columns are still described, and only their sample values are held
    // back.
    if (values) {
      std::vector<std::string> shown;
      for (const std::string& value : SuggestValues(column)) shown.push_back(Quoted(value));
      if (!shown.empty()) absl::StrAppend(&out, " values: ", absl::StrJoin(shown, ", "));
    }
    out += "\n";
  }
  out += "\n";
}

// The texts of a decoded list: strings, else the first text of "question", "q" or "text".
std::vector<std::string> Texts(const nlohmann::json& list) {
  std::vector<std::string> texts;
  // An empty list has to return here, since all_of is true for no elements. get_ref throws when
  // the value is not an array.
  if (list.get_ref<const nlohmann::json::array_t&>().empty()) return texts;
  if (std::all_of(list.begin(), list.end(), [](const auto& v) { return v.is_string(); })) {
    for (const auto& value : list) texts.push_back(value.template get<std::string>());
    return texts;
  }
  if (!std::all_of(list.begin(), list.end(), [](const auto& v) { return v.is_object(); })) {
    throw InvalidArgument("a list of texts or objects was expected");
  }
  for (const auto& object : list) {
    // The order of the keys decides: {"q": "A", "text": "B"} gives "A". An object with no string
    // under any of the three adds nothing and is not an error.
    for (const char* key : {"question", "q", "text"}) {
      if (auto it = object.find(key); it != object.end() && it->is_string()) {
        texts.push_back(it->template get<std::string>());
        break;
      }
    }
  }
  return texts;
}

}  // namespace

std::vector<std::string> SuggestValues(const answer::VColumn& column) {
  static const std::set<std::string> kNotShown = {"order", "person", "product", "customer"};
  // The limit is on the samples as stored, before blanks go. A column with 13 samples shows none,
  // rather than its first 12.
  if (column.kind != "text" || Personal(column) || column.samples.empty() ||
      column.samples.size() > kMostSamples || kNotShown.contains(column.semantic)) {
    return {};
  }
  std::vector<std::string> values;
  for (const std::string& sample : column.samples) {
    std::string value(absl::StripAsciiWhitespace(sample));
    if (value.empty()) continue;
    // Length is counted in characters, not bytes. A value of 41 characters becomes its first 40
    // and the ellipsis; one of exactly 40 is left alone.
    if (CountRunes(value) > kMostValueChars) value = FirstChars(value, kMostValueChars) + "…";
    values.push_back(std::move(value));
  }
  return values;
}

std::string SuggestPrompt(const answer::Vocab& vocab, const std::vector<HomeCard>& cards,
                          const PromptBusiness& business) {
  // The clamp keeps both month lookups inside the array. A start of 4 gives index 3, April, and (4
  // + 10) % 12 = 2, March; a start of 1 gives January and index 11, December.
  const int start = std::clamp(business.fy_start, 1, 12);
  std::string out = absl::StrFormat(
      "The data source %s of a business in %s (amounts in %s (%s) unless a column says "
      "otherwise; the financial year runs %s to %s).\n\n",
      Quote(vocab.source_name), business.region, business.currency, business.symbol,
      kMonths[start - 1], kMonths[(start + 10) % 12]);
  std::optional<answer::MainMeasureOf> main = answer::MainMeasure(vocab);
  // When neither call finds a measure, the tables are ordered with a null main table.
  if (!main) main = AnyMeasure(vocab);
  size_t written = 0;
  for (const answer::VTable* table : TablesByRelevance(vocab, main ? main->table : nullptr)) {
    // Counts the tables described, not those looked at, so a table without a measure column does
    // not use up a place.
    if (written == kMostTables) break;
    const auto& columns = table->Columns();
    if (std::none_of(columns.begin(), columns.end(), MeasureColumn)) continue;
    DescribeTable(*table, business.values, out);
    ++written;
  }
  out +=
      "Suggest 8 short questions (at most 12 words each) that a sales or business person of this "
      "company would ask of this data, in their own everyday words, using the column names "
      "above. Each question must be answered by ONE figure from ONE table — a total, a count or "
      "an average of one column — optionally split by one column, kept to some values, ranked "
      "(top or bottom 5 or 10), over a period such as \"last quarter\", \"last month\", \"last "
      "12 months\" or \"this FY so far\", or compared with the period before. Mix the kinds: "
      "rankings, trends by month, shares, comparisons. Never ask about columns that are not "
      "listed.\n";
  if (!cards.empty()) {
    out += "These are already on the home page; do not repeat them:\n";
    for (const HomeCard& card : cards) absl::StrAppend(&out, "  - ", card.question, "\n");
  }
  out += "\nAnswer with a JSON array of the questions (strings) only.";
  return out;
}

std::vector<std::string> ReadSuggestions(std::string_view reply) {
  // Models often wrap the list in prose or a code fence; the outermost brackets cut that away. A
  // "]" that comes before the first "[" with none after it is refused as no list.
  const size_t open = reply.find('[');
  const size_t close = reply.rfind(']');
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) {
    throw InvalidArgument("the model did not answer with a list");
  }
  std::vector<std::string> texts;
  try {
    texts = Texts(nlohmann::json::parse(reply.substr(open, close - open + 1)));
  } catch (const std::exception& e) {  // nlohmann's parse and type errors, and a mixed list
    // The error thrown by Texts for a mixed list is caught here too, so callers meet a single
    // error type with the reason inside.
    throw InvalidArgument(absl::StrCat("the model's list could not be read: ", e.what()));
  }
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& text : texts) {
    // The limit applies to texts kept, so blanks, long texts and repeats do not count towards it.
    if (out.size() == kMostProposals) break;
    std::string trimmed(absl::StripAsciiWhitespace(text));
    if (trimmed.empty() || trimmed.size() > kMostProposalBytes) continue;
    // The normal form is used only to compare; the first wording met is the one returned, as the
    // model wrote it.
    if (!seen.insert(answer::NormaliseQuestion(trimmed)).second) continue;
    out.push_back(std::move(trimmed));
  }
  return out;
}

}  // namespace ks::brief
