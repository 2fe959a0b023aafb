// File: manager/link.h
//
// The Manager's side of its link to the application: what one internal call is (`AppCall`),
// the application's coded failure (`AppError`), and the pure pieces of a start (the child's
// environment, the application's base address). The calls themselves are methods of
// `Manager` (manager/manager.h).
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ks::manager {

// One call of an internal route of the application.
struct AppCall {
  std::string method = "GET";
  std::string path;                    // "/api/internal/status", query included
  std::optional<nlohmann::json> body;  // sent as JSON when set ("{}" for a route without data)
  absl::Duration limit = absl::Seconds(8);
  bool decode = true;  // decode the answer (at most 8 MiB); else read and drop it
};

// A failure that the application reported with its coded error body.
class AppError : public std::runtime_error {
 public:
  AppError(std::string path, int status, std::string code, std::string message, std::string detail);
  const std::string& path() const { return path_; }
  int status() const { return status_; }
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string path_;
  int status_;
  std::string code_;
  std::string message_;
  std::string detail_;
};

// The application's environment: `inherited` in its order without any KS_MANAGER_TOKEN or
// KS_MANAGED entry, then "KS_MANAGED=1" and "KS_MANAGER_TOKEN=" with `token`.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& inherited,
                                          std::string_view token);

// The base address of the application listening on `listen` (KS_LISTEN): an any-address
// host becomes 127.0.0.1, an IPv6 host goes in brackets. Empty when `listen` does not split.
std::string AppBaseOf(std::string_view listen, bool tls);

}  // namespace ks::manager
