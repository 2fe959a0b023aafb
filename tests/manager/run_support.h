// File: manager/run_support.h (tests)
//
// Running the Manager in a test: a free loopback port, options for a temporary data folder,
// and `RunningManager`, which runs `manager::Run` on its own thread, hands out the record
// once the Manager listens, and keeps what Run ended with.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "manager/manager.h"
#include "support/eventually.h"
#include "support/loopback_port.h"

namespace ks::manager::testing {

// A free loopback port the Manager's app keeps across its restarts.
inline int FreePort() { return ks::testing::RestartableLoopbackPort(); }

// A console that several threads write whole lines to.
class SharedConsole : public std::stringbuf {
 public:
  std::string Text() {
    std::lock_guard lock(mu_);
    return str();
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mu_);
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    std::lock_guard lock(mu_);
    return std::stringbuf::overflow(c);
  }

 private:
  std::recursive_mutex mu_;  // the base's xsputn may call overflow
};

class RunningManager {
 public:
  explicit RunningManager(Options options) : out_(&console_) {
    options.out = &out_;
    options.handler = [this, inner = std::move(options.handler)](Manager& m) {
      manager_ = &m;
      return inner ? inner(m) : api::Handler([](api::Call&) {});
    };
    options.ready = [this](const std::string& url) { url_.set_value(url); };
    thread_ = std::jthread([this, options = std::move(options)](std::stop_token stop) mutable {
      try {
        Run(Context(std::move(stop)), std::move(options));
      } catch (...) {  // kept for the test to look at
        error_ = std::current_exception();
      }
      done_ = true;
    });
  }
  ~RunningManager() { Stop(); }

  // The Manager's address once it listens; empty when Run ended first.
  std::string Url() {
    auto url = url_.get_future();
    while (url.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      if (done_) return "";
    }
    return url.get();
  }
  // REQUIRES: Run has not returned (the record lives as long as the run).
  Manager& manager() { return *manager_; }
  bool AppRunning() {
    return ks::testing::Eventually(
        [this] { return manager_->supervisor().Status().state == kRunning; }, absl::Minutes(2));
  }
  // Ends the run and waits for Run to return.
  void Stop() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
  }
  // Waits for Run to return by itself.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::exception_ptr error() const { return error_; }
  std::string console() { return console_.Text(); }

 private:
  SharedConsole console_;
  std::ostream out_;
  std::promise<std::string> url_;
  Manager* manager_ = nullptr;
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  std::jthread thread_;
};

}  // namespace ks::manager::testing
