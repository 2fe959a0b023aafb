#include "app/call_observer.h"

#include <memory>
#include <utility>

namespace ks::app {

activity::SentCall ToSentCall(const llm::Sent& sent) {
  return activity::SentCall{
      .start = sent.started,
      .took = sent.duration,
      .embed = sent.embed,
      .provider = sent.provider,
      .model = sent.model,
      .host = sent.host,
      .cloud = sent.cloud,
      .status = sent.status,
      .request = sent.request,
      .response = sent.response,
      // A failed try always names its failure, even when the reporter left the text empty.
      .error = sent.error.empty() && sent.err ? "failed" : sent.error,
  };
}

activity::CallContext CallContextOf(const Context& ctx) {
  activity::CallContext call;
  if (const activity::CallContext* carried = ctx.Value<activity::CallContext>()) call = *carried;
  if (!ctx.job().empty()) call.job = ctx.job();
  if (!ctx.purpose().empty()) call.purpose = ctx.purpose();
  return call;
}

Context WithCallContext(const Context& ctx, activity::CallContext call) {
  return ctx.WithValue(std::make_shared<const activity::CallContext>(std::move(call)));
}

llm::Observer RecordCallsIn(activity::Recorder& recorder) {
  return [&recorder](const Context& ctx, const llm::Sent& sent) {
    recorder.Observe(CallContextOf(ctx), ToSentCall(sent));
  };
}

}  // namespace ks::app
