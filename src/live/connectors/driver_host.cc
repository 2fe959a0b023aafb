#include "live/connectors/driver_host.h"

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "live/connectors/driver_wire.h"

namespace ks::live::connectors {
namespace {

using wire::Packer;
using wire::Unpacker;

// A context that ends when the server's did: it sends the milliseconds left (-1: no limit).
Context ContextFor(Unpacker& in) {
  const int64_t ms = in.Int();
  return ms < 0 ? Context() : Context().WithTimeout(absl::Milliseconds(ms));
}

std::string Failed(const std::exception& e) {
  wire::FailureKind kind = wire::FailureKind::kOther;
  if (Is<Timeout>(e)) {
    kind = wire::FailureKind::kTimeout;
  } else if (Is<Canceled>(e)) {
    kind = wire::FailureKind::kCanceled;
  } else if (Is<Unavailable>(e)) {
    kind = wire::FailureKind::kUnavailable;
  }
  return Packer(wire::kFailed).Int(static_cast<int64_t>(kind)).Str(e.what()).frame();
}

std::string ColumnsOf(DriverRows& rows) {
  const std::vector<DriverColumn>& columns = rows.Columns();
  Packer out(wire::kColumns);
  out.Int(static_cast<int64_t>(columns.size()));
  for (const DriverColumn& c : columns)
    out.Str(c.name).Str(c.db_type).Int(c.precision).Int(c.scale);
  return out.frame();
}

// The reply to one request on an open connection.
std::string Answer(DriverConnection& conn, std::unique_ptr<DriverRows>& rows,
                   const std::string& frame) {
  Unpacker in(frame);
  switch (frame.empty() ? '\0' : frame[0]) {
    case wire::kExec:
    case wire::kQuery: {
      rows.reset();  // a new statement abandons the previous cursor
      const Context ctx = ContextFor(in);
      const std::string sql = in.Str();
      std::vector<std::string> args(static_cast<size_t>(in.Int()));
      for (std::string& arg : args) arg = in.Str();
      if (frame[0] == wire::kExec) {
        conn.Exec(ctx, sql, args);
        return Packer(wire::kOk).frame();
      }
      rows = conn.Query(ctx, sql, args);
      return ColumnsOf(*rows);
    }
    case wire::kNext: {
      if (rows == nullptr || !rows->Next()) return Packer(wire::kEnd).frame();
      Packer out(wire::kRow);
      const size_t width = rows->Columns().size();
      out.Int(static_cast<int64_t>(width));
      for (size_t i = 0; i < width; ++i) out.Value(rows->Get(i));
      return out.frame();
    }
    case wire::kNextSet:
      if (rows == nullptr || !rows->NextResultSet()) return Packer(wire::kEnd).frame();
      return ColumnsOf(*rows);
    default:
      throw Internal("unknown request to the driver");
  }
}

}  // namespace

int ServeDriver(Driver& driver, int fd) {
  const std::optional<std::string> hello = wire::ReadFrame(fd);
  if (!hello || hello->empty() || (*hello)[0] != wire::kConnect) return 2;
  std::unique_ptr<DriverConnection> conn;
  try {
    Unpacker in(*hello);
    conn = driver.Connect(ContextFor(in));
  } catch (const std::exception& e) {  // process boundary: the parent gets every failure as a frame
    // This child has nothing more to do once the failure to connect is sent; a failure it
    // could not send is its exit status.
    return wire::SendFrame(fd, Failed(e)) ? 0 : 1;
  }
  if (!wire::SendFrame(fd, Packer(wire::kOk).frame())) return 0;
  std::unique_ptr<DriverRows> rows;
  while (const std::optional<std::string> frame = wire::ReadFrame(fd)) {
    std::string reply;
    try {
      reply = Answer(*conn, rows, *frame);
    } catch (const std::exception& e) {  // a statement's failure is its answer
      // A statement's failure goes back to the server as its answer; the child serves on.
      reply = Failed(e);
    }
    if (!wire::SendFrame(fd, reply)) break;
  }
  return 0;
}

}  // namespace ks::live::connectors
