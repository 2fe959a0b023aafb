// File: activity/call_context.h
//
// How a CallContext travels inside a Context: a request or a question puts its trace in the
// context it passes on (WithCallContext), and whoever records a model call made under that
// context reads it back (CallContextOf). A background job's context carries only its job name
// and purpose, which CallContextOf folds in.
//
// Example:
//   Context ctx = WithCallContext(request_ctx, Recorder::Begin({}, user, text, now));
//   recorder.Observe(CallContextOf(ctx), sent);
#pragma once

#include "activity/recorder.h"
#include "base/context.h"

namespace ks::activity {

// The recorder's view of `ctx`: the CallContext it carries, with the context's own job and
// purpose where set.
CallContext CallContextOf(const Context& ctx);

// `ctx` carrying `call` for the model calls made under it.
Context WithCallContext(const Context& ctx, CallContext call);

}  // namespace ks::activity
