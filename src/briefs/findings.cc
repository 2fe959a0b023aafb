// Adding findings and working out their figures.
#include "answer/engine/card.h"
#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "answer/question_compare.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/settings.h"
#include "boards/sources.h"
#include "briefs/service.h"
#include "errcodes/error.h"
#include "errcodes/failure_text.h"

namespace ks::briefs {
namespace {

// Adds single findings to a brief and works out their figures. AddAnswer builds a finding from an
// answer or an insight, names any new pages, stores it and passes it to RefreshFinding; Refresh
// does the same last step for each finding a brief already has. RefreshFinding checks the source,
// has the engine compute a card from the saved recipe, and stores the value with its words. A
// failed computation is stored as the finding's error, so one bad finding does not stop the
// others.
constexpr absl::Duration kFindingLimit = absl::Seconds(180);
constexpr size_t kMaxSupportingBytes = 240;
constexpr const char* kNoLongerYours = "the data is no longer yours to see";

// The body of the user's insight with that key on that source, dismissed ones included.
std::optional<std::string> InsightBody(store::Store& store, const store::User& user,
                                       const store::Finding& finding) {
  // Dismissed insights count as well, so a finding keeps its insight's words after the user
  // dismisses that insight.
  for (const store::InsightRow& row :
       store::Insights(store, user.id, {finding.source_id}, /*include_dismissed=*/true)) {
    if (row.key == finding.insight_key) return row.body;
  }
  return std::nullopt;
}

}  // namespace

Service::Service(ServiceDeps deps)
    : deps_(std::move(deps)), store_(*deps_.store), engine_(*deps_.engine) {}

absl::Time Service::Now() const {
  return deps_.clock != nullptr ? deps_.clock->Now() : SystemClock().Now();
}

std::optional<store::Source> Service::Visible(const store::User& user, int64_t source_id) {
  // Id 0 stands for no source and is never visible, so a finding without a source can't be added
  // or computed.
  if (source_id == 0) return std::nullopt;
  return boards::UsableSource(store_, user, source_id);
}

std::string WordsOf(const answer::Card& card) {
  const std::string headline(TrimSpace(card.headline));
  const std::string_view supporting = TrimSpace(card.supporting);
  // The limit is in bytes, so text outside ASCII reaches it with fewer characters. Longer text is
  // left out whole, not cut.
  if (supporting.empty() || supporting.size() > kMaxSupportingBytes) return headline;
  std::string out = headline;
  // Keeps the two parts separate sentences: "Sales rose 4%" and "Mostly in the north." become
  // "Sales rose 4%. Mostly in the north." With an empty headline, the last trim removes the
  // leading space.
  if (!out.empty() && out.back() != '.') out += '.';
  out += ' ';
  out += supporting;
  return std::string(TrimSpace(out));
}

store::Finding Service::AddAnswer(const Context& ctx, const store::User& user, int64_t brief_id,
                                  const AddIn& in) {
  store::ExecBrief brief = Owned(ctx, user, brief_id);
  const std::string chart = ValidChart(in.chart);
  store::Finding finding{.brief_id = brief_id};
  // When both ids are given, the answer wins and the insight is ignored.
  if (in.answer_id != 0) {
    const answer::OwnedAnswer owned = answer::Owned(store_, user, in.answer_id);
    if (owned.answer.status != "ok") {
      throw Fail("KS3-5002", "only an answer that ran can be added");
    }
    finding.source_id = owned.answer.source_id;
    finding.question = owned.question.text;
    // SQL is kept only when the answer has no readable choices. A chart asked for by the caller
    // goes before the one in the choices.
    if (std::optional<answer::Choices> choices = answer::ChoicesFromJSON(owned.answer.choices)) {
      finding.choices = choices->Json();
      finding.chart = chart.empty() ? ValidChart(choices->chart) : chart;
    } else {
      finding.sql = owned.answer.sql;
      finding.chart = chart;
    }
    finding.title = boards::FirstNonEmpty({in.title, boards::FirstLine(owned.question.text)});
    finding.origin = "answer";
  } else {
    if (in.insight_id == 0) throw Fail("KS3-5002", "answer_id or insight_id is required");
    store::InsightRow insight;
    try {
      insight = store::Insight(store_, in.insight_id);
    } catch (const NotFound&) {
      throw Fail("KS3-5004", "no such insight");
    }
    finding = InsightFinding(insight);
    // The assignment above replaced the whole finding, so the brief's id must be set again.
    finding.brief_id = brief_id;
    if (!in.chart.empty()) finding.chart = chart;
  }
  // Covers both the answer and the insight, and stands before the first write, so a refusal leaves
  // the brief unchanged.
  if (!Visible(user, finding.source_id)) throw Fail("KS3-3001");

  Settings settings = SettingsOf(brief.settings);
  // With three named pages, page 0 means page 3; with none it means page 1.
  finding.page =
      in.page >= 1 ? in.page : std::max<int64_t>(1, static_cast<int64_t>(settings.pages.size()));
  if (static_cast<int64_t>(settings.pages.size()) < finding.page) {
    // Fills the gap up to the wanted page: page 5 of a brief with three names adds "Page 4" and
    // "Page 5".
    while (static_cast<int64_t>(settings.pages.size()) < finding.page) {
      settings.pages.push_back("Page " + std::to_string(settings.pages.size() + 1));
    }
    try {
      store::EditExecBrief(store_, brief_id, [&](store::ExecBrief& stored) {
        // Starts from the settings as stored now and replaces only the page names, so other
        // settings changed since the brief was read are kept.
        Settings now = SettingsOf(stored.settings);
        now.pages = settings.pages;
        stored.settings = ToJson(now).dump();
      });
    } catch (const std::exception& e) {
      // The names are a convenience: the page shows as "Page n" without them.
      deps_.log.Warn("brief page names not stored",
                     {slog::Int("brief", brief_id), slog::String("err", e.what())});
    }
  }
  // Must come before the refresh, which writes its result under finding.id.
  store::AddFinding(store_, finding);
  RefreshFinding(ctx, user, finding);
  store::TouchExecBrief(store_, brief_id, /*refreshed=*/false);
  // This is the finding as it was added; the figures and words just worked out are in the store
  // only.
  return finding;
}

std::pair<int, int> Service::Refresh(const Context& ctx, const store::User& user,
                                     int64_t brief_id) {
  std::vector<store::Finding> findings;
  try {
    findings = store::Findings(store_, brief_id);
  } catch (const IoError& e) {  // the store's read failures: nothing to refresh this time
    deps_.log.Warn("brief findings not read",
                   {slog::Int("brief", brief_id), slog::String("err", e.what())});
    return {0, 0};
  }
  int ok = 0;
  int failed = 0;
  for (const store::Finding& finding : findings) {
    (RefreshFinding(ctx, user, finding) ? ok : failed) += 1;
  }
  // The brief is marked refreshed even when some findings failed; only an unreadable list, which
  // returned earlier, leaves the mark alone.
  store::TouchExecBrief(store_, brief_id, /*refreshed=*/true);
  return {ok, failed};
}

bool Service::RefreshFinding(const Context& ctx, const store::User& user,
                             const store::Finding& finding) {
  if (!Visible(user, finding.source_id)) {
    store::SetFindingValue(store_, finding.id, "", "", kNoLongerYours);
    return false;
  }
  // The limit holds for each finding, not for the whole brief, so a long refresh can take many
  // times as long.
  const Context limited = ctx.WithTimeout(kFindingLimit);
  std::optional<answer::Choices> choices = answer::ChoicesFromJSON(finding.choices);
  // The finding's chart overrides the recipe's for this computation only; the saved choices stay
  // as they are. "number" and "waterfall" leave the recipe's chart in place, and "table" asks for
  // no chart.
  if (choices && !finding.chart.empty() && finding.chart != "number" &&
      finding.chart != "waterfall") {
    choices->chart = finding.chart == "table" ? "" : finding.chart;
  }
  try {
    const answer::Card card = engine_.Compute(limited, finding.source_id, choices, finding.sql);
    std::string words = WordsOf(card);
    if (finding.origin == "insight" && !finding.insight_key.empty()) {
      // An insight's own text goes before the card's words; when the insight can't be found any
      // more, the card's words are used.
      if (std::optional<std::string> body = InsightBody(store_, user, finding)) words = *body;
    }
    store::SetFindingValue(store_, finding.id, ToJson(boards::ValueOf(card)).dump(), words, "");
    return true;
  } catch (const std::exception& e) {
    // A failed refresh is recorded on the finding (its last figures stay) and never returned.
    store::SetFindingValue(store_, finding.id, "", "", FailureText(e));
    return false;
  }
}

}  // namespace ks::briefs
