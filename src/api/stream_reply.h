// File: api/stream_reply.h
//
// A reply whose body is made while it is sent: the head goes out first (chunked), then the
// bytes a producer writes, in chunks, then the final chunk. A download that is too large to
// hold in memory (an archive, a CSV of the whole audit trail) streams this way.
//
// Once the head is out, a failure can no longer become an error reply: the producer's failure
// is logged and the connection is cut without the final chunk, so that the client sees a
// broken transfer rather than a short file that looks whole. Whatever can fail before the
// first byte (reading the first page, building the file) belongs before StreamReply.
//
// The producer runs on a worker thread of the transport, after the handler has returned; it
// must own (or share) everything it uses.
//
// Example:
//   call.response.set(http::field::content_type, "text/csv; charset=utf-8");
//   StreamReply(call, log, "audit export failed", [rows](ReplyWriter& out) {
//     for (const auto& row : rows) out.Write(row);
//   });
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "api/call.h"
#include "logging/slog/slog.h"

namespace ks::api {

// Where the transport takes the chunks of a streamed reply.
class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  // Sends `bytes` as one chunk and returns once it is written. Throws IoError when the
  // connection is gone.
  virtual void Send(std::string_view bytes) = 0;
};

// A buffered writer over a ChunkSink: small writes gather into chunks of about kChunkBytes.
// Not thread-safe; one producer uses it.
class ReplyWriter {
 public:
  static constexpr size_t kChunkBytes = 64 << 10;

  explicit ReplyWriter(ChunkSink& sink) : sink_(sink) {}
  void Write(std::string_view bytes);
  // Sends what is gathered.
  void Flush();

 private:
  ChunkSink& sink_;
  std::string buffer_;
};

using Producer = std::function<void(ReplyWriter& out)>;

// Makes `call` a streamed reply with the status and headers already set on call.response:
// `producer` writes the body after the head is sent. A failure of the producer (or of the
// connection) is logged at error level as `failure_message` with the request id and the
// error, and the connection is then aborted.
void StreamReply(Call& call, const slog::Logger& log, std::string failure_message,
                 Producer producer);

}  // namespace ks::api
