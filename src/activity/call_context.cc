/*
 * Carries a call context inside a Context as a shared read-only value and reads back a copy, in
 * which the context's own non-empty job and purpose win.
 */
#include "activity/call_context.h"

#include <memory>
#include <utility>

namespace ks::activity {

CallContext CallContextOf(const Context& ctx) {
  CallContext call;
  if (const CallContext* carried = ctx.Value<CallContext>()) call = *carried;
  if (!ctx.job().empty()) call.job = ctx.job();
  if (!ctx.purpose().empty()) call.purpose = ctx.purpose();
  return call;
}

Context WithCallContext(const Context& ctx, CallContext call) {
  return ctx.WithValue(std::make_shared<const CallContext>(std::move(call)));
}

}  // namespace ks::activity
