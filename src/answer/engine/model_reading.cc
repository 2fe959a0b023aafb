// The reading prompt, the JSON inside a reply and the choices made from it.
#include "answer/engine/model_reading.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/period_phrases.h"
#include "answer/prompt_quote.h"
#include "answer/words.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// Builds the system prompt for one question, digs the JSON object out of the model's answer and
// turns that object into Choices. ReadingPrompt puts the tables, measures, rules, dates and
// examples after fixed instructions. FindJson vets the reply's shape, so that ChoicesFromReply can
// walk its arrays without testing their types again. The steps share no mutable state; wording
// ties them together: the keys the instructions name are looked up later, and the date phrases
// printed by DatesSection are matched by PeriodOf. The first and last step therefore need the same
// question and Parsed.
constexpr size_t kMaxTables = 25;

// The keys in this template are looked up by literal name in TypesHold, FiltersOf and
// ChoicesFromReply. A key renamed only here would read as absent there, and the choice it carries
// would be dropped without an error.
constexpr char kInstructions[] =
    R"(You read business questions into a fixed set of choices for Kestrane, an analytics product. You never write SQL: you pick a table, columns and simple aggregations, and Kestrane writes the query.

Reply with ONE JSON object and nothing else:
{"fits": true,
 "table": "<one table from the list, exactly as written>",
 "measures": [{"column": "<column, or * to count rows>", "agg": "<sum|count|count_distinct|avg|min|max>", "per": "<optional column: divide by the number of different values of it>", "name": "<short name for the figure>"}],
 "group_by": [{"column": "<column>", "grain": "<for a date column only: day|week|month|quarter|fy|year>"}],
 "filters": [{"column": "<column>", "op": "<=|!=|in|not_in|>|>=|<|<=|between|contains|is_null|not_null>", "values": ["<value>"]}],
 "date_column": "<the date column the period applies to, or null>",
 "period": "<one phrase from 'Dates in the question', copied exactly, or null>",
 "compare_to": "<another phrase from that list, or previous period, or same period last year, or null>",
 "share_of": [<filters picking out the part, when the question asks what share or percentage of the whole a part is>],
 "top": {"n": <number>, "order": "<desc|asc>"} or null,
 "output": "<number|ranking|trend|comparison|change|share|list>",
 "list_columns": ["<columns to show, for a list of rows without adding anything up>"],
 "sort": {"column": "<column>", "desc": true} or null}

When the choices cannot express the question, reply {"fits": false, "reason": "<why>"}. That is the case for:
- columns from two or more tables that no single table or view has together (a join);
- arithmetic between columns or figures (a difference such as list value minus taxable value, one total minus another, days between two dates);
- a condition comparing two columns (paid after the due date), or a date that falls between two columns (a price valid on a day);
- counting the groups that meet a condition on a total (customers who placed more than 5 orders, reps who beat their target);
- rows that have no match in another table (customers who never ordered).
When the data has nothing that could answer the question (no such figure in any table), reply {"answerable": false, "reason": "<what is missing>"}.

How to choose:
- Use only the tables and columns listed, spelled exactly as listed. Pick ONE table that has every column the question needs; a view that already has names joined in is usually the right one.
- A figure in a currency: use that currency's column when there is one; when one column holds several currencies, filter on the currency.
- Counting things: in the table that lists those things itself count rows (*); in any other table one order or customer stands on many rows, so use count_distinct of its id or number column.
- An average per order or per customer is agg "sum" of the amount with "per" set to the order (or customer) id column; agg "avg" is the average of the rows.
- Filter text values exactly as they appear in the listed values of that column ("Cancelled", not "cancelled").
- "Excluding cancelled orders" is a filter != on the status column; "customers who have no e-mail" is is_null on the e-mail column.
- A period: copy its phrase from the dates section and name the date column it applies to (for sales and orders the order date). A point in time ("at 31 March 2026", "today") is not a period: leave period null unless the question limits rows by a date column.
- Do not add a period, a filter or a top that the question does not ask for.
- Group by and list a name column rather than an id or code column, unless the question asks for ids or codes.
- Outputs: number for one or a few figures; ranking for figures by a grouping (with top for "which 5", "the most"); trend for figures over time (group_by the date with a grain); comparison or change for two periods; share for "what share of the total came from X" (share_of = the filters for X) or "each group's share" (group_by); list for rows as they are.
- A growth or change between two periods: output "change" or "comparison" with period = the later period and compare_to = the earlier one.
- Several figures asked together are several measures in one answer.
- Monthly figures: group_by the date with grain "month"; each financial year: grain "fy"; each quarter: "quarter".
)";

// Splits the question into distinct lower-case words for scoring tables, in the order they first
// appear. Bytes that are not ASCII letters or digits end a word, so an accented letter splits it.
// "Orders by region, orders by rep" gives order, region, rep.
std::vector<std::string> ScoreWords(std::string_view question) {
  std::set<std::string> seen;
  std::vector<std::string> words;
  std::string word;
  const std::string lowered = absl::AsciiStrToLower(std::string(question));
  auto flush = [&] {
    // Words of one or two letters, such as "by", would match inside almost any table text. The
    // length is tested before the plural "s" goes, so "gas" passes and is kept as "ga".
    if (word.size() > 2) {
      // Matching is by substring, so the singular "order" finds both "order" and "orders" in a
      // table's text, while "orders" would miss the first.
      if (word.back() == 's') word.pop_back();
      if (seen.insert(word).second) words.push_back(word);
    }
    word.clear();
  };
  for (const char c : lowered) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else {
      flush();
    }
  }
  // A question that ends in a letter or digit has no separator after its last word, which would be
  // lost without this call.
  flush();
  return words;
}

// Joins everything known about a table and its columns, sampled values included, so a question
// that names only a value can still find its table. It is lower-cased because ScoreWords
// lower-cases the question and the search is case-sensitive.
std::string TableText(const VTable& table) {
  std::string text = absl::StrCat(table.ref, " ", table.label, " ", table.comment);
  for (const VColumn& column : table.Columns()) {
    absl::StrAppend(&text, " ", column.name, " ", column.chat, " ", column.meaning, " ",
                    absl::StrJoin(column.synonyms, " "), " ", absl::StrJoin(column.samples, " "));
  }
  return absl::AsciiStrToLower(text);
}

// Cuts the words of a found period out of the question as the user typed them. An empty or
// out-of-range span gives an empty string, and an end past the question is clipped by substr.
std::string PhraseAt(std::string_view question, const Found& found) {
  if (found.at >= question.size() || found.end <= found.at) return "";
  return std::string(TrimSpace(question.substr(found.at, found.end - found.at)));
}

// Lists the periods already worked out, so the model copies a phrase instead of calculating dates.
// PeriodOf later finds the period again by that phrase, which is why the text comes from PhraseAt
// in both places.
std::string DatesSection(std::string_view question, const Parsed& parsed,
                         const Calendar& calendar) {
  std::string out =
      "\nDates in the question (already worked out; refer to them by their phrase):\n";
  bool any = false;
  for (const Found& found : parsed.periods) {
    // PeriodOf skips the same entries. The two tests must stay alike, or the prompt would offer a
    // phrase that the reply could not be matched to here.
    if (!found.period || !found.marker.empty()) continue;
    const std::string phrase = QuoteDouble(PhraseAt(question, found));
    const std::string label = calendar.Label(*found.period);
    // Tested before the kind, so a point in time is described as one whatever its period's kind.
    // PeriodOf gives no period for it either.
    if (found.as_of) {
      absl::StrAppend(&out, "- ", phrase, ": a point in time (", label, "), not a period\n");
    } else if (found.period->kind == "all") {
      absl::StrAppend(&out, "- ", phrase, ": all dates\n");
    } else {
      // The end is exclusive: a period covering March ends on 1 April. The prompt says so to keep
      // the model from reading the end date as part of the period.
      absl::StrAppend(&out, "- ", phrase, " = ", label, " (", found.period->start, " to ",
                      found.period->end, ", end not included)\n");
    }
    any = true;
  }
  if (!any) out += "- none\n";
  return out;
}

// A missing key, a null and a value of another type all read as an empty string, so callers need
// one test for "not given".
std::string Text(const nlohmann::json& reply, const char* key) {
  auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Checks only the keys whose wrong type would spoil the whole reading. Missing keys and nulls
// pass, since the template allows leaving things out. The keys period, compare_to, date_column,
// sort and top are not in the list; their types are tested where they are read.
bool TypesHold(const nlohmann::json& reply) {
  static const std::vector<std::pair<const char*, nlohmann::json::value_t>> kTyped = {
      {"fits", nlohmann::json::value_t::boolean},
      {"answerable", nlohmann::json::value_t::boolean},
      {"reason", nlohmann::json::value_t::string},
      {"table", nlohmann::json::value_t::string},
      {"measures", nlohmann::json::value_t::array},
      {"group_by", nlohmann::json::value_t::array},
      {"filters", nlohmann::json::value_t::array},
      {"share_of", nlohmann::json::value_t::array},
      {"list_columns", nlohmann::json::value_t::array},
      {"output", nlohmann::json::value_t::string},
  };
  for (const auto& [key, type] : kTyped) {
    auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) continue;
    if (it->type() != type) return false;
  }
  return true;
}

// Reads filters leniently: items that are not objects are skipped, and a null or absent list gives
// no filters. Column and operator are taken as written, even when empty.
std::vector<Filter> FiltersOf(const nlohmann::json& list) {
  std::vector<Filter> filters;
  if (!list.is_array()) return filters;
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) continue;
    Filter filter{.column = Text(item, "column"), .op = Text(item, "op"), .from = "model"};
    nlohmann::json values = item.value("values", nlohmann::json());
    // Accepts the singular key "value" when "values" is absent or null.
    if (values.is_null()) values = item.value("value", nlohmann::json());
    // A bare value counts as a list of one: "values": "Cancelled" and "values": ["Cancelled"] give
    // the same filter. With neither key the list stays empty, which suits is_null and not_null.
    if (values.is_array()) {
      for (const nlohmann::json& value : values) filter.values.push_back(value);
    } else if (!values.is_null()) {
      filter.values.push_back(values);
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// Makes a label of the model's short name: "net_sales" becomes "Net sales". Underscores turn into
// spaces before the trim, so leading and trailing ones disappear too. An empty name stays empty.
std::string FigureName(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  name = std::string(TrimSpace(name));
  if (!name.empty()) name[0] = absl::ascii_toupper(static_cast<unsigned char>(name[0]));
  return name;
}

// Places a period phrase in three steps: relative to `base`, then among the dates found in the
// question, then through Resolve. No value means no period applies; a phrase that none of the
// steps can place throws Invalid. The result's `from` is "user" only when the phrase matched a
// date in the question.
std::optional<Period> PeriodOf(const nlohmann::json& value, std::string_view question,
                               const Parsed& parsed, const Calendar& calendar,
                               const std::optional<Period>& base) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw Invalid({"the period is not a phrase"});
  const std::string text(TrimSpace(value.get<std::string>()));
  const std::string lowered = absl::AsciiStrToLower(text);
  if (lowered.empty() || lowered == "null" || lowered == "none") return std::nullopt;
  // Relative wording needs a period to count from, so it is tried only for compare_to. "Same as
  // last year" is relative because it has both "same" and "last year"; "last year" alone goes on
  // to the question's dates.
  if (base) {
    std::optional<Period> relative;
    if (absl::StrContains(lowered, "previous period") ||
        absl::StrContains(lowered, "period before")) {
      relative = calendar.Previous(*base);
    } else if (absl::StrContains(lowered, "same period last year") ||
               (absl::StrContains(lowered, "last year") && absl::StrContains(lowered, "same"))) {
      relative = calendar.YearBefore(*base);
    }
    if (relative) {
      relative->from = "model";
      return relative;
    }
  }
  for (const Found& found : parsed.periods) {
    if (!found.period || !found.marker.empty()) continue;
    // The model may return the user's words, the calendar's label or the period's own phrase,
    // since the prompt shows the first two side by side. Case is ignored in all three comparisons.
    if (!EqualFold(PhraseAt(question, found), text) &&
        !EqualFold(calendar.Label(*found.period), text) && !EqualFold(found.period->phrase, text)) {
      continue;
    }
    // A point in time and "all dates" both put no limit on the rows. Returning here also keeps the
    // phrase from reaching Resolve, which might read it as a period.
    if (found.as_of || found.period->kind == "all") return std::nullopt;
    Period period = *found.period;
    period.from = "user";
    return period;
  }
  // Last resort for a phrase the model worded itself. It is marked "model" below because the
  // user's text did not match it.
  std::optional<Period> resolved = Resolve(calendar, text);
  if (!resolved) {
    throw Invalid({absl::StrCat("the period ", QuoteDouble(text),
                                " is not one of the dates in the question")});
  }
  if (resolved->kind == "all") return std::nullopt;
  resolved->from = "model";
  return resolved;
}

}  // namespace

// Up to the cap, all tables come back in vocabulary order without scoring. Above it, tables that
// share no word with the question are dropped, so 40 tables of which 3 match give just those 3.
// The result holds pointers, so the tables must outlive it.
std::vector<const VTable*> RelevantTables(const Vocab& vocab, std::string_view question) {
  std::vector<const VTable*> all;
  for (const VTable& table : vocab.Tables()) all.push_back(&table);
  if (all.size() <= kMaxTables) return all;
  const std::vector<std::string> words = ScoreWords(question);
  std::vector<std::pair<int, const VTable*>> scored;
  for (const VTable* table : all) {
    const std::string text = TableText(*table);
    int score = 0;
    // Each distinct word adds one point however often the table's text repeats it, so a long
    // description gains nothing by repetition.
    for (const std::string& word : words) score += absl::StrContains(text, word) ? 1 : 0;
    if (score > 0) scored.emplace_back(score, table);
  }
  // With no match at all, the first tables are shown rather than none. The range is valid because
  // the early return above has ruled out shorter lists.
  if (scored.empty()) return {all.begin(), all.begin() + kMaxTables};
  // A stable sort keeps tables of equal score in vocabulary order, so the same question and
  // vocabulary give the same list, including at the cut-off.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const VTable*> shown;
  for (size_t i = 0; i < scored.size() && i < kMaxTables; ++i) shown.push_back(scored[i].second);
  return shown;
}

std::string ReadingPrompt(const Vocab& vocab, std::string_view question, const Parsed& parsed,
                          const Calendar& calendar, const std::vector<VerifiedMatch>& examples,
                          const Vocab::ValueFilter& policy) {
  std::string out = kInstructions;
  absl::StrAppend(&out, "\nThe data source ", QuoteDouble(vocab.source_name),
                  " has these tables:\n");
  for (const VTable* table : RelevantTables(vocab, question)) {
    vocab.DescribeTable(*table, out, policy);
  }
  // Saved views are described only when the question names them, as the reader reads them.
  for (const VTable* view : NamedViews(vocab, LowerKeepOffsets(question))) {
    vocab.DescribeTable(*view, out, policy);
  }
  if (!vocab.measures.empty()) {
    // A reply names such a measure by its number alone. ChoicesFromReply copies that number into
    // measure_id and leaves the column and aggregation empty unless the reply gives them too.
    out +=
        "\nBusiness measures (use {\"measure_id\": N} in measures when the question means one):\n";
    for (const StoreMeasure& measure : vocab.measures) {
      absl::StrAppend(&out, "- measure_id ", measure.id, ": ", QuoteDouble(measure.name), " = ",
                      OneLine(measure.expression), " on ", measure.table_ref);
      if (!measure.synonyms.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& synonym : measure.synonyms) quoted.push_back(QuoteDouble(synonym));
        absl::StrAppend(&out, "; also called ", absl::StrJoin(quoted, ", "));
      }
      if (!TrimSpace(measure.description).empty()) {
        absl::StrAppend(&out, " -- ", QuoteDouble(OneLine(measure.description)));
      }
      out += "\n";
    }
  }
  if (!vocab.rules.empty()) {
    out += "\nRules from the administrator (follow them):\n";
    for (const Rule& rule : vocab.rules) absl::StrAppend(&out, "- ", OneLine(rule.sentence), "\n");
  }
  out += DatesSection(question, parsed, calendar);
  if (!parsed.hints.empty()) {
    out += "\nWords already recognised:\n";
    for (const std::string& hint : parsed.hints) absl::StrAppend(&out, "- ", OneLine(hint), "\n");
  }
  bool header = false;
  for (const VerifiedMatch& example : examples) {
    // Examples without choices have no approved reading to show. The heading is written at the
    // first usable one, so a list with none leaves no empty section.
    if (!example.choices) continue;
    if (!header) {
      out +=
          "\nExamples of how this business words things: approved readings of OTHER questions on "
          "this data. They are not the answer to this question. They only teach what words mean "
          "here (which column or measure a word names, which rows a phrase leaves out). Read the "
          "question on its own: its periods, numbers, values, groupings, ranking and kind of "
          "figure come from its own words, never from an example. Ignore an example that asks "
          "about something else.\n";
      header = true;
    }
    absl::StrAppend(&out, "Example question: ", QuoteDouble(example.question),
                    "\nIts approved reading: ", example.choices->Json(), "\n");
  }
  return out;
}

// Tolerates prose and code fences around the object. It does not throw on malformed JSON: no value
// covers every failure, and the caller can ask again.
std::optional<nlohmann::json> FindJson(std::string_view reply) {
  std::string_view text = TrimSpace(reply);
  if (const size_t fence = text.find("```"); fence != std::string_view::npos) {
    text = text.substr(fence + 3);
    if (text.starts_with("json")) text.remove_prefix(4);
    // An opening fence without a closing one, as in a reply cut short, leaves the rest of the text
    // to be searched.
    if (const size_t close = text.find("```"); close != std::string_view::npos) {
      text = text.substr(0, close);
    }
  }
  const size_t open = text.find('{');
  // Taking the last brace keeps nested objects whole. It also means that two separate objects are
  // cut out as one piece, which does not parse and gives no value.
  const size_t close = text.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  // The false turns off exceptions, so bad JSON comes back as a discarded value, tested next.
  nlohmann::json decoded =
      nlohmann::json::parse(text.substr(open, close - open + 1), nullptr, false);
  if (decoded.is_discarded() || !decoded.is_object() || !TypesHold(decoded)) return std::nullopt;
  return decoded;
}

// Expects an object that passed FindJson. The keys fits and answerable are not read here, so a
// caller has to act on a refusal first; otherwise it would become choices with an empty table.
// Notes carry over from the reader's own parse.
Choices ChoicesFromReply(const nlohmann::json& reply, std::string_view question,
                         const Parsed& parsed, const Calendar& calendar) {
  Choices choices{.v = 1,
                  .table = Text(reply, "table"),
                  .table_from = "model",
                  .date_column = Text(reply, "date_column"),
                  .output = absl::AsciiStrToLower(Text(reply, "output")),
                  .output_from = "model",
                  .notes = parsed.choices.notes};
  // The origin is set only when there is a column, so an empty date_column does not look like a
  // choice the model made.
  if (!choices.date_column.empty()) choices.date_column_from = "model";
  // A null list passes TypesHold and arrives here as null; looping over a JSON null runs zero
  // times, as for an empty array.
  for (const nlohmann::json& item : reply.value("measures", nlohmann::json::array())) {
    if (!item.is_object()) continue;
    Measure measure{.name = FigureName(Text(item, "name")),
                    .column = Text(item, "column"),
                    .agg = absl::AsciiStrToLower(Text(item, "agg")),
                    .per = Text(item, "per"),
                    .from = "model"};
    // Only a JSON integer counts as an id. The string "7" is ignored, and the measure then rests
    // on its column and aggregation.
    if (auto id = item.find("measure_id"); id != item.end() && id->is_number_integer()) {
      measure.measure_id = id->get<int64_t>();
    }
    choices.measures.push_back(std::move(measure));
  }
  for (const nlohmann::json& item : reply.value("group_by", nlohmann::json::array())) {
    if (!item.is_object()) continue;
    Grouping grouping{.column = Text(item, "column"),
                      .grain = absl::AsciiStrToLower(Text(item, "grain")),
                      .from = "model"};
    // A grain the reader found in the question's own words wins over the model's.
    for (const Grouping& read : parsed.choices.groupings) {
      // Both sides must have a grain. If the reader found "month" and the model wrote "quarter",
      // the grouping becomes "month" and is marked "user"; a column the model grouped without a
      // grain stays that way.
      if (EqualFold(read.column, grouping.column) && !read.grain.empty() &&
          !grouping.grain.empty()) {
        grouping.grain = read.grain;
        grouping.from = "user";
      }
    }
    choices.groupings.push_back(std::move(grouping));
  }
  choices.filters = FiltersOf(reply.value("filters", nlohmann::json()));
  choices.share_of = FiltersOf(reply.value("share_of", nlohmann::json()));
  for (const nlohmann::json& column : reply.value("list_columns", nlohmann::json::array())) {
    if (column.is_string()) choices.columns.push_back(column.get<std::string>());
  }
  if (auto sort = reply.find("sort"); sort != reply.end() && sort->is_object()) {
    choices.sort = Sort{.column = Text(*sort, "column"),
                        .desc = sort->value("desc", false) == true,
                        .from = "model"};
  }
  if (auto top = reply.find("top"); top != reply.end() && top->is_object()) {
    const nlohmann::json n = top->value("n", nlohmann::json());
    // The range is tested on the 64-bit value before the cast to int, which could otherwise change
    // a huge number. Zero, negatives, fractions and anything above 1000000 leave top unset.
    if (n.is_number_integer() && n.get<int64_t>() > 0 && n.get<int64_t>() <= 1000000) {
      choices.top = Top{.n = static_cast<int>(n.get<int64_t>()),
                        .asc = EqualFold(Text(*top, "order"), "asc"),
                        .from = "model"};
    }
  }
  // When the model left out a limit the reader had found, as in "top 5 customers", the reader's is
  // used. It is confined to rankings and lists, the outputs made of rows to cut off.
  if (!choices.top && parsed.choices.top &&
      (choices.output == "ranking" || choices.output == "list")) {
    choices.top = parsed.choices.top;
  }
  choices.period =
      PeriodOf(reply.value("period", nlohmann::json()), question, parsed, calendar, std::nullopt);
  // The comparison depends on the period, so the period must be placed first. If it is empty,
  // "previous period" has nothing to count from and must match a date or resolve by itself, or
  // PeriodOf throws.
  std::optional<Period> base = choices.period;
  choices.compare =
      PeriodOf(reply.value("compare_to", nlohmann::json()), question, parsed, calendar, base);
  return choices;
}

}  // namespace ks::answer
