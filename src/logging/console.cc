#include "logging/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ks::logging {
namespace {

constexpr size_t kMaxQueuedLines = 4096;
constexpr size_t kMaxQueuedBytes = 4 << 20;
// Pipes accept this much at once without blocking once poll says writable.
constexpr size_t kChunk = 4096;
constexpr int kPollSliceMs = 50;

}  // namespace

ConsoleCopy::ConsoleCopy(int fd) : fd_(fd) {
  // A descriptor that is not open now (a process started without a console)
  // may later be reused for some file; the copy never writes there.
  broken_ = ::fcntl(fd_, F_GETFD) < 0;
  task_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

ConsoleCopy::~ConsoleCopy() { Close(); }

void ConsoleCopy::Offer(std::string_view line) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (broken_ || closed_) return;
    if (queue_.size() >= kMaxQueuedLines || queued_bytes_ + line.size() > kMaxQueuedBytes) {
      ++dropped_;
      return;
    }
    queue_.emplace_back(line);
    queued_bytes_ += line.size();
  }
  cv_.notify_one();
}

void ConsoleCopy::Close(absl::Duration grace) {
  if (!task_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    drain_deadline_ = absl::Now() + grace;
  }
  task_.request_stop();
  cv_.notify_all();
  task_.join();
}

uint64_t ConsoleCopy::dropped() const {
  std::lock_guard<std::mutex> lock(mu_);
  return dropped_;
}

bool ConsoleCopy::WriteOut(std::string_view data, const std::stop_token& stop) {
  while (!data.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kPollSliceMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (stop.stop_requested()) {
        std::lock_guard<std::mutex> lock(mu_);
        if (absl::Now() >= drain_deadline_) return false;
      }
      continue;
    }
    if ((p.revents & (POLLERR | POLLNVAL)) != 0) return false;
    const ssize_t n = ::write(fd_, data.data(), std::min(data.size(), kChunk));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ConsoleCopy::Run(std::stop_token stop) {
  // A reader that went away must not end the process: SIGPIPE stays pending
  // on this task alone and the write fails with EPIPE instead.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);

  for (;;) {
    std::string line;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, stop, [this] { return !queue_.empty(); });
      if (queue_.empty() || (stop.stop_requested() && absl::Now() >= drain_deadline_)) return;
      line = std::move(queue_.front());
      queue_.pop_front();
      queued_bytes_ -= line.size();
    }
    if (!WriteOut(line, stop)) {
      std::lock_guard<std::mutex> lock(mu_);
      broken_ = true;
      dropped_ += queue_.size() + 1;
      queue_.clear();
      queued_bytes_ = 0;
      return;
    }
  }
}

}  // namespace ks::logging
