// The activity overview: one page of figures about the last N days of the activity record,
// kept for five minutes per application object and N so that a dashboard opened often does
// not repeat its seven store reads.
#include <absl/strings/numbers.h>
#include <absl/time/time.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "llm/catalogue.h"
#include "store/activity_figures.h"
#include "store/ai_calls.h"
#include "store/sources.h"

namespace ks::api {
namespace {

using nlohmann::ordered_json;

constexpr int kDefaultDays = 30;
constexpr int kMaxDays = 3650;
constexpr absl::Duration kKeptFor = absl::Minutes(5);

// Kept answers by (application generation, days). Entries are replaced, never removed; the
// kept object is never changed once stored, so it is shared by the requests that read it.
struct Kept {
  absl::Time stored;
  std::shared_ptr<const ordered_json> answer;
};
std::mutex kept_mu;
std::map<std::pair<uint64_t, int>, Kept>& KeptAnswers() {
  static auto* kept = new std::map<std::pair<uint64_t, int>, Kept>();  // guarded by kept_mu
  return *kept;
}

int DaysOf(const Call& call) {
  int days = 0;
  if (!absl::SimpleAtoi(call.Query("days"), &days) || days < 1 || days > kMaxDays) {
    return kDefaultDays;
  }
  return days;
}

ordered_json ModelWhere(store::Store& store) {
  const std::string provider = store.Setting("model.provider", "ollama");
  if (provider == "none") return {{"provider", "none"}, {"label", ""}, {"cloud", false}};
  const llm::ProviderInfo* info = llm::Info(provider);
  return {{"provider", provider},
          {"label", info != nullptr ? info->label : ""},
          {"cloud", info != nullptr && info->cloud}};
}

ordered_json SourceHosts(store::Store& store, const slog::Logger& log) {
  ordered_json out = ordered_json::array();
  std::vector<store::Source> sources;
  try {
    sources = store::Sources(store);
  } catch (const IoError& e) {
    // The list of databases reached is one line of the page: it is shown empty.
    log.Warn("overview: the sources could not be read", {slog::String("err", e.what())});
    return out;
  }
  for (const store::Source& source : sources) {
    if (!source.enabled) continue;
    std::string host = "this computer (files)";
    if (auto it = source.settings.find("host");
        it != source.settings.end() && !it->second.empty()) {
      host = it->second;
      auto port = source.settings.find("port");
      if (port != source.settings.end() && !port->second.empty() && port->second != "0") {
        StrAppend(&host, ":", port->second);
      }
    }
    out.push_back({{"name", source.name}, {"plugin", source.plugin}, {"host", host}});
  }
  return out;
}

// A figure that may fail without failing the page: 0 then.
template <class Fn>
int64_t Lenient(const slog::Logger& log, std::string_view what, Fn&& read) {
  try {
    return read();
  } catch (const IoError& e) {
    // Deliberately a zero: the page goes on with the other figures.
    log.Warn("overview figure unreadable",
             {slog::String("figure", std::string(what)), slog::String("err", e.what())});
    return 0;
  }
}

ordered_json WorkOut(store::Store& store, const slog::Logger& log, int days, absl::Time now) {
  const absl::Time to = now + absl::Minutes(1);
  // Calendar days in UTC are all 24 hours long.
  const absl::Time from = to - absl::Hours(24) * days;

  ordered_json answered_by = ordered_json::object();
  int64_t questions = 0;
  for (const auto& [by, count] : store::QuestionCounts(store, from, to)) {
    answered_by[by] = count;
    questions += count;
  }
  const store::AiCallSummary ai = store::AiCallTotals(store, from, to);
  ordered_json hosts = ordered_json::array();
  for (const store::AiHost& host : store::AiHosts(store, from, to)) {
    hosts.push_back({{"host", host.host},
                     {"provider", host.provider},
                     {"cloud", host.cloud},
                     {"calls", host.calls},
                     {"request_bytes", host.request_bytes},
                     {"response_bytes", host.response_bytes}});
  }
  const auto [checked, found] = store::ValueCheck(store, from, to);
  const int64_t flags_open = Lenient(log, "flags_open", [&] {
    return store::Flags(store, {.status = "open", .since = from, .limit = 1}).total;
  });
  const int64_t with_ai = Lenient(log, "questions_with_ai",
                                  [&] { return store::QuestionsWithAi(store, from, to).first; });
  ordered_json usage = store::ToJson(store::ActivityUsage(store, from, to));
  return {{"days", days},
          {"from", FormatRFC3339Nano(from)},
          {"to", FormatRFC3339Nano(to)},
          {"questions", questions},
          {"answered_by", std::move(answered_by)},
          {"questions_with_ai", with_ai},
          {"ai",
           {{"calls", ai.calls},
            {"cloud", ai.cloud},
            {"local", ai.local},
            {"embeddings", ai.embeddings},
            {"failed", ai.failed},
            {"request_bytes", ai.request_bytes},
            {"response_bytes", ai.response_bytes}}},
          {"hosts", std::move(hosts)},
          {"values_checked", checked},
          {"values_found", found},
          {"flags_open", flags_open},
          {"model", nullptr},
          {"usage", std::move(usage)},
          {"data_sources", nullptr},
          {"worked_out", nullptr}};
}

}  // namespace

void Server::ActivityOverview(Call& call) {
  const int days = DaysOf(call);
  const std::pair<uint64_t, int> key{app().generation, days};
  const absl::Time now = app().clock->Now();
  if (call.Query("fresh") != "1") {
    std::shared_ptr<const ordered_json> kept;
    {
      std::lock_guard lock(kept_mu);
      auto it = KeptAnswers().find(key);
      if (it != KeptAnswers().end() && now - it->second.stored < kKeptFor) kept = it->second.answer;
    }
    if (kept) {
      AuditOpened(call, "overview");
      WriteJson(call, 200, *kept);
      return;
    }
  }
  ordered_json answer = WorkOut(*app().store, log(), days, now);
  AuditOpened(call, "overview");
  answer["model"] = ModelWhere(*app().store);
  answer["data_sources"] = SourceHosts(*app().store, log());
  answer["worked_out"] = FormatRFC3339Nano(app().clock->Now());
  auto shared = std::make_shared<const ordered_json>(std::move(answer));
  {
    std::lock_guard lock(kept_mu);
    KeptAnswers()[key] = {now, shared};
  }
  WriteJson(call, 200, *shared);
}

}  // namespace ks::api
