// File: syslogfwd/forwarder.h
//
// The forwarder: a bounded queue (4096 messages) and one sending task that
// keeps at most one connection to the collector, reconnects with a back-off
// of 1 to 60 seconds, and sends every message once it can. Callers never
// wait on the network: Send copies the bytes and offers them to the queue;
// a full queue drops the message and counts it.
//
// Close stops the forwarder: the task drains the queue for up to 2 seconds
// (ending at the first failed connection attempt) and Close returns within
// about 3 seconds whatever the network does.
//
// The process-wide forwarder (Default / SetDefault) serves Event and Status;
// the problem text (SetProblem) says why forwarding is off.
//
// Thread-safe throughout.
#pragma once

#include <absl/time/time.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "syslogfwd/config.h"
#include "syslogfwd/tls.h"

namespace ks::syslogfwd {

inline constexpr size_t kQueueSize = 4096;

// The status record.
struct Stats {
  bool on = false;
  std::string addr;
  std::string transport;
  bool connected = false;
  uint64_t sent = 0;
  uint64_t dropped = 0;
  uint64_t queued = 0;
  absl::Time last_sent_at = absl::UnixEpoch();  // UnixEpoch: never
  std::string last_error;
  absl::Time last_err_at = absl::UnixEpoch();
  std::string problem;

  // {"on","addr","transport","connected","sent","dropped","queued",
  //  "last_sent_at","last_error","last_error_at","problem"}; empty texts and
  // unset times are left out.
  nlohmann::ordered_json ToJson() const;
};

// Applied to every audit and activity entry before it is forwarded.
using ScrubHook = std::function<nlohmann::json(nlohmann::json)>;
// Told of connection changes: connected, and the error text (empty if none).
using StateFn = std::function<void(bool connected, const std::string& error)>;

class Forwarder {
 public:
  // A running forwarder for `cfg`; null when `cfg.addr` is empty. Throws
  // ks::InvalidArgument with the error of Check.
  static std::shared_ptr<Forwarder> New(const Config& cfg);

  ~Forwarder();
  Forwarder(const Forwarder&) = delete;
  Forwarder& operator=(const Forwarder&) = delete;

  const Config& config() const { return cfg_; }

  // Installs the scrub hook; an empty hook is ignored.
  void SetScrub(ScrubHook hook);
  // The installed scrub hook, or null.
  std::shared_ptr<const ScrubHook> scrub() const;
  // Sets the connection-change callback; it runs on the sending task.
  // REQUIRES: the callback holds no reference to this forwarder (it must not
  // be the one to destroy it) and does not call Close.
  void SetOnState(StateFn fn);

  // Queues one message (its own copy, shortened to the largest message size
  // when longer); never waits, never fails. Ignored
  // after Close; a full queue drops it and counts it.
  void Send(Severity sev, std::string_view msg_id, std::string_view msg);

  // Counts one message lost before it was queued (an entry that could not
  // be scrubbed).
  void CountDropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }

  // Stops and drains; see the file comment. Safe to call more than once.
  void Close();

  syslogfwd::Stats Stats() const;

 private:
  struct Item {
    absl::Time at;
    Severity sev;
    std::string msg_id;
    std::string msg;
  };

  Forwarder(Config cfg, SslCtxPtr tls);
  void Run();
  void State(bool connected, const std::string& error);
  // Waits for `d` or the stop signal; true when stopped.
  bool SleepOrStop(absl::Duration d);

  const Config cfg_;
  const SslCtxPtr tc_;
  std::atomic<uint64_t> sent_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<bool> abort_{false};  // Close gave up waiting: end all I/O now

  mutable std::mutex mu_;
  std::condition_variable cv_;                   // queue items, stop, done
  std::deque<Item> ch_;                          // guarded by mu_
  bool stop_ = false;                            // guarded by mu_
  bool done_ = false;                            // guarded by mu_
  bool connected_ = false;                       // guarded by mu_
  std::string last_err_;                         // guarded by mu_
  absl::Time last_err_at_ = absl::UnixEpoch();   // guarded by mu_
  absl::Time last_sent_at_ = absl::UnixEpoch();  // guarded by mu_
  StateFn on_state_;                             // guarded by mu_
  std::shared_ptr<const ScrubHook> scrub_;       // guarded by mu_

  std::once_flag close_once_;
  std::thread task_;
};

// The process-wide forwarder, or null.
std::shared_ptr<Forwarder> Default();
// Replaces the process-wide forwarder (null: none).
void SetDefault(std::shared_ptr<Forwarder> f);
// Records why forwarding is off.
void SetProblem(std::string problem);

// Stats of the process-wide forwarder; without one, `Problem` carries the
// problem text.
Stats Status();

// Forwards one audit (kNotice, "audit") or activity (kInfo, "activity")
// entry through the process-wide forwarder, whatever its level setting. The
// entry passes the scrub hook first; without a hook, or when scrubbing
// fails, nothing is sent and the drop is counted.
void Event(Severity sev, std::string_view msg_id, const nlohmann::json& payload);

}  // namespace ks::syslogfwd
