#include "live/connectors/tds_calls.h"

// clang-format off
#include <sybfront.h>
#include <sybdb.h>
// clang-format on

#include <absl/strings/ascii.h>

#include <array>
#include <cstring>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/mssql.h"

namespace ks::live::connectors {
namespace {

// Room for any number, date or identifier written as text.
constexpr size_t kConvertedChars = 256;

template <class T>
T Read(const BYTE* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The running call's failure as the error it is: stopped at its deadline, the server's
// numbered error, or the connection's.
[[noreturn]] void ThrowFailure(DBPROCESS* dbproc, const TdsCallState& state) {
  if (state.stopped) {
    dbcancel(dbproc);
    throw Timeout("the statement was stopped at its deadline");
  }
  if (state.server_number != 0) throw MssqlServerError(state.server_text, state.server_number);
  throw Unavailable(ks::StrCat("SQL Server: ", state.Failure("the statement failed")));
}

// Points the process-wide handlers at `ctx` for the length of one library call.
class CallScope {
 public:
  CallScope(TdsCallState& state, const Context& ctx) : state_(state) { state_.ctx = &ctx; }
  ~CallScope() { state_.ctx = nullptr; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  TdsCallState& state_;
};

class TdsRows : public DriverRows {
 public:
  TdsRows(DBPROCESS* dbproc, TdsCallState& state, Context ctx)
      : dbproc_(dbproc), state_(state), ctx_(std::move(ctx)) {}
  ~TdsRows() override {
    if (done_) return;
    // What remains after a finished result set is usually only the batch's end, read without
    // a round trip; rows still unread are abandoned by cancelling (the connection stays usable).
    RETCODE code = in_set_ ? FAIL : dbresults(dbproc_);
    while (code == SUCCEED && dbnumcols(dbproc_) == 0) code = dbresults(dbproc_);
    if (code != NO_MORE_RESULTS) dbcancel(dbproc_);
  }

  const std::vector<DriverColumn>& Columns() override { return columns_; }

  bool Next() override {
    if (!in_set_) return false;
    CallScope scope(state_, ctx_);
    for (;;) {
      const STATUS status = dbnextrow(dbproc_);
      if (status == REG_ROW) return true;
      if (status == NO_MORE_ROWS) {
        in_set_ = false;
        return false;
      }
      if (status == FAIL) ThrowFailure(dbproc_, state_);
      // A compute row: not part of the result.
    }
  }

  DriverValue Get(size_t i) override {
    const int column = static_cast<int>(i) + 1;
    const BYTE* data = dbdata(dbproc_, column);
    const DBINT length = dbdatlen(dbproc_, column);
    if (data == nullptr) return std::monostate{};
    switch (dbcoltype(dbproc_, column)) {
      case SYBINT1:
        return int64_t{Read<uint8_t>(data)};
      case SYBINT2:
        return int64_t{Read<int16_t>(data)};
      case SYBINT4:
        return int64_t{Read<int32_t>(data)};
      case SYBINT8:
        return Read<int64_t>(data);
      case SYBFLT8:
        return Read<double>(data);
      case SYBREAL:
        return double{Read<float>(data)};
      case SYBBIT:
        return Read<uint8_t>(data) != 0;
      case SYBCHAR:
      case SYBVARCHAR:
      case SYBTEXT:
        return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      default:
        return Converted(column, data, length);
    }
  }

  bool NextResultSet() override {
    while (Next()) {
    }
    return Advance();
  }

  // Moves to the next result set that has columns; false after the last.
  bool Advance() {
    CallScope scope(state_, ctx_);
    for (;;) {
      const RETCODE code = dbresults(dbproc_);
      if (code == NO_MORE_RESULTS) {
        done_ = true;
        return false;
      }
      if (code == FAIL) ThrowFailure(dbproc_, state_);
      if (dbnumcols(dbproc_) > 0) {
        ReadColumns();
        in_set_ = true;
        return true;
      }
    }
  }

  // Reads every result to its end (a batch run for its effect).
  void Drain() {
    while (Advance()) {
      while (Next()) {
      }
    }
    if (state_.server_number != 0) ThrowFailure(dbproc_, state_);
  }

 private:
  void ReadColumns() {
    columns_.clear();
    for (int column = 1; column <= dbnumcols(dbproc_); ++column) {
      const char* name = dbcolname(dbproc_, column);
      const char* type = dbprtype(dbcoltype(dbproc_, column));
      columns_.push_back(
          {name == nullptr ? "" : name, absl::AsciiStrToUpper(type == nullptr ? "" : type)});
    }
  }

  // Decimals, money, dates and identifiers as the library writes them.
  DriverValue Converted(int column, const BYTE* data, DBINT length) {
    std::array<BYTE, kConvertedChars> text{};
    const DBINT written = dbconvert(dbproc_, dbcoltype(dbproc_, column), data, length, SYBCHAR,
                                    text.data(), static_cast<DBINT>(text.size()));
    if (written < 0) return Bytes{std::string(reinterpret_cast<const char*>(data), length)};
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(written));
  }

  DBPROCESS* dbproc_;
  TdsCallState& state_;
  const Context ctx_;
  std::vector<DriverColumn> columns_;
  bool in_set_ = false;
  bool done_ = false;
};

class TdsConnection : public DriverConnection {
 public:
  TdsConnection(DBPROCESS* dbproc, std::unique_ptr<TdsCallState> state)
      : dbproc_(dbproc), state_(std::move(state)) {}
  ~TdsConnection() override { dbclose(dbproc_); }

  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    Start(ctx, sql, args)->Drain();
  }

  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    std::unique_ptr<TdsRows> rows = Start(ctx, sql, args);
    rows->Advance();
    return rows;
  }

  bool Broken() const override { return dbdead(dbproc_) != FALSE; }

 private:
  std::unique_ptr<TdsRows> Start(const Context& ctx, std::string_view sql,
                                 const std::vector<std::string>& args) {
    if (!args.empty()) throw InvalidArgument("the SQL Server driver takes no bound arguments");
    ctx.Check();
    state_->Clear();
    CallScope scope(*state_, ctx);
    const std::string text(sql);
    if (dbcmd(dbproc_, text.c_str()) == FAIL || dbsqlexec(dbproc_) == FAIL) {
      ThrowFailure(dbproc_, *state_);
    }
    return std::make_unique<TdsRows>(dbproc_, *state_, ctx);
  }

  DBPROCESS* dbproc_;
  std::unique_ptr<TdsCallState> state_;
};

}  // namespace

void TdsCallState::NoteServerError(std::string_view text, int number) {
  if (server_number != 0) return;
  server_text = std::string(text);
  server_number = number;
}

void TdsCallState::NoteClientError(std::string_view text, std::string_view os_text) {
  if (!client_text.empty()) return;
  client_text = os_text.empty() ? std::string(text) : ks::StrCat(text, " (", os_text, ")");
}

std::string TdsCallState::Failure(std::string_view fallback) const {
  if (!server_text.empty()) return server_text;
  if (!client_text.empty()) return client_text;
  return std::string(fallback);
}

void TdsCallState::Clear() {
  stopped = false;
  server_text.clear();
  server_number = 0;
  client_text.clear();
}

std::unique_ptr<DriverConnection> MakeTdsConnection(DBPROCESS* dbproc,
                                                    std::unique_ptr<TdsCallState> state) {
  return std::make_unique<TdsConnection>(dbproc, std::move(state));
}

}  // namespace ks::live::connectors
