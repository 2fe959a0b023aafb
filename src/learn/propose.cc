/*
 * Reads the expert's SQL into a shape once and lets that shape choose the path: a query over one
 * table goes to SingleTable, one with joins to ViewProposal, and the query itself is appended in
 * either case. SingleTable reads the shape as choices and then compares them with the choices of
 * the answer being corrected. Proposals born from that comparison carry a clone of the answer's
 * choices with one thing changed, so the inputs stay untouched and the proposals do not build on
 * one another.
 */
#include "learn/propose.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include "answer/ascii.h"
#include "answer/assembly/choice_words.h"
#include "answer/expert_template.h"
#include "answer/sql_dialect.h"
#include "base/errors.h"
#include "base/text.h"
#include "learn/shape_reading.h"

namespace ks::learn {
namespace {

// Marks a filter or date column in a proposal's choices as coming from a rule and not from the
// question.
constexpr char kRuleOrigin[] = "rule";

// One of these features is enough to rule out both the single-table and the view path. A query
// with HAVING, for example, ends up with the "verified" proposal alone.
bool Usable(const answer::SqlShape& shape) {
  return shape.readable && !shape.or_at_top && !shape.having && !shape.group_expr &&
         !shape.distinct && !shape.has_union;
}

// A draft in the reading means the figure needs a measure of its own, and the proposal then
// affects other questions too. Without one, the choices alone say what the query says, and
// `general` keeps its default of false.
Proposal FirstProposal(const answer::Vocab& vocab, const ShapeReading& read) {
  if (read.draft) {
    const MeasureDraft& draft = *read.draft;
    std::vector<std::string> names = {draft.name};
    names.insert(names.end(), draft.synonyms.begin(), draft.synonyms.end());
    return Proposal{
        .kind = "measure",
        .label = absl::StrFormat("Add a business measure: %s = %s", draft.name, draft.expression),
        .detail = "A figure the usual choices cannot say. Questions that name it (" +
                  absl::StrJoin(names, ", ") +
                  ") are read with it, and it can be picked under Build it and the chips.",
        .general = true,
        .measure = draft,
        .choices = read.choices};
  }
  return Proposal{.kind = "reading",
                  .label = "Save the right reading as a verified answer",
                  .detail = "The expert's query is a reading the chips can show and change: " +
                            answer::DescribeChoices(read.choices, vocab) + ".",
                  .choices = read.choices};
}

// The column as the source's dialect writes it; as it stands for an engine with no SQL writer
// (proposing never fails).
std::string IdentOf(const answer::Vocab& vocab, const std::string& name) {
  try {
    return answer::SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left,
                                   vocab.dialect.quote_right)
        .Ident(name);
  } catch (const InvalidArgument&) {
    // Only this error is absorbed; the name then goes into the measure's expression unquoted.
    return name;
  }
}

// A measure that counts each entity of `used` once, when the expert counted the rows of
// `table` whose key `used` also has; none otherwise.
std::optional<Proposal> CountOnce(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                  std::string_view question, const answer::Choices& answer_choices,
                                  const answer::SqlShape& shape, const answer::VTable& table,
                                  const answer::VTable& used, const ShapeReading& read) {
  const std::vector<answer::Measure>& measures = read.choices.measures;
  // Only a lone row count qualifies. With a second figure, or a count of a named column, swapping
  // in one distinct count would change what the expert asked for.
  if (measures.size() != 1 || measures[0].agg != "count" || measures[0].column != "*") {
    return std::nullopt;
  }
  // Say the expert counted `orders`, keyed by order_id, and the answer used `order_lines`, which
  // has that column too. An order with 3 lines counts as 3 there by rows but as 1 by
  // COUNT(DISTINCT order_id). Without a key, or without that column in the used table, there is
  // nothing to count by.
  const std::string key = KeyOf(table);
  const answer::VColumn* counted = key.empty() ? nullptr : used.Column(key);
  if (counted == nullptr) return std::nullopt;
  // Takes the last item of the select list as the count; the list must not be empty, or the
  // subtraction would wrap.
  const std::string name = MeasureName(shape.items, shape.items.size() - 1, "Count");
  // The clone keeps the answer's table and filters and replaces all its measures. The draft id
  // stands in because the measure has no published id yet.
  answer::Choices choices = answer_choices.Clone();
  choices.measures = {answer::Measure{.name = name, .measure_id = kDraftMeasureId}};
  const std::string lower = answer::Lower(name);
  return Proposal{
      .kind = "measure",
      .label = absl::StrFormat("Add a business measure: %s = COUNT(DISTINCT %s) on %s", name, key,
                               used.label),
      .detail = absl::StrFormat(
          "In %s each %s has several rows: counting rows counts lines, not %s. With this measure "
          "\u201c%s\u201d counts each one once, in every question.",
          used.label, answer::Words(key), lower, lower),
      .general = true,
      .measure = MeasureDraft{.name = name,
                              // Named as the counted table has it: a quoted name must match.
                              .expression = "COUNT(DISTINCT " + IdentOf(vocab, counted->name) + ")",
                              .table = used.ref,
                              .format = "number",
                              .synonyms = SynonymsFrom(vocab, calendar, question, name)},
      .choices = std::move(choices)};
}

// Looks at the column only, whatever the operator or values: an answer filtered on status = 'open'
// already counts as filtering status.
bool AnswerFilters(const answer::Choices& choices, const std::string& column) {
  for (const answer::Filter& filter : choices.filters) {
    if (absl::EqualsIgnoreCase(filter.column, column)) return true;
  }
  return false;
}

// Rules for the rows the expert left out that the answer kept, in the query's order.
std::vector<Proposal> LeaveOutRules(const answer::Choices& answer_choices,
                                    const answer::VTable& table, const ShapeReading& read) {
  std::vector<Proposal> rules;
  for (const answer::Filter& filter : read.choices.filters) {
    // Only exclusions become rules; a filter such as region = 'North' is taken as part of this one
    // question. A column the answer already filters is passed over, since the answer did not
    // simply overlook it.
    if ((filter.op != "!=" && filter.op != "not_in") ||
        AnswerFilters(answer_choices, filter.column)) {
      continue;
    }
    // Cloned afresh in each round, so two exclusions give two proposals with one added filter
    // each, and either can be accepted without the other.
    answer::Choices choices = answer_choices.Clone();
    // The marked copy goes into the choices only. The rule's own filter is built anew from column,
    // operator and values, so the origin mark does not end up in the rule.
    answer::Filter added = filter;
    added.from = kRuleOrigin;
    choices.filters.push_back(std::move(added));
    rules.push_back(Proposal{
        .kind = "rule",
        .label = absl::StrFormat("Add a rule: answers from %s leave out %s %s", table.label,
                                 answer::Words(filter.column), JoinValues(filter.values)),
        .detail = "Every new question on " + table.label +
                  " leaves those rows out unless it names that column itself.",
        .general = true,
        .rule = answer::RuleMachine{.kind = "default_filter",
                                    .table = table.ref,
                                    .filter = answer::Filter{.column = filter.column,
                                                             .op = filter.op,
                                                             .values = filter.values}},
        .choices = std::move(choices)});
  }
  return rules;
}

std::optional<Proposal> DateColumnRule(const answer::Choices& answer_choices,
                                       const answer::VTable& table, const ShapeReading& read) {
  const answer::Choices& read_choices = read.choices;
  // Both sides must name a date column, and the two must differ beyond letter case. The expert's
  // query must also limit a period, as otherwise it does not show which column periods belong to.
  if (read_choices.date_column.empty() || answer_choices.date_column.empty() ||
      absl::EqualsIgnoreCase(read_choices.date_column, answer_choices.date_column) ||
      !read_choices.period) {
    return std::nullopt;
  }
  // Keeps the answer's own period and filters; only the date column and its origin change.
  answer::Choices choices = answer_choices.Clone();
  choices.date_column = read_choices.date_column;
  choices.date_column_from = kRuleOrigin;
  const std::string words = answer::Words(read_choices.date_column);
  return Proposal{
      .kind = "rule",
      .label = absl::StrFormat("Add a rule: periods in %s apply to %s", table.label, words),
      .detail =
          "Every question on " + table.label + " that names a period limits " + words + " to it.",
      .general = true,
      .rule =
          answer::RuleMachine{
              .kind = "date_column", .table = table.ref, .column = read_choices.date_column},
      .choices = std::move(choices)};
}

}  // namespace

std::vector<Proposal> SingleTable(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                  std::string_view question,
                                  const std::optional<answer::Choices>& answer_choices,
                                  const answer::SqlShape& shape, const answer::VTable& table) {
  const ShapeReading read = ChoicesFromShape(vocab, calendar, question, shape, table);
  if (!read.ok) return {};
  std::vector<Proposal> proposals = {FirstProposal(vocab, read)};
  // Without the answer's choices there is nothing to compare with, so the expert's own reading
  // stands alone.
  if (!answer_choices) return proposals;
  const answer::VTable* used = vocab.Table(answer_choices->table);
  // Tables are compared by address, so `table` must be the vocabulary's own object, as
  // ProposeFixes passes it. A copy would look like a different table and the rules would be
  // skipped. An unknown answer table gives null and adds nothing in either branch.
  if (used != nullptr && used != &table) {
    if (std::optional<Proposal> once =
            CountOnce(vocab, calendar, question, *answer_choices, shape, table, *used, read)) {
      proposals.insert(proposals.begin(), std::move(*once));
    }
  }
  if (used != &table) return proposals;
  // Each rule goes to the front, so several stand in the reverse of the query's order.
  for (Proposal& rule : LeaveOutRules(*answer_choices, table, read)) {
    // With exclusions A and then B, the list grows from [reading] to [A, reading] to [B, A,
    // reading].
    proposals.insert(proposals.begin(), std::move(rule));
  }
  if (std::optional<Proposal> rule = DateColumnRule(*answer_choices, table, read)) {
    proposals.push_back(std::move(*rule));
  }
  return proposals;
}

std::vector<Proposal> ProposeFixes(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                   std::string_view question,
                                   const std::optional<answer::Choices>& answer_choices,
                                   std::string_view sql) {
  std::vector<Proposal> proposals;
  const answer::SqlShape shape = answer::ReadSql(sql);
  if (Usable(shape) && !shape.joins) {
    // A table the vocabulary does not know leaves the list empty here, and the query falls through
    // to the last proposal.
    if (const answer::VTable* table = vocab.Table(shape.tables.front().name)) {
      proposals = SingleTable(vocab, calendar, question, answer_choices, shape, *table);
    }
  }
  // The `joins` flag splits the two paths, so at most one of them adds proposals.
  if (Usable(shape) && shape.joins) {
    if (std::optional<Proposal> view = ViewProposal(vocab, calendar, question, shape)) {
      proposals.push_back(std::move(*view));
    }
  }
  // The stored SQL and the placeholder search share this one trimmed text, so whatever is found
  // refers to exactly the text that is kept.
  const std::string trimmed(TrimSpace(sql));
  // Added outside the conditions above, so the result is never empty, even for a query that could
  // not be read.
  proposals.push_back(Proposal{
      .kind = "verified",
      .label = "Publish the expert's query as a verified answer",
      .detail = "This question, and others that mean the same, get this query's answer \u2014 "
                "with the changeable parts ticked below filled in from each question.",
      .sql = trimmed,
      .placeholders = answer::FindPlaceholders(trimmed, calendar)});
  return proposals;
}

}  // namespace ks::learn
