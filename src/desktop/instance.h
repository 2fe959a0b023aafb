// File: desktop/instance.h
//
// The record of a running desktop copy and the hand-over between two copies of the program on
// one data folder. A running copy writes "running.json" (port, a fresh secret, process id) once
// it serves; a later start reads it, checks that the process lives and is this user's, and asks
// that copy over loopback for a one-time sign-in link. The request proves knowledge of the
// secret with an HMAC over a fresh nonce without sending it, and the answer proves it came
// from the copy with an HMAC of its own.
//
// Thread-safe: an Instance is a value; the functions keep no state.
//
// Example:
//   if (std::optional<Instance> running = RunningInstance(data_dir)) {
//     std::string link = NewLink(*running);   // "/api/auth/link?code=..."
//   }
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/call.h"

namespace ks::desktop {

struct Instance {
  int port = 0;
  std::string secret;  // 64 lower-case hexadecimal digits
  int64_t pid = 0;

  // "http://127.0.0.1:<port>/".
  std::string Base() const;
  // HMAC-SHA-256 keyed with the secret's text over `texts` joined by line feeds, in lower-case
  // hexadecimal.
  std::string Proof(const std::vector<std::string_view>& texts) const;
};

// What a request's proof and an answer's proof start with; the same in every copy.
inline constexpr std::string_view kAskLabel = "ask";
inline constexpr std::string_view kAnswerLabel = "gave";

// The record's file name in the data folder.
inline constexpr std::string_view kRunningFile = "running.json";

// A record for this process on `port` with a fresh secret.
Instance NewInstance(int port);

// Writes "running.json" (owner-only, one compact object). Throws the write's error.
void WriteInstance(const Instance& instance, const std::filesystem::path& data_dir);

// Deletes "running.json" when it still holds this record's secret, so that a newer copy's
// record is never deleted. Never throws.
void RemoveInstance(const Instance& instance, const std::filesystem::path& data_dir);

// The record of a live copy of this user, or nothing. A file that is missing, unreadable, not
// JSON or without port and secret is left alone; one naming a process that ended or belongs to
// another user is deleted.
std::optional<Instance> RunningInstance(const std::filesystem::path& data_dir);

// Whether process `pid` is alive (not a zombie) and runs as this process's user.
bool OwnProcessAlive(int64_t pid);

// Whether `text` is exactly "/api/auth/link?code=" and 64 lower-case hexadecimal digits.
bool IsSignInLink(std::string_view text);

// Asks the running copy for a sign-in link within 3 seconds; gives its path. Throws
// Unavailable naming what was wrong with the answer (or the transport's failure).
std::string NewLink(const Instance& instance);

// The handler of "POST /api/desktop/link" on the running copy: admits a request that proves
// the secret over a nonce of 32 characters or more, or one that sends the secret itself in
// "X-Desktop-Secret", and answers {"link", "proof"} with a link from `make_link`.
api::Handler ServeLink(Instance instance, std::function<std::string()> make_link);

}  // namespace ks::desktop
