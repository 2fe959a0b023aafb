#include "live/connectors/mssql_session.h"

#include <absl/strings/str_format.h>

#include <algorithm>

#include "base/errors.h"

namespace ks::live::connectors {
namespace {

constexpr absl::Duration kLongestLockWait = absl::Seconds(5);
constexpr absl::Duration kCloseLimit = absl::Seconds(5);

// The parent's named values without its cancellation or deadline, so that clean-up still runs
// after the operation's time ran out.
Context CleanupContext(const Context& parent) {
  return Context()
      .WithUser(parent.user())
      .WithJob(parent.job())
      .WithPurpose(parent.purpose())
      .WithTimeout(kCloseLimit);
}

}  // namespace

std::string MssqlSessionBatch(absl::Duration limit, bool read_uncommitted) {
  return absl::StrFormat(
      "SET LOCK_TIMEOUT %d;SET TRANSACTION ISOLATION LEVEL %s;SET DEADLOCK_PRIORITY LOW;"
      "SET IMPLICIT_TRANSACTIONS OFF;SET XACT_ABORT OFF;SET ROWCOUNT 0",
      absl::ToInt64Milliseconds(std::min(limit, kLongestLockWait)),
      read_uncommitted ? "READ UNCOMMITTED" : "READ COMMITTED");
}

MssqlSession::MssqlSession(Pool& pool, const Context& ctx, absl::Duration limit,
                           bool read_uncommitted)
    : lease_(pool.Take(ctx)), parent_(ctx) {
  try {
    lease_->Exec(ctx, MssqlSessionBatch(limit, read_uncommitted));
  } catch (...) {  // the session is ended, then the failure goes on unchanged
    Close();
    throw;
  }
}

void MssqlSession::Begin(const Context& ctx) {
  lease_->Exec(ctx, "BEGIN TRANSACTION");
  in_transaction_ = true;
}

std::vector<std::string> MssqlSession::Showplan(const Context& ctx, std::string_view statement) {
  showplan_on_ = true;
  lease_->Exec(ctx, "SET SHOWPLAN_XML ON");
  std::vector<std::string> plans;
  {
    std::unique_ptr<DriverRows> rows = lease_->Query(ctx, statement);
    do {
      while (rows->Next()) {
        const DriverValue value = rows->Get(0);
        if (const auto* text = std::get_if<std::string>(&value)) plans.push_back(*text);
        if (const auto* bytes = std::get_if<Bytes>(&value)) plans.push_back(bytes->data);
      }
    } while (rows->NextResultSet());
  }
  lease_->Exec(ctx, "SET SHOWPLAN_XML OFF");
  showplan_on_ = false;
  return plans;
}

void MssqlSession::Close() noexcept {
  if (closed_) return;
  closed_ = true;
  try {
    const Context ctx = CleanupContext(parent_);
    if (in_transaction_) {
      in_transaction_ = false;
      try {
        lease_->Exec(ctx, "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
      } catch (const KindError&) {
        // The reset batch below rolls back as well and decides whether the connection is kept.
      }
    }
    if (showplan_on_) lease_->Exec(ctx, "SET SHOWPLAN_XML OFF");
    showplan_on_ = false;
    lease_->Exec(ctx, kMssqlResetBatch);
  } catch (...) {  // clean-up: an unrestored session is discarded
    // Clean-up is never reported: a connection that cannot be restored is discarded instead.
    lease_.MarkBroken();
  }
}

}  // namespace ks::live::connectors
