// Answers that already exist: rerunning with changed choices, and the reuse
// of a parent answer's kept rows when a refinement only narrows them.
#include <absl/strings/ascii.h>
#include <absl/time/clock.h>

#include "answer/engine/feedback.h"
#include "answer/engine/histogram_writer.h"
#include "answer/engine/road.h"
#include "live/answerkit/masking.h"
#include "resultarea/area.h"
#include "store/sources.h"

namespace ks::answer {
namespace {

// The parent's choices when they read strictly and name a table.
std::optional<Choices> StrictChoices(const std::string& text) {
  try {
    Choices choices = ParseChoices(text);
    if (choices.table.empty()) return std::nullopt;
    return choices;
  } catch (const std::exception&) {
    // Stored choices that no longer read are no choices.
    return std::nullopt;
  }
}

// The choices without their top or bottom N.
Choices WithoutTop(const Choices& choices) {
  Choices copy = choices.Clone();
  copy.top.reset();
  return copy;
}

// The result area keeps dates as timestamps: a DATE column's midnight comes back as the date
// the source gave, so that reused rows read as the parent's did.
nlohmann::json AsTheSourceGaveIt(const plugin::ResultColumn& column, nlohmann::json cell) {
  static constexpr std::string_view kMidnight = " 00:00:00";
  if (!cell.is_string() || absl::AsciiStrToUpper(column.db_type) != "DATE") return cell;
  const std::string& text = cell.get_ref<const std::string&>();
  if (text.size() == 10 + kMidnight.size() && text.ends_with(kMidnight)) return text.substr(0, 10);
  return cell;
}

}  // namespace

Card Engine::Rerun(const Context& ctx, const store::User& user, const std::string& session_key,
                   int64_t answer_id, const std::optional<Choices>& choices, std::string asked_by) {
  const OwnedAnswer owned = Owned(*services_.store, user, answer_id);
  if (!choices) throw Fail("KS3-5002", "choices are required");
  Choices rerun = choices->Clone();
  if (rerun.source_id == 0) rerun.source_id = owned.answer.source_id;
  return Ask(ctx, {.user = user,
                   .session_key = session_key,
                   .question = owned.question.text,
                   .source_id = rerun.source_id,
                   .choices = std::move(rerun),
                   .asked_by = asked_by.empty() ? std::string("chip") : std::move(asked_by),
                   .conversation_id = owned.question.conversation_id,
                   .question_id = owned.question.id,
                   .parent_answer_id = owned.answer.id});
}

std::optional<Ran> Engine::Road::FromResultArea(const Choices& choices, const Query& query) {
  if (request.parent_answer_id == 0 || request.session_key.empty()) return std::nullopt;
  const EngineServices& services = engine.services();
  store::Answer parent;
  try {
    auto [answer, asker] = store::AnswerById(*services.store, request.parent_answer_id);
    // Only the asker's own answer over this same source is reused.
    if (asker != user->id || answer.source_id != opened.stored.id) return std::nullopt;
    parent = std::move(answer);
  } catch (const std::exception&) {
    // Reuse only saves a query: any failure runs the query instead.
    return std::nullopt;
  }
  if (parent.result_key.empty() || parent.status != "ok") return std::nullopt;
  const std::optional<Choices> before = StrictChoices(parent.choices);
  if (!before) return std::nullopt;

  int keep = 0;  // rows to keep; 0 keeps them all
  if (parent.sql != query.sql) {
    if (!choices.top) return std::nullopt;
    try {
      if (GenerateAny(WithoutTop(*before), *vocab, calendar).sql !=
          GenerateAny(WithoutTop(choices), *vocab, calendar).sql) {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      // Reuse only saves a query: any failure runs the query instead.
      return std::nullopt;
    }
    if (before->top) {
      if (before->top->asc != choices.top->asc || choices.top->n > before->top->n) {
        return std::nullopt;
      }
    } else if (parent.truncated) {
      return std::nullopt;  // the kept rows are not the whole answer
    }
    keep = choices.top->n;
  }

  const absl::Time start = absl::Now();
  std::pair<resultarea::Stored, plugin::Result> kept;
  try {
    kept = services.results->Get(ctx, request.session_key, parent.result_key, 0);
  } catch (const std::exception&) {
    // Reuse only saves a query: any failure runs the query instead.
    return std::nullopt;
  }
  plugin::Result& result = kept.second;
  if (keep > 0 && static_cast<size_t>(keep) < result.rows.size()) result.rows.resize(keep);

  // The masks the parent's query was given, decided again by the same dictionary rules.
  std::vector<live::answerkit::MaskMode> modes;
  try {
    modes = services.sources->MaskedColumns(user, opened, parent.ran_sql, result);
  } catch (const std::exception&) {
    return std::nullopt;  // unknown masks: run the query instead
  }
  Ran ran;
  ran.row_count = static_cast<int64_t>(result.rows.size());
  ran.ran_sql = parent.ran_sql;
  for (size_t index = 0; index < result.columns.size(); ++index) {
    const plugin::ResultColumn& column = result.columns[index];
    const bool masked = index < modes.size() && modes[index] != live::answerkit::MaskMode::kNone;
    ran.columns.push_back({column.name, column.kind, column.db_type, masked});
  }
  for (plugin::Row& row : result.rows) {
    for (size_t index = 0; index < row.size() && index < modes.size(); ++index) {
      row[index] = live::answerkit::Apply(modes[index],
                                          index < result.columns.size()
                                              ? AsTheSourceGaveIt(result.columns[index], row[index])
                                              : row[index]);
    }
  }
  ran.rows = result.rows;
  result.truncated = false;
  try {
    ran.result_id =
        services.results->Put(ctx, request.session_key, kept.first.source_id, result).id;
  } catch (const std::exception& e) {
    // Best effort: the rows are shown even when the result area cannot keep them.
    services.log.Warn("reused result not kept in the result area", {slog::Err("err", e)});
  }
  ran.query_millis = absl::ToInt64Milliseconds(absl::Now() - start);
  ran.raw = std::move(result);
  return ran;
}

}  // namespace ks::answer
