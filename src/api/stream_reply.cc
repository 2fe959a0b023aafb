#include "api/stream_reply.h"

#include <exception>
#include <utility>

namespace ks::api {

void ReplyWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() < kChunkBytes) {
    buffer_.append(bytes);
    return;
  }
  Flush();
  if (bytes.size() >= kChunkBytes) {
    sink_.Send(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void ReplyWriter::Flush() {
  if (buffer_.empty()) return;
  sink_.Send(buffer_);
  buffer_.clear();
}

void StreamReply(Call& call, const slog::Logger& log, std::string failure_message,
                 Producer producer) {
  call.response.chunked(true);
  call.body_producer = [log, failure_message = std::move(failure_message),
                        producer = std::move(producer),
                        request_id = call.request_id](ChunkSink& sink) {
    try {
      ReplyWriter out(sink);
      producer(out);
      out.Flush();
    } catch (const std::exception& e) {
      // The head is out: the failure can only be logged; the transport then cuts the
      // connection (the rethrow) so that the cut file does not look whole.
      log.Error(failure_message,
                {slog::String("request_id", request_id), slog::String("err", e.what())});
      throw;
    }
  };
}

}  // namespace ks::api
