// File: live/connectors/driver_wire.h
//
// The messages between a server and a driver it runs in a child process (process_driver.h,
// driver_host.h): length-prefixed frames over a socket, each a one-byte kind followed by
// fields written with Packer and read back with Unpacker in the same order.
//
// Example:
//   Packer p(wire::kExec);
//   p.Int(remaining_ms).Str(sql);
//   SendFrame(fd, p.frame());
//   std::optional<std::string> reply = ReadFrame(fd);   // nullopt: the peer is gone
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "live/connectors/driver.h"

namespace ks::live::connectors::wire {

// Requests.
inline constexpr char kConnect = 'O';  // deadline
inline constexpr char kExec = 'E';     // deadline, sql, args
inline constexpr char kQuery = 'Q';    // deadline, sql, args
inline constexpr char kNext = 'N';     // -
inline constexpr char kNextSet = 'S';  // -
// Replies.
inline constexpr char kOk = 'K';       // -
inline constexpr char kFailed = 'F';   // failure kind, text
inline constexpr char kColumns = 'H';  // count, then name, type, precision, scale of each
inline constexpr char kRow = 'W';      // count, then each value
inline constexpr char kEnd = 'Z';      // no further row / result set

// The kinds of failure a driver reports, so that callers still tell a time-out from a refusal.
enum class FailureKind : uint8_t { kOther = 0, kTimeout = 1, kCanceled = 2, kUnavailable = 3 };

class Packer {
 public:
  explicit Packer(char kind) : frame_(1, kind) {}
  Packer& Int(int64_t n);
  Packer& Str(std::string_view s);
  Packer& Value(const DriverValue& v);
  const std::string& frame() const { return frame_; }

 private:
  std::string frame_;
};

// Reads a frame's fields; throws Internal on a frame that ends early or holds an unknown tag.
class Unpacker {
 public:
  explicit Unpacker(std::string_view frame) : rest_(frame.substr(frame.empty() ? 0 : 1)) {}
  int64_t Int();
  std::string Str();
  DriverValue Value();

 private:
  std::string_view Take(size_t n);
  std::string_view rest_;
};

// Writes one frame; false when the peer is gone. Never raises SIGPIPE.
bool SendFrame(int fd, std::string_view frame);
// The next frame; nullopt when the peer closed or died. Waits without limit: callers that must
// stop in time poll `fd` first.
std::optional<std::string> ReadFrame(int fd);

}  // namespace ks::live::connectors::wire
