/*
 * Queues log messages from any thread and writes them to the collector from one sender thread.
 * Event scrubs a payload and hands it to the default Forwarder; Send puts it in a bounded queue,
 * and Run connects, frames and writes one message at a time, retrying a failed one before taking
 * the next. mu_ guards the queue, the stop and done flags and the reported state; Run does not
 * hold it while connecting or writing. Close stops the intake, gives Run a short time to drain the
 * queue and joins the thread.
 */
#include "syslogfwd/forwarder.h"

#include <absl/time/clock.h>

#include "base/json.h"
#include "logging/slog/slog.h"

namespace ks::syslogfwd {
namespace {

constexpr absl::Duration kDrainTime = absl::Seconds(2);
constexpr absl::Duration kCloseWait = absl::Seconds(3);
constexpr absl::Duration kConnectTimeout = absl::Seconds(10);
constexpr absl::Duration kWriteTimeout = absl::Seconds(10);
constexpr absl::Duration kFirstBackoff = absl::Seconds(1);
constexpr absl::Duration kMaxBackoff = absl::Seconds(60);

struct Global {
  std::mutex mu;
  std::shared_ptr<Forwarder> forwarder;  // guarded by mu
  std::string problem;                   // guarded by mu
};

// Allocated once and never freed, so the functions below stay usable while static objects are
// being destroyed.
Global& G() {
  static Global* g = new Global;
  return *g;
}

}  // namespace

nlohmann::ordered_json Stats::ToJson() const {
  nlohmann::ordered_json j;
  j["on"] = on;
  if (!addr.empty()) j["addr"] = addr;
  if (!transport.empty()) j["transport"] = transport;
  j["connected"] = connected;
  j["sent"] = sent;
  j["dropped"] = dropped;
  j["queued"] = queued;
  if (last_sent_at != absl::UnixEpoch()) j["last_sent_at"] = slog::FormatLogTime(last_sent_at);
  if (!last_error.empty()) j["last_error"] = last_error;
  if (last_err_at != absl::UnixEpoch()) j["last_error_at"] = slog::FormatLogTime(last_err_at);
  if (!problem.empty()) j["problem"] = problem;
  return j;
}

std::shared_ptr<Forwarder> Forwarder::New(const Config& cfg) {
  if (cfg.addr.empty()) return nullptr;
  cfg.Check();
  SslCtxPtr tls = TlsConfig(cfg);
  std::shared_ptr<Forwarder> f(new Forwarder(cfg, std::move(tls)));
  // The thread gets a plain pointer: a shared one would keep the Forwarder alive from within its
  // own thread. Close, called by the destructor, joins the thread before the members go.
  f->task_ = std::thread([raw = f.get()] { raw->Run(); });
  return f;
}

Forwarder::Forwarder(Config cfg, SslCtxPtr tls) : cfg_(std::move(cfg)), tc_(std::move(tls)) {}

Forwarder::~Forwarder() { Close(); }

void Forwarder::SetScrub(ScrubHook hook) {
  if (!hook) return;
  // Shared, so that a caller of scrub() can go on using the old hook while a new one is set.
  auto shared = std::make_shared<const ScrubHook>(std::move(hook));
  std::lock_guard<std::mutex> lock(mu_);
  scrub_ = std::move(shared);
}

std::shared_ptr<const ScrubHook> Forwarder::scrub() const {
  std::lock_guard<std::mutex> lock(mu_);
  return scrub_;
}

void Forwarder::SetOnState(StateFn fn) {
  std::lock_guard<std::mutex> lock(mu_);
  on_state_ = std::move(fn);
}

void Forwarder::Send(Severity sev, std::string_view msg_id, std::string_view msg) {
  // Nothing beyond the largest message can ever be sent, so the queue keeps
  // no more than that: its memory stays bounded whatever callers log.
  Item item{absl::Now(), sev, std::string(msg_id),
            msg.size() > cfg_.max() ? FitText(msg, cfg_.max()) : std::string(msg)};
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stop_) return;
    // A full queue drops the new message and keeps the older ones; the caller does not wait for
    // room.
    if (ch_.size() >= kQueueSize) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    ch_.push_back(std::move(item));
  }
  cv_.notify_all();
}

void Forwarder::Close() {
  std::call_once(close_once_, [this] {
    std::unique_lock<std::mutex> lock(mu_);
    stop_ = true;
    cv_.notify_all();
    if (!cv_.wait_for(lock, absl::ToChronoMilliseconds(kCloseWait), [this] { return done_; })) {
      // The task is stuck in a connection attempt or a write: make every
      // wait it is in give up, so it ends within one poll slice.
      abort_.store(true);
    }
    // Run takes mu_ to set done_, so joining with the lock held would deadlock.
    lock.unlock();
    if (task_.joinable()) task_.join();
  });
}

syslogfwd::Stats Forwarder::Stats() const {
  syslogfwd::Stats s;
  s.on = true;
  s.addr = cfg_.addr;
  s.transport = cfg_.EffectiveTransport();
  s.sent = sent_.load();
  s.dropped = dropped_.load();
  std::lock_guard<std::mutex> lock(mu_);
  s.connected = connected_;
  s.queued = ch_.size();
  s.last_sent_at = last_sent_at_;
  s.last_error = last_err_;
  s.last_err_at = last_err_at_;
  return s;
}

void Forwarder::State(bool connected, const std::string& error) {
  StateFn notify;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Repeated connection failures notify once: the first passes because last_err_ is empty, later
    // ones find both tests false. A successful connection clears last_err_.
    const bool changed = connected != connected_ || (!error.empty() && last_err_.empty());
    if (changed) notify = on_state_;
    connected_ = connected;
    if (!error.empty()) {
      last_err_ = error;
      last_err_at_ = absl::Now();
    } else if (connected) {
      last_err_.clear();
    }
  }
  // Called after the lock is released, so the callback may itself use methods that take mu_.
  if (notify) notify(connected, error);
}

// True when stopped, false when the pause ran its full length.
bool Forwarder::SleepOrStop(absl::Duration d) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, absl::ToChronoMilliseconds(d), [this] { return stop_; });
}

void Forwarder::Run() {
  ScopedNoSigpipe no_sigpipe;
  const CancelFn cancel = [this] { return abort_.load(std::memory_order_relaxed); };
  std::unique_ptr<Conn> conn;
  std::optional<Item> pending;
  std::optional<absl::Time> drain_deadline;
  absl::Duration backoff = kFirstBackoff;
  for (;;) {
    if (!pending) {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stop_ || !ch_.empty(); });
      // The drain time starts when the stop is first seen here, not anew for each queued message.
      if (stop_ && !drain_deadline) drain_deadline = absl::Now() + kDrainTime;
      if (ch_.empty()) break;  // only when stopping
      pending = std::move(ch_.front());
      ch_.pop_front();
    }
    if (drain_deadline && absl::Now() > *drain_deadline) break;
    if (abort_.load()) break;
    if (!conn) {
      try {
        conn = Dial(cfg_, tc_, absl::Now() + kConnectTimeout, cancel);
      } catch (
          const std::exception& e) {  // sender thread: reported as the state, retried after a pause
        State(false, e.what());
        // While stopping, one failed connection ends the loop, and the messages left are not sent.
        if (drain_deadline || SleepOrStop(backoff)) break;
        // The pauses run 1, 2, 4, 8, 16, 32 and then 60 seconds until a connection succeeds.
        backoff = std::min(backoff * 2, kMaxBackoff);
        continue;
      }
      State(true, std::string());
      backoff = kFirstBackoff;
    }
    // Built again on each attempt from the time taken in Send, so a resent message keeps its
    // timestamp.
    const std::string bytes = cfg_.frame(
        cfg_.Format(pending->at, pending->sev, pending->msg_id, pending->msg, cfg_.max()));
    try {
      conn->Write(bytes, absl::Now() + kWriteTimeout, cancel);
    } catch (const std::exception& e) {  // sender thread: reported as the state, sent again
      conn.reset();
      State(false, e.what());
      continue;  // the message stays pending and goes out on the next connection
    }
    sent_.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(mu_);
      last_sent_at_ = absl::Now();
    }
    pending.reset();
  }
  conn.reset();
  {
    std::lock_guard<std::mutex> lock(mu_);
    done_ = true;
  }
  cv_.notify_all();
}

std::shared_ptr<Forwarder> Default() {
  std::lock_guard<std::mutex> lock(G().mu);
  return G().forwarder;
}

void SetDefault(std::shared_ptr<Forwarder> f) {
  std::lock_guard<std::mutex> lock(G().mu);
  G().forwarder = std::move(f);
}

void SetProblem(std::string problem) {
  std::lock_guard<std::mutex> lock(G().mu);
  G().problem = std::move(problem);
}

Stats Status() {
  std::shared_ptr<Forwarder> f;
  std::string problem;
  {
    std::lock_guard<std::mutex> lock(G().mu);
    f = G().forwarder;
    problem = G().problem;
  }
  // Called after the global lock is released, so G().mu is not held while Stats takes mu_. A set
  // problem shows only when there is no forwarder.
  if (f) return f->Stats();
  Stats s;
  s.problem = std::move(problem);
  return s;
}

void Event(Severity sev, std::string_view msg_id, const nlohmann::json& payload) {
  // The shared pointer keeps the Forwarder alive through this call even if SetDefault replaces it
  // meanwhile.
  const std::shared_ptr<Forwarder> f = Default();
  if (!f) return;
  const std::shared_ptr<const ScrubHook> hook = f->scrub();
  if (!hook) {
    f->CountDropped();  // never forwarded unscrubbed
    return;
  }
  std::string bytes;
  try {
    bytes = ToJson((*hook)(payload));
  } catch (
      const std::exception&) {  // a log hook must not throw: what cannot be scrubbed is dropped
    f->CountDropped();
    return;
  }
  f->Send(sev, msg_id, bytes);
}

}  // namespace ks::syslogfwd
