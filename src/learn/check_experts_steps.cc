// The check of one saved view and of one expert verified answer: what is run, what is
// compared, and what is recorded on the thing checked.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <set>

#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/expert_template.h"
#include "answer/saved_views_vocab.h"
#include "answer/sql_writer.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/answer_cache.h"
#include "learn/check_experts.h"
#include "learn/matcher.h"
#include "learn/same_rows.h"
#include "store/saved_views.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

constexpr std::string_view kCheckKey = "expert-check";
constexpr int kProbeRows = 1;
constexpr int kSampleRows = 51;  // one more than a column may have samples
constexpr size_t kMostSampleValues = 50;
constexpr int kMostSampledColumns = 12;

// The view's own refusals, as trying a draft view gives them.
Error ViewRefused(std::string detail) { return Fail("KS3-3015", std::move(detail)); }

// A cell as a sample value: text as it is, anything else as its JSON.
std::string Plain(const nlohmann::json& cell) {
  return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

// The columns a view's result gives; refused when two share a name or one has no name of its
// own.
std::vector<store::ViewColumn> NamedColumns(const std::vector<answer::Column>& columns) {
  std::vector<store::ViewColumn> out;
  std::set<std::string> seen;
  for (const answer::Column& column : columns) {
    const bool unnamed =
        TrimSpace(column.name).empty() || column.name.find_first_of("()*") != std::string::npos;
    if (unnamed || !seen.insert(absl::AsciiStrToLower(column.name)).second) {
      throw ViewRefused(StrCat("every column of a view needs its own name: give “",
                               unnamed && column.name.empty() ? "?" : column.name,
                               "” another with AS"));
    }
    out.push_back({.name = column.name, .kind = column.kind, .db_type = column.db_type});
  }
  return out;
}

// The expected result stored with a verified answer.
struct Expected {
  std::string fingerprint;
  int64_t columns = 0;
  std::vector<std::string> names;
};

Expected ExpectedOf(const store::VerifiedAnswer& answer) {
  const nlohmann::json json = nlohmann::json::parse(answer.expected, nullptr, false);
  Expected expected;
  if (!json.is_object()) return expected;
  if (auto it = json.find("result"); it != json.end() && it->is_string()) {
    expected.fingerprint = it->get<std::string>();
  }
  if (auto it = json.find("columns"); it != json.end() && it->is_number_integer()) {
    expected.columns = it->get<int64_t>();
  }
  if (auto it = json.find("column_names"); it != json.end() && it->is_array()) {
    for (const nlohmann::json& name : *it) {
      if (name.is_string()) expected.names.push_back(name.get<std::string>());
    }
  }
  return expected;
}

}  // namespace

std::pair<std::vector<store::ViewColumn>, std::map<std::string, std::vector<std::string>>>
ExpertChecker::ViewShape(const Context& ctx, const answer::VocabSource::Assembled& assembled,
                         const store::SavedView& view) const {
  if (std::string problem = answer::CheckViewName(view.name); !problem.empty()) {
    throw ViewRefused(std::move(problem));
  }
  const answer::ViewSqlCheck cleaned = answer::CleanViewSql(view.sql);
  if (!cleaned.problem.empty()) throw ViewRefused(cleaned.problem);
  const store::User system = answer::SystemUser();
  const std::string key(kCheckKey);
  answer::Ran probe;
  try {
    probe = services_.run_query(ctx, system, key, assembled.opened,
                                StrCat("SELECT * FROM (", cleaned.sql, ") v"), kProbeRows);
  } catch (const std::exception&) {  // turned into the coded query error, answered below
    Error coded = answer::QueryError(std::current_exception());
    if (!coded.Is("KS3-2001") && !coded.Is("KS3-2004")) throw coded;
    throw ViewRefused(StrCat("the view's query does not run: ",
                             coded.detail().empty() ? coded.meaning() : coded.detail()))
        .WithCause(std::current_exception());
  }
  std::vector<store::ViewColumn> columns = NamedColumns(probe.columns);

  const answer::VTable table =
      answer::NewViewTable(-1, view.name, view.ref, cleaned.sql, nullptr, columns, {});
  std::map<std::string, std::vector<std::string>> samples;
  int tried = 0;
  for (const answer::VColumn& column : table.Columns()) {
    if (tried >= kMostSampledColumns) break;
    if (column.kind != "text" || column.personal) continue;
    ++tried;
    answer::Ran values;
    try {
      values = services_.run_query(ctx, system, key, assembled.opened,
                                   answer::DistinctSql(assembled.vocab, cleaned.sql, column.name),
                                   kSampleRows);
    } catch (const std::exception&) {
      continue;  // a column that cannot be listed simply gets no samples
    }
    if (values.truncated || values.rows.size() > kMostSampleValues) continue;
    std::vector<std::string> found;
    for (const plugin::Row& row : values.rows) {
      if (!row.empty() && !row.front().is_null()) found.push_back(Plain(row.front()));
    }
    if (!found.empty()) samples[column.name] = std::move(found);
  }
  return {std::move(columns), std::move(samples)};
}

CheckItem ExpertChecker::CheckSavedView(const Context& ctx, const store::SavedView& view,
                                        int& unrecorded) const {
  CheckItem item{.what = "view", .id = view.id, .source_id = view.source_id, .name = view.name};
  std::optional<std::vector<store::ViewColumn>> columns;
  std::map<std::string, std::vector<std::string>> samples;
  std::optional<answer::VocabSource::Assembled> assembled;
  try {
    assembled = services_.assemble(ctx, view.source_id);
  } catch (const std::exception& e) {  // the check reports what went wrong as the view's problem
    item.problem = StrCat("its data source cannot be opened: ", e.what());
  }
  if (assembled) {
    try {
      std::tie(columns, samples) = ViewShape(ctx, *assembled, view);
      item.problem = ColumnsChanged(view.columns, *columns);
    } catch (const std::exception& e) {  // reported as the view's problem; a cancel travels on
      if (ctx.Canceled()) throw;
      item.problem = StrCat("its query no longer runs: ", ErrText(e));
    }
  }
  item.ok = item.problem.empty();
  if (!item.ok) columns.reset();  // a failure keeps the stored columns and samples
  try {
    store::SetViewCheck(*learner_.services().store, view.id, columns, samples, item.problem);
  } catch (const IoError& e) {  // a failed write is logged and counted as unrecorded
    ++unrecorded;
    learner_.services().log.Warn("the check of a saved view was not recorded",
                                 {slog::Int("view", view.id), slog::Err("err", e)});
  }
  return item;
}

std::optional<std::string> ExpertChecker::VerifiedProblem(const Context& ctx,
                                                          const store::VerifiedAnswer& answer,
                                                          bool& result_changed) const {
  const LearnerServices& services = learner_.services();
  answer::VocabSource::Assembled assembled;
  try {
    assembled = services_.assemble(ctx, answer.source_id);
  } catch (const std::exception& e) {  // the check reports what went wrong as the answer's problem
    return StrCat("its data source cannot be opened: ", ErrText(e));
  }
  std::vector<Candidate> candidates = CandidatesOf({answer}, *services.templates);
  const Candidate& candidate = candidates.front();
  const Expected expected = ExpectedOf(answer);
  std::string sql = answer.sql;
  std::vector<answer::Placeholder> parts;
  try {
    parts = nlohmann::json::parse(answer.params.empty() ? "[]" : answer.params)
                .get<std::vector<answer::Placeholder>>();
  } catch (const nlohmann::json::exception&) {
    parts.clear();  // placeholders that do not read: the stored SQL as it is
  }
  if (candidate.choices) {
    const answer::Calendar calendar = services.calendar(ctx);
    answer::Choices copy = candidate.choices->Clone();
    if (answer::Check(assembled.vocab, copy, calendar)) {
      return "its reading no longer fits the data (a column or measure it uses has gone)";
    }
    try {
      sql = answer::Generate(copy, assembled.vocab, calendar).sql;
    } catch (const std::exception&) {  // any writing failure falls back to the approved SQL
      sql = answer.sql;  // choices that cannot be written run the SQL approved with them
    }
  } else if (!parts.empty()) {
    try {
      sql = answer::FillTemplate(assembled.vocab, answer.sql, parts, nullptr);
    } catch (const answer::TemplateError& e) {
      return StrCat("its changeable parts cannot be filled: ", e.what());
    }
  }
  answer::Ran ran;
  try {
    ran = services_.run_query(ctx, answer::SystemUser(), std::string(kCheckKey), assembled.opened,
                              sql, 0);
  } catch (const std::exception&) {  // reported as the answer's problem; a cancel travels on
    if (ctx.Canceled()) throw;
    return StrCat("its query no longer runs: ",
                  ErrText(answer::QueryError(std::current_exception())));
  }
  if (expected.columns > 0 && expected.columns != static_cast<int64_t>(ran.columns.size())) {
    return absl::StrFormat("its result's columns changed: %d when approved, %d now",
                           expected.columns, ran.columns.size());
  }
  for (size_t index = 0; index < expected.names.size() && index < ran.columns.size(); ++index) {
    if (!absl::EqualsIgnoreCase(expected.names[index], ran.columns[index].name)) {
      return StrCat("its result's columns changed: ", expected.names[index], " is now ",
                    ran.columns[index].name);
    }
  }
  if (!expected.fingerprint.empty() && ResultFingerprint(ran.rows) != expected.fingerprint) {
    result_changed = true;
  }
  int64_t matched = 0;
  try {
    Matcher matcher(learner_, ctx, answer.source_id, /*force=*/true);
    if (std::optional<Match> match = matcher.Find(ctx, answer.question)) {
      matched = match->candidate->stored.id;
    }
  } catch (const std::exception&) {  // no matcher: nothing to compare; a cancel travels on
    if (ctx.Canceled()) throw;
    return std::nullopt;  // without a matcher nothing says another answer took its place
  }
  if (matched == answer.id) return std::nullopt;
  return StrCat(
      "its question is no longer answered by it (now: ",
      matched != 0 ? StrCat("verified answer #", matched) : std::string("no verified answer"), ")");
}

CheckItem ExpertChecker::CheckVerified(const Context& ctx, const store::VerifiedAnswer& answer,
                                       int& unrecorded) const {
  CheckItem item{
      .what = "verified", .id = answer.id, .source_id = answer.source_id, .name = answer.question};
  if (std::optional<std::string> problem = VerifiedProblem(ctx, answer, item.result_changed)) {
    item.ok = false;
    item.problem = std::move(*problem);
  }
  try {
    store::SetVerifiedCheck(*learner_.services().store, answer.id, item.problem);
  } catch (const IoError& e) {  // a failed write is logged and counted as unrecorded
    ++unrecorded;
    learner_.services().log.Warn("the check of a verified answer was not recorded",
                                 {slog::Int("verified", answer.id), slog::Err("err", e)});
  }
  return item;
}

}  // namespace ks::learn
