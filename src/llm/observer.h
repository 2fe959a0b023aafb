// File: llm/observer.h
//
// Every model call that sends a request body is reported, once per try, to one observer: the
// per-request observer carried by the call's context (WithObserver) when there is one, else
// the process-wide observer (SetObserver). Observers run in the calling thread, after the try
// and before the call returns, concurrently with other calls: they must be thread-safe and
// should bound their own work, since their time adds to the call's.
//
// Example:
//   llm::SetObserver([&recorder](const Context& ctx, const llm::Sent& sent) {
//     recorder.Record(llm::PurposeOf(ctx), sent);
//   });
#pragma once

#include <absl/time/time.h>

#include <exception>
#include <functional>
#include <string>

#include "base/context.h"

namespace ks::llm {

// The report of one try. The API key is already removed from every field.
struct Sent {
  bool embed = false;
  std::string provider;  // the display label
  std::string model;
  std::string host;        // host[:port] of the request address; empty when it does not parse
  bool cloud = false;      // the cloud flag of the catalogue entry with this label
  std::string request;     // the JSON request body as sent
  std::string response;    // the reply bytes kept (or the reduced reason of an error reply)
  int status = 0;          // 0 when no reply came
  std::exception_ptr err;  // none on success
  std::string error;       // the text of `err`
  absl::Time started;
  absl::Duration duration;
};

using Observer = std::function<void(const Context&, const Sent&)>;

// Makes `observer` the process-wide observer; an empty one removes it. Safe while calls run:
// each report reads the current observer once.
void SetObserver(Observer observer);

// A context whose calls report to `observer` instead of the process-wide one (an empty
// observer falls back to the process-wide one).
Context WithObserver(const Context& ctx, Observer observer);

// Calls exactly one observer with `sent`: the context's, else the process-wide one, else none.
void Observe(const Context& ctx, const Sent& sent);

// Host and optional port of `url`, or empty when it does not parse.
std::string HostOf(std::string_view url);

}  // namespace ks::llm
