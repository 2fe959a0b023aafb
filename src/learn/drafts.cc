/*
 * Tries drafted views and measures on the source and puts them into vocabularies. CheckView fills
 * a view draft step by step: cleaned SQL first, then the columns found by a probe run, then sample
 * values. ApplyDrafts depends on that result, because it refuses a view that has no columns yet.
 * CheckMeasure probes an expression over its table, which may be a view draft known only to its
 * own copy of the vocabulary. WithMeasureId later swaps the draft's measure id for the stored one.
 */
#include "learn/drafts.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <set>

#include "answer/ascii.h"
#include "answer/engine/engine.h"
#include "answer/expert_sql.h"
#include "answer/saved_views_vocab.h"
#include "answer/shape.h"
#include "base/errors.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/learner.h"

namespace ks::learn {
namespace {

// The id a view draft carries in a vocabulary, as it has none from the store yet.
constexpr int64_t kDraftViewId = -1;

// Falls back to the code's general meaning, so that messages built with a reason after a colon
// still give one when the error has no detail.
std::string DetailOrMeaning(const Error& error) {
  return error.detail().empty() ? std::string(error.meaning()) : error.detail();
}

// Runs `sql` on the source under the checks' key; the kept result is dropped by run_query.
answer::Ran RunCheck(const Learner& learner, const Context& ctx, const store::User& user,
                     const answer::OpenedSource& opened, const std::string& sql) {
  return learner.services().run_query(ctx, user, kExpertCheckKey, opened, sql);
}

// With `with_samples` false the synonyms are left out too, which is enough for running SQL over
// the view and for listing its columns.
answer::VTable ViewTable(const ViewDraft& draft, bool with_samples) {
  return answer::NewViewTable(kDraftViewId, draft.name, draft.Ref(), draft.sql,
                              with_samples ? &draft.samples : nullptr, draft.columns,
                              with_samples ? draft.synonyms : std::vector<std::string>{});
}

void AddView(answer::Vocab& vocab, const ViewDraft& draft) {
  if (const std::string problem = answer::CheckViewName(draft.name); !problem.empty()) {
    throw Fail("KS3-3015", problem);
  }
  // CheckView sets the columns from the probe, so an empty list means that the draft never went
  // through it.
  if (draft.columns.empty()) {
    throw Fail("KS3-3015", "the view has not been checked yet: try it first");
  }
  if (vocab.Table(draft.Ref()) != nullptr) {
    throw Fail("KS3-3016",
               "a table or saved view is already called \u201c" + draft.name + "\u201d");
  }
  vocab.AddView(ViewTable(draft, true));
}

void AddMeasure(answer::Vocab& vocab, const MeasureDraft& draft) {
  if (TrimSpace(draft.name).empty() || TrimSpace(draft.expression).empty()) {
    throw Fail("KS3-5002", "a business measure needs a name and an expression");
  }
  // Looks in the vocabulary as it stands now, so a view draft from the same fix must already have
  // been added.
  if (vocab.Table(draft.table) == nullptr) throw Fail("KS3-2010", "no table " + draft.table);
  // An empty format becomes "number" here and in PublishDraftsOn alike; change both together, or a
  // measure is tried in one format and stored in another.
  vocab.measures.push_back({.id = kDraftMeasureId,
                            .source_id = vocab.source_id,
                            .name = draft.name,
                            .expression = draft.expression,
                            .table_ref = draft.table,
                            .description = draft.description,
                            .format = draft.format.empty() ? "number" : draft.format,
                            .currency = draft.currency,
                            .synonyms = draft.synonyms,
                            .status = "published"});
}

// "KS3-3015" for a blank name, a name met before (in any case) or one that is an expression.
void RequireOwnNames(const std::vector<std::string>& names) {
  // Holds the names in lower case: for "ID" and "id" the second insert of "id" fails and the view
  // is refused. A name such as "count(*)" is refused for its brackets, and a blank one is shown as
  // "?".
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (TrimSpace(name).empty() || name.find_first_of("()*") != std::string::npos ||
        !seen.insert(answer::Lower(name)).second) {
      throw Fail("KS3-3015", "every column of a view needs its own name: give \u201c" +
                                 (TrimSpace(name).empty() ? std::string("?") : name) +
                                 "\u201d another with AS");
    }
  }
}

// The names the view's select list gives its columns, where it names them. Some engines
// rename a repeated name when the view is read as a subquery (DuckDB's "ID" becomes "ID_1"),
// which would hide the clash from the probe.
std::vector<std::string> WrittenNames(const std::string& sql) {
  std::vector<std::string> names;
  const answer::SqlShape shape = answer::ReadSql(sql);
  // An unreadable query gives no names and so no refusal here; the names that come back from the
  // probe are still checked.
  if (!shape.readable) return names;
  for (const answer::ShapeItem& item : shape.items) {
    // The alias wins over the column, so "o.id AS order_id" counts as "order_id". An item with
    // neither is skipped and left to the probe.
    const std::string& name = item.alias.empty() ? item.column : item.alias;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::vector<store::ViewColumn> NamedColumns(const std::vector<answer::Column>& columns) {
  std::vector<std::string> names;
  std::vector<store::ViewColumn> named;
  for (const answer::Column& column : columns) {
    names.push_back(column.name);
    named.push_back({column.name, column.kind, column.db_type});
  }
  RequireOwnNames(names);
  return named;
}

// The view's query run once; its columns. A query the source refuses or cannot run is a view
// that cannot be used as written.
std::vector<answer::Column> ProbeView(const Learner& learner, const Context& ctx,
                                      const store::User& user, const answer::OpenedSource& opened,
                                      const std::string& sql) {
  // Runs the query inside a subquery, so one that works only as a statement by itself is refused
  // now and not when the view is first used.
  try {
    return RunCheck(learner, ctx, user, opened, "SELECT * FROM (" + sql + ") v").columns;
  } catch (...) {
    // Every failure of the probe is judged by its coded form.
    const std::exception_ptr cause = std::current_exception();
    const Error error = answer::QueryError(cause);
    // Only these two codes are blamed on the view's query. Others are thrown unchanged, so that
    // they are not reported as a mistake in the SQL.
    if (!error.Is("KS3-2001") && !error.Is("KS3-2004")) throw error;
    Error refused = Fail("KS3-3015", "the view's query does not run: " + DetailOrMeaning(error));
    // The new error starts without the old one's extra fields, so they are copied over; the
    // original exception stays attached as the cause.
    for (const auto& [key, value] : error.extra().items()) refused.WithExtra(key, value);
    throw refused.WithCause(cause);
  }
}

std::string PlainText(const nlohmann::json& cell) {
  return cell.is_string() ? cell.get<std::string>() : answer::CellText(cell);
}

// Samples of the view's text columns that are not personal, run as the system user.
void SampleView(const Learner& learner, const Context& ctx, const answer::OpenedSource& opened,
                const answer::Vocab& vocab, ViewDraft& draft) {
  const store::User system = answer::SystemUser();
  const answer::VTable table = ViewTable(draft, false);
  // Drops the samples of an earlier check, which may belong to columns the view no longer has.
  draft.samples.clear();
  int tried = 0;
  for (const answer::VColumn& column : table.Columns()) {
    // Counts columns tried, not columns that got samples: with 15 suitable columns the last three
    // are never queried, even if some of the first 12 fail or have too many values.
    if (tried >= kViewSampledColumns) break;
    if (column.kind != "text" || column.personal) continue;
    ++tried;
    answer::Ran ran;
    try {
      ran = RunCheck(learner, ctx, system, opened,
                     answer::DistinctSql(vocab, draft.sql, column.name));
    } catch (const std::exception&) {
      continue;  // A column whose values cannot be read simply has no samples.
    }
    // A column gets its full list of values or none: 50 rows are kept, 51 or a truncated result
    // leave it without samples.
    if (ran.truncated || ran.rows.size() > static_cast<size_t>(kViewSampleValues)) continue;
    std::vector<std::string> values;
    for (const plugin::Row& row : ran.rows) {
      if (!row.empty() && !row[0].is_null()) values.push_back(PlainText(row[0]));
    }
    // A column holding only nulls gets no entry at all, not an empty list.
    if (!values.empty()) draft.samples[column.name] = std::move(values);
  }
}

}  // namespace

void ApplyDrafts(answer::Vocab& vocab, const Fix& fix) {
  // Both drafts are parsed before the vocabulary is touched. JSON that yields no draft counts as
  // an absent one.
  const std::optional<ViewDraft> view = fix.view ? ViewDraftFromJson(*fix.view) : std::nullopt;
  const std::optional<MeasureDraft> measure =
      fix.measure ? MeasureDraftFromJson(*fix.measure) : std::nullopt;
  if (!view && !measure) {
    throw Fail("KS3-5002", "a measure fix needs its measure, a view fix its view");
  }
  // When the measure is refused after this, the view stays in `vocab`, so pass a copy that can be
  // thrown away.
  if (view) AddView(vocab, *view);
  if (measure) AddMeasure(vocab, *measure);
}

void CheckMeasure(const Learner& learner, const Context& ctx, const store::User& user,
                  const answer::OpenedSource& opened, const MeasureDraft& measure,
                  const ViewDraft* view) {
  answer::Vocab vocab = learner.services().vocab_for(ctx, opened.stored.id);
  if (view != nullptr) vocab.AddView(ViewTable(*view, false));
  // Stays outside the try block so that a missing table keeps its own error and is not reported as
  // a failing expression.
  const std::string probe = answer::ProbeSql(vocab, measure.table, measure.expression);
  try {
    RunCheck(learner, ctx, user, opened, probe);
  } catch (...) {
    // Every failure of the probe says why the expression cannot be used here.
    const Error error = answer::QueryError(std::current_exception());
    throw InvalidArgument(absl::StrFormat("the measure's expression does not run here (%s): %s",
                                          error.id(), DetailOrMeaning(error)));
  }
}

void CheckView(const Learner& learner, const Context& ctx, const store::User& user,
               const answer::OpenedSource& opened, ViewDraft& draft) {
  // The name and the SQL text are checked before anything runs, so a draft refused for either
  // costs the source no query.
  if (const std::string problem = answer::CheckViewName(draft.name); !problem.empty()) {
    throw Fail("KS3-3015", problem);
  }
  const answer::ViewSqlCheck cleaned = answer::CleanViewSql(draft.sql);
  if (!cleaned.problem.empty()) throw Fail("KS3-3015", cleaned.problem);
  // Replaces the draft's SQL before the probe, so that names, columns and samples all come from
  // the text that will be stored.
  draft.sql = cleaned.sql;
  RequireOwnNames(WrittenNames(draft.sql));
  draft.columns = NamedColumns(ProbeView(learner, ctx, user, opened, draft.sql));
  const answer::Vocab vocab = learner.services().vocab_for(ctx, opened.stored.id);
  // Must come last: it picks the columns to sample from `draft.columns`, set just above.
  SampleView(learner, ctx, opened, vocab, draft);
}

// Works on a clone, so the caller's choices keep the draft id; measures with any other id are left
// as they are.
answer::Choices WithMeasureId(const answer::Choices& choices, int64_t measure_id) {
  answer::Choices copy = choices.Clone();
  for (answer::Measure& measure : copy.measures) {
    if (measure.measure_id == kDraftMeasureId) measure.measure_id = measure_id;
  }
  return copy;
}

}  // namespace ks::learn
