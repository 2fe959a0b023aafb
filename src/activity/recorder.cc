/*
 * Turns model calls, finished questions and other events into activity entries kept by the store.
 * Begin opens a trace; Observe saves a call as its own row, appends an entry that points to it,
 * adds the call to the trace and may raise the trace's one flag. Question later sums the trace's
 * calls into a single entry, from which TrustOf reads its figures. The trace is the state they
 * share, so Question has to run after the calls it should count. An entry reaches Forward only
 * once it is appended, and store errors while recording end as logged warnings.
 */
#include "activity/recorder.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "base/text.h"
#include "base/time.h"
#include "logging/personal.h"
#include "logging/redact.h"
#include "logging/text_util.h"
#include "store/random.h"

namespace ks::activity {
namespace {

// The limit covers the text alone: a cut error can reach 503 bytes, 500 of text and three for the
// ellipsis.
constexpr size_t kMaxErrorBytes = 500;
constexpr size_t kMaxValuesListed = 20;
constexpr std::string_view kEllipsis = "\u2026";

// The form a text takes inside a JSON string, for the escapes that matter
// when looking for typed values in a request body.
std::string JsonEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      // Bytes of multi-byte UTF-8 characters land here unchanged, since none of them equals an
      // escaped ASCII character.
      default:
        out += c;
    }
  }
  return out;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// True when the text holds nothing but digits, number signs and rupee signs, so "₹1,200.50" and
// "12:30" pass while "12 kg" does not. Empty text passes too. The rupee sign is three bytes in
// UTF-8 and is therefore matched as a whole rather than through kSigns.
bool NumberLike(std::string_view text) {
  static constexpr std::string_view kSigns = "0123456789.,-+%$ :/";
  static constexpr std::string_view kRupee = "\u20b9";
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kRupee.size()) == kRupee) {
      i += kRupee.size();
    } else if (kSigns.find(text[i]) != std::string_view::npos) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string Error(const std::exception& e) { return e.what(); }

}  // namespace

// Copying under the lock lets Question walk the list without holding the mutex while other threads
// still add calls.
std::vector<store::AiCall> Trace::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

void Trace::AddCall(const store::AiCall& call) {
  std::lock_guard lock(mu_);
  calls_.push_back(call);
}

Recorder::Recorder(store::Store* store, slog::Logger log, std::filesystem::path dir)
    : store_(store), log_(std::move(log)), dir_(std::move(dir)) {}

CallContext Recorder::Begin(CallContext context, std::optional<store::User> user,
                            std::string_view question, absl::Time now) {
  // Copied here because the next statement moves the user into the trace; the context and the
  // trace each keep their own.
  context.user = user;
  // Twelve random bytes give an id of 24 hex digits.
  context.trace = std::make_shared<Trace>(store::HexLower(store::RandomBytes(12)), std::move(user),
                                          std::string(TrimSpace(question)), now);
  return context;
}

std::string CutText(std::string_view text, size_t max_bytes, std::string_view suffix) {
  // Text of exactly max_bytes is returned whole. Longer text loses bytes down to a character
  // boundary and then gains the suffix, so the result may exceed max_bytes by the suffix's length.
  if (text.size() <= max_bytes) return std::string(text);
  std::string out(CutUtf8(text, max_bytes));
  out += suffix;
  return out;
}

void Recorder::Observe(const CallContext& context, const SentCall& sent) {
  if (store_ == nullptr) return;
  store::AiCall call;
  call.at = sent.start;
  // The context's purpose wins; the fixed texts only fill in when it is empty.
  call.purpose = !context.purpose.empty() ? context.purpose
                 : sent.embed             ? "match the question by meaning"
                                          : "AI model";
  call.kind = sent.embed ? "embed" : "chat";
  call.provider = sent.provider;
  call.model = sent.model;
  call.host = sent.host;
  call.cloud = sent.cloud;
  call.status = sent.status;
  call.request = CutText(sent.request, kMaxStoredText, kCutNotice);
  call.response = CutText(sent.response, kMaxStoredText, kCutNotice);
  // Sizes and digest come from the full texts, not the stored ones. A request of 600,000 bytes is
  // stored as at most its first 524,288 plus the notice, yet request_bytes still says 600000.
  call.request_bytes = static_cast<int64_t>(sent.request.size());
  call.response_bytes = static_cast<int64_t>(sent.response.size());
  call.request_sha256 = store::Sha256Hex(sent.request);
  call.millis = absl::ToInt64Milliseconds(sent.took);
  if (!sent.error.empty()) {
    // Redaction comes before the cut so that it sees the whole message; a secret split at the
    // limit might otherwise go unrecognised.
    call.error = CutText(logging::RedactText(sent.error), kMaxErrorBytes, kEllipsis);
  }
  // The trace's user takes precedence over the context's, so a call is booked to whoever asked the
  // question. With neither, it is booked to user 0, "system".
  const std::optional<store::User>& user = context.trace ? context.trace->user() : context.user;
  if (context.trace) call.trace = context.trace->id();
  call.user_id = user ? user->id : 0;
  call.username = user ? user->username : "system";

  try {
    // The row has to be stored first, because the entry and the flag below both refer to it by
    // call.id. If that fails, nothing more is recorded for this call.
    store::AddAiCall(*store_, call);
  } catch (const std::exception& e) {  // recording never fails the request; the loss is logged
    log_.Warn("an AI request could not be recorded", {slog::String("error", Error(e))});
    return;
  }
  store::ActivityEntry entry;
  entry.kind = "ai_call";
  entry.user_id = call.user_id;
  entry.username = call.username;
  entry.trace = call.trace;
  entry.detail = {{"call_id", call.id},
                  {"purpose", call.purpose},
                  {"embed", sent.embed},
                  {"provider", call.provider},
                  {"model", call.model},
                  {"host", call.host},
                  {"cloud", call.cloud},
                  {"request_bytes", call.request_bytes},
                  {"response_bytes", call.response_bytes},
                  {"request_sha256", call.request_sha256},
                  {"status", call.status},
                  {"millis", call.millis}};
  if (!call.error.empty()) entry.detail["error"] = call.error;
  try {
    store::AppendActivity(*store_, entry);
    Forward(entry);
  } catch (const std::exception& e) {  // recording never fails the request; the loss is logged
    log_.Warn("an AI request could not be recorded", {slog::String("error", Error(e))});
  }
  // Reached even when appending the entry failed, so the question's totals still count a call
  // whose row was stored.
  if (context.trace) {
    context.trace->AddCall(call);
    // Gets the request as sent, not the stored copy, so a personal value beyond the cut is still
    // found.
    Flag(*context.trace, call, sent.request);
  }
}

// Keeps the personal values detected in the question that also stand in the request, as typed or
// JSON-escaped. The match is case-sensitive, and start and end are byte offsets into the question,
// with end exclusive.
void Recorder::Flag(Trace& trace, const store::AiCall& call, std::string_view request) {
  std::vector<store::FlagFound> kept;
  const std::string& question = trace.question();
  for (const logging::Found& found : logging::Detect(question)) {
    const std::string_view value =
        std::string_view(question).substr(found.start, found.end - found.start);
    if (Contains(request, value) || Contains(request, JsonEscaped(value))) {
      kept.push_back({found.kind, found.start, found.end});
    }
  }
  // The order matters: TakeFlag uses up the trace's single flag, so it is asked only once
  // something was found. A first call without personal values leaves the flag for a later one.
  if (kept.empty() || !trace.TakeFlag()) return;
  store::ActivityFlag flag;
  flag.user_id = call.user_id;
  flag.username = call.username;
  flag.trace = trace.id();
  flag.ai_call_id = call.id;
  flag.question = question;
  flag.found = std::move(kept);
  flag.cloud = call.cloud;
  flag.provider = call.provider;
  try {
    store::AddFlag(*store_, flag);
  } catch (const std::exception& e) {  // recording never fails the request; the loss is logged
    log_.Warn("a flag could not be recorded", {slog::String("error", Error(e))});
  }
}

// The status decides before the reader does. "failed" gives "refused" when nobody read the
// question and "not_answered" otherwise; with an ordinary status, "model" plus please_check gives
// "model_check", and an unlisted or empty reader gives "reader".
std::string AnsweredBy(std::string_view status, std::string_view read_by, bool please_check) {
  if (status == "failed") return read_by.empty() ? "refused" : "not_answered";
  if (status == "unanswerable") return "not_answered";
  if (read_by == "verified") return "verified";
  if (read_by == "model") return please_check ? "model_check" : "model";
  if (read_by == "sql") return "saved_sql";
  return "reader";
}

std::vector<std::string> DistinctValues(const std::vector<std::string>& values) {
  std::vector<std::string> kept;
  // The transparent comparator allows lookups by string_view without building a string for each
  // value.
  std::set<std::string, std::less<>> seen;
  for (const std::string& raw : values) {
    const std::string_view value = TrimSpace(raw);
    // Length is counted after trimming and in code points: " Asha " has four and stays, "abc" is
    // dropped. Duplicates are compared with case, so "Pune" and "PUNE" are both kept, in order of
    // first appearance.
    if (CountRunes(value) <= 3 || NumberLike(value) || seen.contains(value)) continue;
    seen.emplace(value);
    kept.emplace_back(value);
  }
  return kept;
}

std::vector<std::string> ValuesIn(std::string_view request, const std::vector<std::string>& values,
                                  std::string_view question) {
  if (request.empty()) return {};
  const std::string lower_request = logging::internal::Lower(request);
  const std::string lower_question = logging::internal::Lower(question);
  std::vector<std::string> found;
  for (std::string& value : DistinctValues(values)) {
    const std::string lower = logging::internal::Lower(value);
    // A value the person typed into the question would be in the request anyway, so it says
    // nothing about result data being sent.
    if (Contains(lower_question, lower)) continue;
    // Both sides are lower-cased and matched as substrings, but the value is returned in its own
    // case: "Acme Ltd" is found in "ACME LTD" and listed as "Acme Ltd".
    if (Contains(lower_request, lower) || Contains(lower_request, JsonEscaped(lower))) {
      found.push_back(std::move(value));
    }
  }
  return found;
}

std::optional<store::ActivityEntry> Recorder::Question(const std::shared_ptr<Trace>& trace,
                                                       const Asked& asked) {
  if (store_ == nullptr || trace == nullptr) return std::nullopt;
  // One snapshot feeds the call list, the totals and the value check, so these figures agree with
  // each other.
  const std::vector<store::AiCall> calls = trace->Calls();
  // A question marked "sql" that still made model calls counts as read by the model, so AnsweredBy
  // yields "model" or "model_check" instead of "saved_sql".
  const std::string read_by = asked.read_by == "sql" && !calls.empty() ? "model" : asked.read_by;

  nlohmann::json ai_calls = nlohmann::json::array();
  int64_t sent_bytes = 0;
  bool sent_to_cloud = false;
  std::vector<std::string> in_requests;
  std::set<std::string> listed;
  for (const store::AiCall& call : calls) {
    ai_calls.push_back({{"id", call.id},
                        {"sha256", call.request_sha256},
                        {"bytes", call.request_bytes},
                        {"cloud", call.cloud},
                        {"provider", call.provider},
                        {"purpose", call.purpose}});
    sent_bytes += call.request_bytes;
    sent_to_cloud = sent_to_cloud || call.cloud;
    for (std::string& value : ValuesIn(call.request, asked.values, trace->question())) {
      // The limit spans all calls together, and a value found in several requests is listed once.
      // insert copies the value, which leaves it intact for the move below.
      if (in_requests.size() < kMaxValuesListed && listed.insert(value).second) {
        in_requests.push_back(std::move(value));
      }
    }
  }

  nlohmann::json detail = {
      {"asked_by", asked.asked_by},
      {"read_by", read_by},
      {"answered_by", AnsweredBy(asked.status, read_by, asked.please_check)},
      {"status", asked.status},
      {"row_count", asked.row_count},
      {"millis", asked.millis},
      {"ai_calls", std::move(ai_calls)},
      {"sent_bytes", sent_bytes},
      {"sent_to_cloud", sent_to_cloud},
      {"conversation_id", asked.conversation_id},
      {"answer_id", asked.answer_id},
      {"source_id", asked.source_id},
      {"asked_at", FormatRFC3339Nano(trace->started())},
  };
  if (!asked.sql.empty()) detail["sql"] = asked.sql;
  if (!asked.model.empty()) detail["model"] = asked.model;
  if (!asked.verified_by.empty()) detail["verified_by"] = asked.verified_by;
  if (!asked.error_code.empty()) {
    detail["error_code"] = asked.error_code;
    detail["error"] = CutText(asked.error, kMaxErrorBytes, kEllipsis);
  }
  if (asked.please_check) detail["please_check"] = true;
  // Without model calls both keys are left out, which tells "nothing to check" from "checked, none
  // found". The checked count is not capped, unlike the list.
  if (!calls.empty()) {
    detail["result_values_checked"] = DistinctValues(asked.values).size();
    detail["result_values_in_request"] = in_requests;
  }

  store::ActivityEntry entry;
  entry.kind = "question";
  entry.trace = trace->id();
  entry.question_id = asked.question_id;
  entry.source_name = asked.source_name;
  entry.text = trace->question();
  entry.detail = std::move(detail);
  if (trace->user()) {
    entry.user_id = trace->user()->id;
    entry.username = trace->user()->username;
  }
  try {
    store::AppendActivity(*store_, entry);
  } catch (const std::exception& e) {  // recording never fails the request; the loss is logged
    log_.Warn("a question could not be recorded", {slog::String("error", Error(e))});
    return std::nullopt;
  }
  // Follows the append because the payload carries the entry's id, time and hash, which this
  // method does not set itself.
  Forward(entry);
  return entry;
}

void Recorder::Event(const CallContext& context, const std::optional<store::User>& user,
                     std::string_view kind, int64_t question_id, nlohmann::json detail) {
  if (store_ == nullptr) return;
  store::ActivityEntry entry;
  entry.kind = kind;
  entry.question_id = question_id;
  entry.detail = std::move(detail);
  // The user comes from the parameter; context.user is not consulted, and the context supplies
  // only the trace id.
  if (user) {
    entry.user_id = user->id;
    entry.username = user->username;
  }
  if (context.trace) entry.trace = context.trace->id();
  try {
    store::AppendActivity(*store_, entry);
  } catch (const std::exception& e) {  // recording never fails the request; the loss is logged
    log_.Warn("an activity entry could not be recorded",
              {slog::String("kind", std::string(kind)), slog::String("error", Error(e))});
    return;
  }
  Forward(entry);
}

void Recorder::Forward(const store::ActivityEntry& entry) const {
  if (!forward_) return;
  // Works on a copy, so the masking below changes what is forwarded and leaves the caller's entry
  // as it was stored.
  nlohmann::json detail = entry.detail;
  for (auto it = detail.begin(); it != detail.end(); ++it) {
    // Only the number of matched values leaves, not the values: a list of two names becomes 2.
    if (it.key() == "result_values_in_request" && it->is_array()) {
      *it = it->size();
    } else if ((it.key() == "sql" || it.key() == "error") && it->is_string()) {
      *it = logging::MaskPersonal(it->get<std::string>());
    }
  }
  nlohmann::json payload = {
      {"detail", std::move(detail)}, {"id", entry.id},     {"at", FormatRFC3339Nano(entry.at)},
      {"user", entry.username},      {"kind", entry.kind}, {"hash", entry.hash}};
  // Optional keys are omitted when empty or zero, so a receiver must not expect them in every
  // payload.
  if (!entry.trace.empty()) payload["trace"] = entry.trace;
  if (entry.question_id != 0) payload["question_id"] = entry.question_id;
  if (!entry.source_name.empty()) payload["source"] = entry.source_name;
  if (!entry.text.empty()) payload["text"] = logging::MaskPersonal(entry.text);
  forward_(6, "activity", payload);
}

// Reads back what Question wrote: calls of 1,200 and 800 bytes, one of them to a cloud provider,
// give ai_calls 2, sent_bytes 2000 and cloud true. A key that is absent or of another type leaves
// that field at its default instead of throwing.
std::optional<store::AnswerTrust> TrustOf(const std::optional<store::ActivityEntry>& entry) {
  if (!entry) return std::nullopt;
  const nlohmann::json& detail = entry->detail;
  store::AnswerTrust trust;
  trust.entry_id = entry->id;
  auto calls = detail.find("ai_calls");
  if (calls != detail.end() && calls->is_array())
    trust.ai_calls = static_cast<int64_t>(calls->size());
  auto bytes = detail.find("sent_bytes");
  if (bytes != detail.end() && bytes->is_number_integer()) trust.sent_bytes = bytes->get<int64_t>();
  auto cloud = detail.find("sent_to_cloud");
  if (cloud != detail.end() && cloud->is_boolean()) trust.cloud = cloud->get<bool>();
  return trust;
}

}  // namespace ks::activity
