// The one road by which SQL reaches a live database: snapshot checks, the guard, the plan cost
// check, then the connector's run.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <variant>

#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "live/connectors/cost.h"
#include "live/connectors/errors.h"
#include "live/guard/guard.h"
#include "live/nlq/policy.h"
#include "plugin/errors.h"
#include "plugins/live/catalog.h"
#include "plugins/live/source.h"

namespace ks::plugins::live {

namespace guard = ks::live::guard;

namespace {

constexpr std::string_view kCostNote =
    "The cost check is unavailable on this connection; the time limit still applies.";

// A result value as the rest of the system shows it: times as text (a date type as the day
// alone), everything else as its JSON value.
nlohmann::json Cell(const connectors::Value& value, std::string_view db_type) {
  return std::visit(
      [&](const auto& held) -> nlohmann::json {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, absl::Time>) {
          if (absl::AsciiStrToLower(ToAbsl(db_type)) == "date") {
            return absl::FormatTime("%Y-%m-%d", held, absl::UTCTimeZone());
          }
          return absl::FormatTime("%Y-%m-%d %H:%M:%E*S", held, absl::UTCTimeZone());
        } else {
          return held;
        }
      },
      value);
}

guard::Policy PolicyOf(const connectors::Config& cc, const connectors::Catalog& catalog) {
  ks::live::nlq::CatalogSummary summary{.routines = catalog.routines};
  for (const connectors::Table& table : catalog.tables) {
    summary.tables.push_back({table.schema, table.name});
  }
  return ks::live::nlq::PolicyFor({cc.engine, cc.database, cc.schemas}, summary);
}

}  // namespace

void LiveSource::ThrowQueryError(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // A refusal already worded for the person (the byte cap) goes out as it is.
    if (FindError(e) != nullptr) throw;
    // Every connector failure goes out as one of the source's errors, its text redacted.
    const std::string masked = Redact(e);
    if (Is<connectors::TimeoutError>(e)) {
      try {
        throw plugin::QueryTimeoutError();
      } catch (const plugin::QueryTimeoutError& timeout) {
        std::throw_with_nested(WrappedError(ks::StrCat(timeout.what(), " (", masked, ")")));
      }
    }
    if (Is<connectors::BusyError>(e)) throw plugin::SourceBusyError();
    throw Unavailable(masked);
  }
}

plugin::Result LiveSource::Query(const Context& ctx, const std::string& sql,
                                 const plugin::QueryOptions& options) const {
  if (!config_.snapshot) throw plugin::NotTestedError();
  if (!config_.snapshot->read_only) throw plugin::NotReadOnlyError();
  const connectors::Catalog catalog = SnapshotCatalog();
  std::shared_ptr<connectors::Connector> connector = Connector();

  const guard::CheckResult checked = guard::Check(sql, PolicyOf(cc_, catalog));
  if (const auto* refusal = std::get_if<guard::Refusal>(&checked)) {
    throw plugin::Refused("guard", std::string(guard::RuleName(refusal->rule)), refusal->detail);
  }
  const guard::Checked& accepted = std::get<guard::Checked>(checked);

  plugin::Result result;
  result.estimated_rows = -1;
  try {
    const connectors::PlanEstimate plan = connector->Explain(ctx, accepted.sql);
    result.estimated_rows = plan.rows_read;
    try {
      connectors::CheckPlan(cc_.limits, plan);
    } catch (const connectors::CostRefusal& refusal) {
      throw plugin::Refused("cost", "cost", refusal.what());
    }
  } catch (const plugin::Refused&) {
    throw;
  } catch (const std::exception& e) {
    // Without a plan the query still runs under its time limit; any other failure is reported.
    if (!Is<connectors::NoPlanError>(e)) ThrowQueryError(std::current_exception());
    result.notes.emplace_back(kCostNote);
  }

  connectors::Result ran;
  const absl::Time start = absl::Now();
  try {
    ran = connector->Query(ctx, accepted.sql, accepted.has_top_level_limit);
  } catch (const std::exception&) {  // reported redacted, as a source error
    ThrowQueryError(std::current_exception());
  }
  result.duration = absl::Now() - start;
  result.sql = ran.sql;
  result.truncated = ran.truncated;
  if (options.max_rows > 0 && static_cast<size_t>(options.max_rows) < ran.rows.size()) {
    ran.rows.resize(options.max_rows);
    result.truncated = true;
  }
  for (const connectors::ResultColumn& column : ran.columns) {
    result.columns.push_back({column.name, column.db_type, KindOf(column.db_type)});
  }
  result.rows.reserve(ran.rows.size());
  for (const std::vector<connectors::Value>& row : ran.rows) {
    plugin::Row& out = result.rows.emplace_back();
    out.reserve(row.size());
    for (size_t index = 0; index < row.size(); ++index) {
      out.push_back(Cell(row[index], index < ran.columns.size() ? ran.columns[index].db_type : ""));
    }
  }
  if (config_.snapshot->extra.value("replica", false)) {
    result.notes.emplace_back("Answered from a read replica.");
  }
  if (cc_.read_uncommitted) {
    result.notes.emplace_back(
        "This source reads uncommitted data: totals may include changes not yet saved.");
  }
  if (result.truncated) {
    result.notes.push_back(
        absl::StrFormat("Only the first %d rows are shown.", result.rows.size()));
  }
  return result;
}

}  // namespace ks::plugins::live
