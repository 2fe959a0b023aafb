// File: support/memory_log.h (tests)
//
// A logger whose JSON lines are kept in memory, for tests that check what a component logs.
// Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "logging/slog/json_handler.h"
#include "logging/slog/slog.h"

namespace ks::testing {

class MemoryLog {
 public:
  MemoryLog() : logger_(std::make_shared<slog::JsonHandler>(writer_, slog::Level::kDebug)) {}

  const slog::Logger& logger() const { return logger_; }
  // Every line logged so far.
  std::string text() const { return writer_->Text(); }

 private:
  class Writer : public slog::Writer {
   public:
    std::error_code Write(std::string_view line) override {
      std::lock_guard lock(mu_);
      text_.append(line);
      return {};
    }
    std::string Text() const {
      std::lock_guard lock(mu_);
      return text_;
    }

   private:
    mutable std::mutex mu_;
    std::string text_;  // guarded by mu_
  };

  std::shared_ptr<Writer> writer_ = std::make_shared<Writer>();
  slog::Logger logger_;
};

}  // namespace ks::testing
