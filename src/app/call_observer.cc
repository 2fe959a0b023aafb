#include "app/call_observer.h"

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

llm::Observer RecordCallsIn(activity::Recorder& recorder) {
  return [&recorder](const Context& ctx, const llm::Sent& sent) {
    recorder.Observe(CallContextOf(ctx), ToSentCall(sent));
  };
}

}  // namespace ks::app
