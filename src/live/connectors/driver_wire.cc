/*
 * Encodes driver requests, replies and values as byte frames and moves them over a socket. Packer
 * appends fields to a frame, and Unpacker must take them off in the same order, since only values
 * carry a tag. SendFrame puts a four-byte length before the frame, and ReadFrame uses it to find
 * the end. Numbers are copied in the machine's own byte order, so both ends must share it.
 */
#include "live/connectors/driver_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace ks::live::connectors::wire {
namespace {

// Larger frames are taken for a damaged stream rather than allocated.
constexpr uint32_t kMaxFrame = 256u << 20;

// The byte before each packed value, telling Unpacker::Value how to read what follows. Packer and
// Unpacker must agree on these; kNull has nothing after it.
enum Tag : char {
  kNull = 'n',
  kText = 's',
  kInt = 'i',
  kReal = 'd',
  kBool = 'b',
  kTime = 't',
  kBytes = 'x'
};

// A stream read may return fewer bytes than asked, so this loops until n have arrived. A closed
// peer gives false, even partway through.
bool ReadFull(int fd, char* at, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, at, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

Packer& Packer::Int(int64_t n) {
  char bytes[8];
  std::memcpy(bytes, &n, sizeof bytes);
  frame_.append(bytes, sizeof bytes);
  return *this;
}

// The length goes first, so the text may hold any bytes, zeros included: "abc" takes 8 + 3 = 11
// bytes.
Packer& Packer::Str(std::string_view s) {
  Int(static_cast<int64_t>(s.size()));
  frame_.append(s);
  return *this;
}

// Narrow integers widen to int64_t and float to double, so the receiver sees fewer kinds than
// DriverValue has. Times keep microseconds; anything finer is dropped.
Packer& Packer::Value(const DriverValue& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          frame_.push_back(kNull);
        } else if constexpr (std::is_same_v<T, std::string>) {
          frame_.push_back(kText);
          Str(x);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          frame_.push_back(kBytes);
          Str(x.data);
        } else if constexpr (std::is_same_v<T, bool>) {
          frame_.push_back(kBool);
          Int(x ? 1 : 0);
        } else if constexpr (std::is_same_v<T, absl::Time>) {
          frame_.push_back(kTime);
          Int(absl::ToUnixMicros(x));
        } else if constexpr (std::is_floating_point_v<T>) {
          frame_.push_back(kReal);
          const double d = x;
          int64_t bits = 0;
          // Copies the bit pattern, so the double arrives exactly, NaN and infinities included.
          std::memcpy(&bits, &d, sizeof bits);
          Int(bits);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          // Past the signed range a whole number travels as its text.
          if (x > static_cast<uint64_t>(INT64_MAX)) {
            frame_.push_back(kText);
            Str(std::to_string(x));
          } else {
            frame_.push_back(kInt);
            Int(static_cast<int64_t>(x));
          }
        } else {
          frame_.push_back(kInt);
          Int(static_cast<int64_t>(x));
        }
      },
      v);
  return *this;
}

// The length is checked before anything is taken, so a short message throws instead of reading
// past its end. The result is a view into the message, not a copy.
std::string_view Unpacker::Take(size_t n) {
  if (rest_.size() < n) throw Internal("a driver message ended early");
  std::string_view taken = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return taken;
}

int64_t Unpacker::Int() {
  int64_t n = 0;
  // Copied with memcpy because the number can start at any offset, aligned or not.
  std::memcpy(&n, Take(sizeof n).data(), sizeof n);
  return n;
}

std::string Unpacker::Str() {
  const int64_t n = Int();
  if (n < 0) throw Internal("a driver message holds a negative length");
  return std::string(Take(static_cast<size_t>(n)));
}

DriverValue Unpacker::Value() {
  const char tag = Take(1)[0];
  switch (tag) {
    case kNull:
      return std::monostate{};
    case kText:
      return Str();
    case kBytes:
      return Bytes{Str()};
    case kBool:
      return Int() != 0;
    case kTime:
      return absl::FromUnixMicros(Int());
    case kReal: {
      const int64_t bits = Int();
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case kInt:
      return Int();
    default:
      throw Internal("a driver message holds an unknown value tag");
  }
}

bool SendFrame(int fd, std::string_view frame) {
  const auto size = static_cast<uint32_t>(frame.size());
  std::string out(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(frame);
  std::string_view rest = out;
  while (!rest.empty()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that could end the
    // process. A call may send only part, hence the loop.
    const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    rest.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::optional<std::string> ReadFrame(int fd) {
  uint32_t size = 0;
  // The size is checked before the allocation below. A closed stream, a short read and an
  // oversized frame all give nullopt, whereas a length of 0 gives an empty frame.
  if (!ReadFull(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxFrame) {
    return std::nullopt;
  }
  std::string frame(size, '\0');
  if (!ReadFull(fd, frame.data(), size)) return std::nullopt;
  return frame;
}

}  // namespace ks::live::connectors::wire
