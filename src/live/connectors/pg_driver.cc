#include "live/connectors/pg_driver.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>
#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <optional>

#include "base/strings.h"

namespace ks::live::connectors {
namespace {

// How long a connection waits for the server to give up a cancelled statement before it is
// declared broken.
constexpr absl::Duration kCancelGrace = absl::Seconds(5);
// Poll granularity, so that a cancelled context is noticed while waiting on the socket.
constexpr absl::Duration kTick = absl::Milliseconds(100);

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultFree>;

struct ConnFree {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnFree>;

std::string ConnMessage(PGconn* conn) {
  return std::string(absl::StripAsciiWhitespace(PQerrorMessage(conn)));
}

// A connection that broke mid-statement: the server went away or ended the session.
std::string Lost(PGconn* conn) {
  return ks::StrCat("the connection to the database was lost: ", ConnMessage(conn));
}

std::string TypeName(Oid oid) {
  switch (oid) {
    case 16:
      return "BOOL";
    case 17:
      return "BYTEA";
    case 18:
      return "CHAR";
    case 19:
      return "NAME";
    case 20:
      return "INT8";
    case 21:
      return "INT2";
    case 23:
      return "INT4";
    case 25:
      return "TEXT";
    case 26:
      return "OID";
    case 114:
      return "JSON";
    case 700:
      return "FLOAT4";
    case 701:
      return "FLOAT8";
    case 1042:
      return "BPCHAR";
    case 1043:
      return "VARCHAR";
    case 1082:
      return "DATE";
    case 1083:
      return "TIME";
    case 1114:
      return "TIMESTAMP";
    case 1184:
      return "TIMESTAMPTZ";
    case 1186:
      return "INTERVAL";
    case 1700:
      return "NUMERIC";
    case 2950:
      return "UUID";
    case 3802:
      return "JSONB";
    default:
      return "";
  }
}

template <class Int>
DriverValue ParseInt(std::string_view text) {
  Int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::string(text);
  return n;
}

// A text-format value by its type: numbers and yes/no become native values; exact decimals
// come as bytes so they stay text; everything else is its text.
DriverValue ValueOf(Oid oid, std::string_view text) {
  switch (oid) {
    case 16:
      return text == "t";
    case 20:
      return ParseInt<int64_t>(text);
    case 21:
      return ParseInt<int16_t>(text);
    case 23:
      return ParseInt<int32_t>(text);
    case 700:
    case 701: {
      double d = 0;
      if (absl::SimpleAtod(ks::ToAbsl(text), &d)) return d;
      return std::string(text);
    }
    case 1700:
      return Bytes{std::string(text)};
    default:
      return std::string(text);
  }
}

class PgConnection;

class PgRows : public DriverRows {
 public:
  PgRows(PgConnection& conn, Context ctx) : conn_(conn), ctx_(std::move(ctx)) {}
  ~PgRows() override;
  const std::vector<DriverColumn>& Columns() override;
  bool Next() override;
  DriverValue Get(size_t i) override;

 private:
  void Fetch();  // the next result into pending_

  PgConnection& conn_;
  Context ctx_;
  std::optional<std::vector<DriverColumn>> columns_;
  ResultPtr pending_;  // fetched, not yet consumed
  ResultPtr current_;  // the row Get reads
  bool done_ = false;
};

class PgConnection : public DriverConnection {
 public:
  explicit PgConnection(ConnPtr conn) : conn_(std::move(conn)) {}

  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    Send(ctx, sql, args, /*single_row=*/false);
    std::optional<std::string> error_text;
    std::string sqlstate;
    while (ResultPtr r = NextResult(ctx)) {
      const ExecStatusType status = PQresultStatus(r.get());
      if (status == PGRES_FATAL_ERROR && !error_text) {
        error_text = ServerErrorText(r.get(), &sqlstate);
      }
    }
    if (error_text) throw PgServerError(*error_text, sqlstate);
  }

  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    Send(ctx, sql, args, /*single_row=*/true);
    return std::make_unique<PgRows>(*this, ctx);
  }

  // Between statements nothing should arrive; a readable socket means the server closed the
  // connection (or is about to), so an idle connection that died is never handed out again.
  bool Broken() const override {
    if (broken_ || PQstatus(conn_.get()) != CONNECTION_OK) return true;
    if (PQisBusy(conn_.get())) return false;
    pollfd p{PQsocket(conn_.get()), POLLIN, 0};
    if (poll(&p, 1, 0) == 0) return false;
    return true;  // this connector never listens, so unasked data is the server's farewell
  }

  // The next result of the statement in flight, or null when it has none left. Waits on the
  // socket; when `ctx` ends, asks the server to cancel and keeps waiting a short grace.
  ResultPtr NextResult(const Context& ctx) {
    PGconn* c = conn_.get();
    std::optional<absl::Time> give_up;
    while (PQisBusy(c)) {
      if (!give_up && ctx.Done()) {
        Cancel();
        give_up = absl::Now() + kCancelGrace;
      }
      if (give_up && absl::Now() >= *give_up) {
        broken_ = true;
        Fail(ctx);
      }
      pollfd p{PQsocket(c), POLLIN, 0};
      absl::Duration wait = kTick;
      if (!give_up) wait = std::min(wait, std::max(ctx.Remaining(), absl::Milliseconds(1)));
      if (poll(&p, 1, static_cast<int>(absl::ToInt64Milliseconds(wait))) < 0 && errno != EINTR) {
        broken_ = true;
        Fail(ctx);
      }
      if (PQconsumeInput(c) == 0) {
        broken_ = true;
        throw Unavailable(Lost(c));
      }
    }
    ResultPtr r(PQgetResult(c));
    if (r == nullptr && PQstatus(c) != CONNECTION_OK) {
      broken_ = true;
      throw Unavailable(Lost(c));
    }
    return r;
  }

  // Reads and drops what is left of the statement in flight; a connection that cannot finish
  // within the grace is marked broken.
  void Abandon() {
    const Context grace = Context().WithTimeout(kCancelGrace);
    try {
      Cancel();
      while (NextResult(grace)) {
      }
    } catch (...) {
      // Runs from a destructor: a connection that cannot finish is never reused instead.
      broken_ = true;
    }
  }

  static std::string ServerErrorText(const PGresult* r, std::string* sqlstate) {
    const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY);
    const char* message = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    *sqlstate = code ? code : "";
    if (message == nullptr) return std::string(absl::StripAsciiWhitespace(PQresultErrorMessage(r)));
    return ks::StrCat(severity ? severity : "ERROR", ": ", message, " (SQLSTATE ", *sqlstate, ")");
  }

 private:
  void Send(const Context& ctx, std::string_view sql, const std::vector<std::string>& args,
            bool single_row) {
    ctx.Check();
    if (Broken()) throw Unavailable("the connection to the database was lost");
    std::vector<const char*> values;
    values.reserve(args.size());
    for (const std::string& a : args) values.push_back(a.c_str());
    const std::string text(sql);
    if (PQsendQueryParams(conn_.get(), text.c_str(), static_cast<int>(args.size()), nullptr,
                          values.data(), nullptr, nullptr, 0) == 0) {
      broken_ = PQstatus(conn_.get()) != CONNECTION_OK;
      throw Unavailable(ConnMessage(conn_.get()));
    }
    if (single_row) PQsetSingleRowMode(conn_.get());
  }

  void Cancel() {
    PGcancel* cancel = PQgetCancel(conn_.get());
    if (cancel == nullptr) return;
    char buf[256];
    PQcancel(cancel, buf, sizeof buf);
    PQfreeCancel(cancel);
  }

  [[noreturn]] void Fail(const Context& ctx) {
    ctx.Check();
    throw Unavailable("the database did not give up the cancelled statement");
  }

  ConnPtr conn_;
  bool broken_ = false;
};

PgRows::~PgRows() {
  if (!done_) conn_.Abandon();
}

void PgRows::Fetch() {
  try {
    pending_ = conn_.NextResult(ctx_);
  } catch (...) {  // the cursor ends, then the failure goes on
    done_ = true;
    throw;
  }
  if (pending_ == nullptr) {
    done_ = true;
    return;
  }
  const ExecStatusType status = PQresultStatus(pending_.get());
  if (status == PGRES_FATAL_ERROR) {
    std::string sqlstate;
    std::string text = PgConnection::ServerErrorText(pending_.get(), &sqlstate);
    pending_.reset();
    while (conn_.NextResult(ctx_)) {
    }
    done_ = true;
    throw PgServerError(std::move(text), std::move(sqlstate));
  }
  if (!columns_) {
    std::vector<DriverColumn> cols;
    for (int i = 0; i < PQnfields(pending_.get()); ++i) {
      cols.push_back({PQfname(pending_.get(), i), TypeName(PQftype(pending_.get(), i))});
    }
    columns_ = std::move(cols);
  }
}

const std::vector<DriverColumn>& PgRows::Columns() {
  if (!columns_) Fetch();
  if (!columns_) columns_.emplace();
  return *columns_;
}

bool PgRows::Next() {
  for (;;) {
    if (pending_ == nullptr) {
      if (done_) return false;
      Fetch();
      if (pending_ == nullptr) return false;
    }
    ResultPtr r = std::move(pending_);
    if (PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE) {
      current_ = std::move(r);
      return true;
    }
    // The final, row-less result of the statement (or of one without rows): read to the end.
  }
}

DriverValue PgRows::Get(size_t i) {
  const int col = static_cast<int>(i);
  if (current_ == nullptr || col >= PQnfields(current_.get())) return std::monostate();
  if (PQgetisnull(current_.get(), 0, col)) return std::monostate();
  return ValueOf(PQftype(current_.get(), col),
                 std::string_view(PQgetvalue(current_.get(), 0, col),
                                  static_cast<size_t>(PQgetlength(current_.get(), 0, col))));
}

}  // namespace

std::unique_ptr<DriverConnection> PgDriver::Connect(const Context& caller) {
  const Context ctx = caller.WithTimeout(connect_timeout_);
  ctx.Check();
  ConnPtr conn(PQconnectStart(conninfo_.c_str()));
  if (conn == nullptr) throw Unavailable("out of memory opening a database connection");
  if (PQstatus(conn.get()) == CONNECTION_BAD) throw Unavailable(ConnMessage(conn.get()));
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED) throw Unavailable(ConnMessage(conn.get()));
    ctx.Check();
    pollfd p{PQsocket(conn.get()),
             static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const absl::Duration wait = std::min(kTick, std::max(ctx.Remaining(), absl::Milliseconds(1)));
    const int ready = poll(&p, 1, static_cast<int>(absl::ToInt64Milliseconds(wait)));
    if (ready < 0 && errno != EINTR)
      throw Unavailable("waiting for the database connection failed");
    if (ready > 0) state = PQconnectPoll(conn.get());
  }
  return std::make_unique<PgConnection>(std::move(conn));
}

void CheckConnInfo(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    std::string message = error ? std::string(absl::StripAsciiWhitespace(error)) : "out of memory";
    PQfreemem(error);
    throw InvalidArgument(ks::StrCat("invalid connection settings: ", message));
  }
  PQconninfoFree(options);
}

}  // namespace ks::live::connectors
