// File: app/call_observer.h
//
// The bridge between model access and the activity recorder: every finished model call that
// model access reports becomes one recorded call, tied to the question, user and job that the
// call's context carries. A context made for a question carries the recorder's CallContext
// (WithCallContext); a background job's context carries only its job name and purpose.
//
// Example:
//   llm::SetObserver(RecordCallsIn(recorder));
//   Context ctx = WithCallContext(request_ctx, activity::Recorder::Begin({}, user, text, now));
#pragma once

#include "activity/call_context.h"
#include "activity/recorder.h"
#include "base/context.h"
#include "llm/observer.h"

namespace ks::app {

// One model call as the recorder stores it.
activity::SentCall ToSentCall(const llm::Sent& sent);

// How a trace travels in a context; the answer engine starts its traces with them too.
using activity::CallContextOf;
using activity::WithCallContext;

// An observer that records every reported call in `recorder`, which must outlive its use.
llm::Observer RecordCallsIn(activity::Recorder& recorder);

}  // namespace ks::app
