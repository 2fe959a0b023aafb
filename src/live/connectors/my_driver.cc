/*
 * Opens MySQL and MariaDB connections through the C client and runs statements on them. Connect
 * sets the options, logs in, wraps the handle in a MyConnection and runs the init statements
 * through it. Exec and Query both send through Run; Exec buffers and drops the result, while Query
 * hands out rows that are still being read from the wire. Such rows borrow the connection's handle
 * and its broken flag, so they must be destroyed before the connection and before its next
 * statement. A client error sets that flag for good, and Run then refuses further work.
 */
#include "live/connectors/my_driver.h"

#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <mysql.h>

#include <algorithm>
#include <cmath>

#include "base/strings.h"

namespace ks::live::connectors {
namespace {

struct MysqlClose {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlClose>;

// For a streamed result this reads from the connection, so it has to run while the handle is still
// open.
struct ResultFree {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using ResultPtr = std::unique_ptr<MYSQL_RES, ResultFree>;

// Client errors (2000 and above) are failures of the link, not of the statement.
bool IsClientError(unsigned number) { return number >= 2000 && number < 3000; }

// Reads the error state kept in the handle, so call it before any other client call replaces that
// state. Error 2013 becomes Unavailable, while 1064 becomes a MyServerError starting "Error 1064
// (42000)"; the markers in mysql.cc match on that beginning.
[[noreturn]] void ThrowError(MYSQL* m) {
  const unsigned number = mysql_errno(m);
  if (IsClientError(number)) {
    throw Unavailable(absl::StrFormat("the connection to the database failed: %s", mysql_error(m)));
  }
  throw MyServerError(
      absl::StrFormat("Error %d (%s): %s", number, mysql_sqlstate(m), mysql_error(m)), number);
}

// The names steer ValueOf, so a changed name can change how values are delivered. Character set 63
// is MySQL's binary one: the protocol uses the same type codes for BLOB and TEXT, and only the
// character set tells them apart.
std::string TypeName(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      return "TINYINT";
    case MYSQL_TYPE_SHORT:
      return "SMALLINT";
    case MYSQL_TYPE_INT24:
      return "MEDIUMINT";
    case MYSQL_TYPE_LONG:
      return "INT";
    case MYSQL_TYPE_LONGLONG:
      return "BIGINT";
    case MYSQL_TYPE_FLOAT:
      return "FLOAT";
    case MYSQL_TYPE_DOUBLE:
      return "DOUBLE";
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return "DECIMAL";
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return "DATE";
    case MYSQL_TYPE_DATETIME:
      return "DATETIME";
    case MYSQL_TYPE_TIMESTAMP:
      return "TIMESTAMP";
    case MYSQL_TYPE_TIME:
      return "TIME";
    case MYSQL_TYPE_YEAR:
      return "YEAR";
    case MYSQL_TYPE_BIT:
      return "BIT";
    case MYSQL_TYPE_JSON:
      return "JSON";
    case MYSQL_TYPE_ENUM:
      return "ENUM";
    case MYSQL_TYPE_SET:
      return "SET";
    case MYSQL_TYPE_NULL:
      return "NULL";
    case MYSQL_TYPE_GEOMETRY:
      return "GEOMETRY";
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return f.charsetnr == 63 ? "BLOB" : "TEXT";
    case MYSQL_TYPE_STRING:
      return f.charsetnr == 63 ? "BINARY" : "CHAR";
    default:
      return f.charsetnr == 63 ? "VARBINARY" : "VARCHAR";
  }
}

// Date and time columns as points in time (UTC, as the server wrote them); numbers as bytes
// read by their type name; everything else as text.
DriverValue ValueOf(const std::string& db_type, std::string text) {
  if (db_type == "DATE" || db_type == "DATETIME" || db_type == "TIMESTAMP") {
    absl::Time t;
    std::string err;
    // %E*S also takes fractional seconds, so both "03:04:05" and "03:04:05.678901" are read.
    const char* format = db_type == "DATE" ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%E*S";
    if (absl::ParseTime(format, text, absl::UTCTimeZone(), &t, &err)) return t;
    return text;  // zero dates and the like stay as the server wrote them
  }
  // Names outside these three, such as BIGINT, JSON and BLOB, leave as Bytes, to be read with the
  // column's type name.
  if (db_type == "VARCHAR" || db_type == "CHAR" || db_type == "TEXT") return text;
  return Bytes{std::move(text)};
}

// A result streamed row by row. conn_ and broken_ belong to the MyConnection that made it.
class MyRows : public DriverRows {
 public:
  MyRows(MYSQL* conn, ResultPtr result, bool* broken)
      : conn_(conn), result_(std::move(result)), broken_(broken) {
    const unsigned n = mysql_num_fields(result_.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result_.get());
    for (unsigned i = 0; i < n; ++i) columns_.push_back({fields[i].name, TypeName(fields[i])});
  }
  // Freeing an unfinished streamed result reads the rest of it; the caller caps its rows.
  ~MyRows() override = default;

  const std::vector<DriverColumn>& Columns() override { return columns_; }

  bool Next() override {
    // Also holds after an error: the failure is thrown once, and later calls just return false.
    if (done_) return false;
    row_ = mysql_fetch_row(result_.get());
    // A null row means either the end or a failure; only the error number tells which.
    if (row_ == nullptr) {
      done_ = true;
      if (mysql_errno(conn_) != 0) {
        // Set before the throw. A query killed by the server brings a server error instead, which
        // leaves the connection usable.
        if (IsClientError(mysql_errno(conn_))) *broken_ = true;
        ThrowError(conn_);
      }
      return false;
    }
    // Lengths come from the client because a value may contain zero bytes; they hold for the
    // current row only.
    lengths_ = mysql_fetch_lengths(result_.get());
    return true;
  }

  DriverValue Get(size_t i) override {
    // SQL NULL, an index past the last column, and a call before the first row or after the last
    // all give the empty value.
    if (row_ == nullptr || i >= columns_.size() || row_[i] == nullptr) return std::monostate();
    return ValueOf(columns_[i].db_type, std::string(row_[i], lengths_[i]));
  }

 private:
  MYSQL* conn_;
  ResultPtr result_;
  bool* broken_;
  std::vector<DriverColumn> columns_;
  MYSQL_ROW row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  bool done_ = false;
};

// An empty result for a statement that returns no rows.
class NoRows : public DriverRows {
 public:
  const std::vector<DriverColumn>& Columns() override { return columns_; }
  bool Next() override { return false; }
  DriverValue Get(size_t) override { return std::monostate(); }

 private:
  std::vector<DriverColumn> columns_;
};

class MyConnection : public DriverConnection {
 public:
  explicit MyConnection(MysqlPtr conn) : conn_(std::move(conn)) {}

  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    Run(ctx, sql, args);
    // Read and drop whatever the statement returned.
    ResultPtr result(mysql_store_result(conn_.get()));
    // No result is normal for a statement such as SET, which has no columns. Columns without a
    // result mean that reading it failed.
    if (result == nullptr && mysql_field_count(conn_.get()) != 0) Fail();
  }

  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    Run(ctx, sql, args);
    // Fetches no rows yet, so an error in the middle of the result surfaces from Next, not from
    // here.
    ResultPtr result(mysql_use_result(conn_.get()));
    if (result == nullptr) {
      if (mysql_field_count(conn_.get()) != 0) Fail();
      return std::make_unique<NoRows>();
    }
    return std::make_unique<MyRows>(conn_.get(), std::move(result), &broken_);
  }

  bool Broken() const override { return broken_; }

 private:
  void Run(const Context& ctx, std::string_view sql, const std::vector<std::string>& args) {
    // Looked at only before sending; once the call blocks, it takes the server, a kill or the read
    // time-out to end it.
    ctx.Check();
    if (broken_) throw Unavailable("the connection to the database was lost");
    // Without arguments the text goes out as written, so a "?" in it is not taken for a
    // placeholder.
    const std::string text = args.empty() ? std::string(sql) : Bind(sql, args);
    if (mysql_real_query(conn_.get(), text.data(), text.size()) != 0) Fail();
  }

  // `sql` with each "?" outside quotes replaced by the next argument as a string literal,
  // escaped by the client library for the connection's character set.
  std::string Bind(std::string_view sql, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    char quote = 0;
    for (char c : sql) {
      // A doubled quote, as in 'it''s', closes and reopens the literal at once, so the state stays
      // right. With the one argument 7, "a = ? AND b = '?'" becomes "a = '7' AND b = '?'".
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        quote = c;
      } else if (c == '?') {
        if (next == args.size()) throw InvalidArgument("more placeholders than arguments");
        const std::string& arg = args[next++];
        // The size the client library requires: each byte may need an escape, plus one for the
        // terminating zero.
        std::string escaped(arg.size() * 2 + 1, '\0');
        const unsigned long n =
            mysql_real_escape_string(conn_.get(), escaped.data(), arg.data(), arg.size());
        // The library reports failure as the largest unsigned value, which must not be used as a
        // length.
        if (n == static_cast<unsigned long>(-1))
          throw InvalidArgument("an argument cannot be sent");
        out += '\'';
        out.append(escaped, 0, n);
        out += '\'';
        continue;
      }
      out += c;
    }
    // Too few or too many arguments fail here or above, before anything is sent.
    if (next != args.size()) throw InvalidArgument("more arguments than placeholders");
    return out;
  }

  [[noreturn]] void Fail() {
    // The flag must be set first, since ThrowError does not return.
    if (IsClientError(mysql_errno(conn_.get()))) broken_ = true;
    ThrowError(conn_.get());
  }

  MysqlPtr conn_;
  bool broken_ = false;
};

// Rounds up, so 2.4 s becomes 3 and a time-out never shrinks. Zero or negative time gives 1, and
// an infinite duration gives 86400, one day.
unsigned int WholeSeconds(absl::Duration d) {
  const double s = std::ceil(absl::ToDoubleSeconds(d));
  return static_cast<unsigned int>(std::clamp(s, 1.0, 86400.0));
}

}  // namespace

std::unique_ptr<DriverConnection> MyDriver::Connect(const Context& ctx) {
  ctx.Check();
  MysqlPtr conn(mysql_init(nullptr));
  if (conn == nullptr) throw Unavailable("out of memory opening a database connection");
  MYSQL* m = conn.get();
  // The caller's remaining time can shorten the configured limit: 10 s configured with 2.4 s left
  // gives 3.
  const unsigned int connect = WholeSeconds(std::min(options_.connect_timeout, ctx.Remaining()));
  const unsigned int read = WholeSeconds(options_.read_timeout);
  const unsigned int write = WholeSeconds(options_.write_timeout);
  // Keeps LOAD DATA LOCAL off, so a server cannot request files from this machine.
  const unsigned int no_local_files = 0;
  // Options take effect in mysql_real_connect, so all of them are set before it.
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connect);
  mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &read);
  mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &write);
  mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &no_local_files);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, options_.charset.c_str());
  for (const auto& [key, value] : options_.attributes) {
    mysql_optionsv(m, MYSQL_OPT_CONNECT_ATTR_ADD, key.c_str(), value.c_str());
  }
  const my_bool yes = 1;
  const my_bool no = 0;
  switch (options_.tls) {
    case MyTls::kVerified:
      mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &yes);
      mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
      break;
    case MyTls::kSkipVerify:
      mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &yes);
      mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &no);
      break;
    case MyTls::kPreferred:
      // The nulls name no key, certificate or CA. ENFORCE is left unset here, unlike in the other
      // modes, which is what permits a plain connection.
      mysql_ssl_set(m, nullptr, nullptr, nullptr, nullptr, nullptr);
      mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &no);
      break;
    case MyTls::kOff:
      mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &no);
      break;
  }
  // An empty database name is passed as null, so the session starts without a default database.
  if (mysql_real_connect(m, options_.host.c_str(), options_.user.c_str(), options_.password.c_str(),
                         options_.database.empty() ? nullptr : options_.database.c_str(),
                         static_cast<unsigned>(options_.port), nullptr, 0) == nullptr) {
    // conn still owns the handle here, so the message is read before unwinding closes it.
    ThrowError(m);
  }
  auto out = std::make_unique<MyConnection>(std::move(conn));
  // Run in order through Exec, with ctx checked before each one. If one fails, the exception
  // destroys the connection, so a half-prepared one is never returned.
  for (const std::string& statement : options_.init) out->Exec(ctx, statement, {});
  return out;
}

}  // namespace ks::live::connectors
