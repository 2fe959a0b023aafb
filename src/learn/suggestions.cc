/*
 * Turns a stored review item into a list of fixes a person can choose from. ReadItem parses the
 * two stored JSON texts leniently into an ItemReading, and Suggest works from that reading.
 * Suggest first offers to save a verified answer or query, then, when both the assumed and the
 * corrected choices are present, compares them and lets the Add helpers append rules and words to
 * one shared list. Words the parser could not place in the question drive the period and measure
 * hints. SuggestionToJson writes a single suggestion out.
 */
#include "learn/suggestions.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include "answer/filter_values.h"
#include "answer/period_phrases.h"
#include "answer/question_compare.h"
#include "answer/reader.h"
#include "base/strings.h"
#include "learn/learner.h"
#include "logging/text_util.h"

namespace ks::learn {
namespace {

using answer::Choices;

// Returns a pointer into `object`, valid only while that object lives unchanged. Anything that is
// not an object gives null, which is how a text that failed to parse ends up as empty fields.
const nlohmann::json* FieldOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string TextField(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = FieldOf(object, key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// 0 stands for no id; a missing field, a string and a fraction all give it.
int64_t IdField(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = FieldOf(object, key);
  return value != nullptr && value->is_number_integer() ? value->get<int64_t>() : 0;
}

// Stored choices are raw JSON inside the object; read them leniently.
std::optional<Choices> ChoicesField(const nlohmann::json& object) {
  const nlohmann::json* value = FieldOf(object, "choices");
  if (value == nullptr) return std::nullopt;
  // The choices may be stored as a string holding JSON or as a nested object. Dumping the object
  // lets the same reader handle both.
  return answer::ChoicesFromJSON(value->is_string() ? value->get<std::string>() : value->dump());
}

Suggestion RuleSuggestion(std::string label, answer::RuleMachine rule) {
  // The sentence is made from the rule before the rule is moved into the fix; swapping these lines
  // would read a moved-from object.
  Fix fix{.kind = "rule", .sentence = RuleSentence(rule)};
  fix.rule = std::move(rule);
  return {.label = std::move(label), .detail = {}, .fix = std::move(fix)};
}

bool PeriodChanged(const Choices& corrected, const Choices& assumed) {
  // A correction that has no period offers nothing to make a rule from, even if the assumed
  // reading had one. Only the dates are compared, so a different label for the same days is no
  // change.
  if (!corrected.period) return false;
  if (!assumed.period) return true;
  return corrected.period->start != assumed.period->start ||
         corrected.period->end != assumed.period->end;
}

void AddPeriodRules(const Choices& corrected, const Choices& assumed, const answer::Parsed& parsed,
                    const answer::Calendar& calendar, std::vector<Suggestion>& out) {
  if (!PeriodChanged(corrected, assumed)) return;
  const std::string& phrase = corrected.period->phrase;
  // The rule stores the phrase and not the dates, so a phrase the calendar cannot read would be
  // useless in it. PeriodPhrase can fall back to such a label.
  if (phrase.empty() || !answer::Resolve(calendar, phrase)) return;
  // Nothing tells which unplaced word meant the period, so each gets its own suggestion and the
  // person picks.
  for (const std::string& leftover : parsed.leftover) {
    const std::string word = logging::internal::Lower(leftover);
    out.push_back(
        RuleSuggestion(absl::StrFormat("Add a rule: \u201c%s\u201d means %s", word, phrase),
                       answer::RuleMachine{.kind = "word", .word = word, .phrase = phrase}));
  }
  // If the question did name a period, a default would not explain the difference.
  if (parsed.periods.empty()) {
    out.push_back(RuleSuggestion("Add a rule: questions without a period mean " + phrase,
                                 answer::RuleMachine{.kind = "default_period", .phrase = phrase}));
  }
}

// Values are compared by position, so the same values in another order count as a different
// filter. Where a filter came from is not compared.
bool SameFilter(const answer::Filter& a, const answer::Filter& b) {
  if (!absl::EqualsIgnoreCase(a.column, b.column) || a.op != b.op) return false;
  if (a.values.size() != b.values.size()) return false;
  for (size_t value_idx = 0; value_idx < a.values.size(); ++value_idx) {
    if (answer::ValueText(a.values[value_idx]) != answer::ValueText(b.values[value_idx])) {
      return false;
    }
  }
  return true;
}

// Only filters that leave rows out make a rule: an "=" filter is a question's own choice.
void AddFilterRules(const Choices& corrected, const Choices& assumed,
                    std::vector<Suggestion>& out) {
  for (const answer::Filter& filter : corrected.filters) {
    // A filter the assumed reading already had was not part of the correction.
    const bool known = std::any_of(assumed.filters.begin(), assumed.filters.end(),
                                   [&](const answer::Filter& f) { return SameFilter(f, filter); });
    if (known || (filter.op != "!=" && filter.op != "not_in")) continue;
    // Copies only the column, operator and values; the origin mark belongs to the answer and not
    // to a lasting rule.
    answer::Filter kept{.column = filter.column, .op = filter.op, .values = filter.values};
    answer::RuleMachine rule{.kind = "default_filter", .table = corrected.table, .filter = kept};
    std::string sentence = RuleSentence(rule);
    out.push_back(RuleSuggestion("Add a rule: " + sentence, std::move(rule)));
  }
}

void AddMeasureWords(const Choices& corrected, const Choices& assumed, const answer::Parsed& parsed,
                     std::vector<Suggestion>& out) {
  if (corrected.measures.empty() || assumed.measures.empty()) return;
  // Only the first measure on each side is compared, so changes to later measures give no
  // suggestion.
  const answer::Measure& meant = corrected.measures.front();
  const answer::Measure& had = assumed.measures.front();
  // Same column and same saved measure means no word was misread; a change of the aggregate alone
  // also stops here.
  if (meant.column == had.column && meant.measure_id == had.measure_id) return;
  // The column name is shown only when there is neither a saved measure nor a name to show.
  const std::string shown = meant.measure_id == 0 && meant.name.empty() ? meant.column : meant.name;
  for (const std::string& leftover : parsed.leftover) {
    Fix fix{.kind = "word", .word = logging::internal::Lower(leftover)};
    // A fix points either to a saved measure by id or to a table and column, never to both.
    if (meant.measure_id != 0) {
      fix.measure_id = meant.measure_id;
    } else {
      fix.table = corrected.table;
      fix.column = meant.column;
    }
    // The label reads fix.word before fix is moved; the braces guarantee this left-to-right order,
    // so .label must stay ahead of .fix.
    out.push_back({.label = absl::StrFormat("Add a word: \u201c%s\u201d means %s", fix.word, shown),
                   .detail = {},
                   .fix = std::move(fix)});
  }
}

}  // namespace

ItemReading ReadItem(std::string_view assumed_json, std::string_view fix_json) {
  // The false argument turns off exceptions: bad text gives a discarded value, which FieldOf
  // treats as not an object. One broken text therefore does not spoil the fields read from the
  // other.
  const nlohmann::json assumed = nlohmann::json::parse(assumed_json, nullptr, false);
  const nlohmann::json fix = nlohmann::json::parse(fix_json, nullptr, false);
  return {.question = TextField(assumed, "question"),
          .headline = TextField(assumed, "headline"),
          .assumed_choices = ChoicesField(assumed),
          .assumed_sql = TextField(assumed, "sql"),
          .assumed_answer_id = IdField(assumed, "answer_id"),
          .corrected_choices = ChoicesField(fix),
          .corrected_answer_id = IdField(fix, "answer_id"),
          .corrected = TextField(fix, "headline")};
}

nlohmann::ordered_json SuggestionToJson(const Suggestion& suggestion) {
  // The ordered JSON type keeps the keys in insertion order: label, detail if there is one, then
  // fix.
  nlohmann::ordered_json json = {{"label", suggestion.label}};
  if (!suggestion.detail.empty()) json["detail"] = suggestion.detail;
  json["fix"] = FixToJson(suggestion.fix);
  return json;
}

std::vector<Suggestion> Suggest(const Learner& learner, const Context& ctx,
                                const ItemReading& reading, int64_t source_id) {
  std::vector<Suggestion> out;
  // A corrected reading takes precedence. The query branch serves items with no correction whose
  // answer exists only as SQL, and it offers that SQL as the starting text to edit.
  if (reading.corrected_choices) {
    out.push_back({.label = "Save the corrected answer as verified",
                   .detail = StrCat(learner.services().desktop ? "Asking" : "Everyone asking",
                                    " this question (or the same in other words) gets this answer, "
                                    "with the Verified badge."),
                   .fix = {.kind = "verified",
                           .question = reading.question,
                           .choices = reading.corrected_choices}});
  } else if (!reading.assumed_choices && !reading.assumed_sql.empty()) {
    out.push_back(
        {.label = "Save a corrected query as verified",
         .detail = "This answer was written as a query. Correct the query (it is "
                   "checked by the safety layer) and save it as verified.",
         .fix = {.kind = "verified", .question = reading.question, .sql = reading.assumed_sql}});
  }
  // The remaining hints come from the difference between the two readings, so both are needed.
  if (!reading.corrected_choices || !reading.assumed_choices) return out;

  std::optional<answer::Vocab> vocab;
  try {
    vocab = learner.services().vocab_for(ctx, source_id);
  } catch (const std::exception&) {  // Best effort: without a vocabulary there are fewer hints.
    return out;
  }
  const answer::Calendar calendar = learner.services().calendar(ctx);
  // The question is parsed again with the current vocabulary, so a word that has been taught since
  // no longer counts as left over.
  const answer::Parsed parsed = answer::Parse(*vocab, reading.question, calendar);
  const Choices& corrected = *reading.corrected_choices;
  const Choices& assumed = *reading.assumed_choices;
  // The order of these calls is the order of the list: periods, filters, then measure words.
  // Filter rules need no parse result, as they depend only on the two sets of choices.
  AddPeriodRules(corrected, assumed, parsed, calendar, out);
  AddFilterRules(corrected, assumed, out);
  AddMeasureWords(corrected, assumed, parsed, out);
  return out;
}

}  // namespace ks::learn
