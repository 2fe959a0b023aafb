// Making briefs: from a template over chosen sources, or from a board.
#include <set>

#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/settings.h"
#include "briefs/service.h"
#include "errcodes/error.h"

namespace ks::briefs {
namespace {

// Makes whole briefs, either from a template's pages and the insights of chosen sources, or by
// copying a board's tiles. Create and FromBoard work in the same order: gather and check the
// input, store the brief, add its findings, then refresh the figures. Filling is guarded, so a
// failure there deletes the new brief. The refresh comes after the guard, and a finding that can't
// be worked out does not undo the brief.
constexpr size_t kInsightsPerKind = 2;
constexpr int kRankingTop = 10;

// Changes ASCII letters only; bytes of other alphabets pass through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Adds each finding of a template page for one source.
void AddKindFindings(store::Store& store, const std::string& kind, int64_t source_id,
                     const std::vector<store::InsightRow>& insights, store::Finding base) {
  // Unlike the other kinds, a ranking is not looked up by its own name among the insights:
  // RankingFinding derives it from other kinds, so a source adds at most one.
  if (kind == "ranking") {
    std::optional<store::Finding> ranking = RankingFinding(source_id, insights);
    if (!ranking) return;
    ranking->brief_id = base.brief_id;
    ranking->page = base.page;
    // A failed write travels on: the brief being made is then removed whole.
    store::AddFinding(store, *ranking);
    return;
  }
  // Counts matching insights only, and takes them in the order the store returned them: of five
  // with the wanted kind, the first two become findings.
  size_t taken = 0;
  for (const store::InsightRow& insight : insights) {
    if (insight.kind != kind) continue;
    store::Finding finding = InsightFinding(insight);
    finding.brief_id = base.brief_id;
    finding.page = base.page;
    store::AddFinding(store, finding);
    if (++taken == kInsightsPerKind) break;
  }
}

}  // namespace

store::Finding InsightFinding(const store::InsightRow& insight) {
  store::Finding finding;
  finding.source_id = insight.source_id;
  finding.question = insight.question;
  finding.choices = insight.choices;
  finding.title = insight.title;
  finding.text = insight.body;
  finding.origin = "insight";
  finding.insight_key = insight.key;
  // Other chart names are not carried over; the finding's chart then keeps its default, and a
  // refresh falls back on the chart in the choices when that is empty.
  if (insight.chart == "line" || insight.chart == "donut") finding.chart = insight.chart;
  return finding;
}

std::optional<store::Finding> RankingFinding(int64_t source_id,
                                             const std::vector<store::InsightRow>& insights) {
  std::optional<answer::Choices> found;
  // The order is a preference: a concentration insight with a grouping wins even when a change
  // insight stands earlier in the list. Insights whose choices don't parse or have no grouping are
  // passed over.
  for (const char* kind : {"concentration", "change"}) {
    for (const store::InsightRow& insight : insights) {
      if (insight.kind != kind) continue;
      std::optional<answer::Choices> choices = answer::ChoicesFromJSON(insight.choices);
      if (choices && !choices->groupings.empty()) {
        found = std::move(choices);
        break;
      }
    }
    if (found) break;
  }
  if (!found) return std::nullopt;
  answer::Choices ranked = found->Clone();
  const std::string group_column = ranked.groupings.front().column;
  // A filter on the grouped column would cut the ranking down to the groups the insight was about.
  // With a grouping by region and a filter on region North, for example, only North would be left
  // to rank. Filters on other columns stay.
  std::erase_if(ranked.filters,
                [&](const answer::Filter& filter) { return filter.column == group_column; });
  ranked.compare.reset();
  ranked.output = "ranking";
  ranked.top = answer::Top{.n = kRankingTop};
  ranked.chart = "bars";

  const std::string measure = ranked.measures.empty() || ranked.measures.front().name.empty()
                                  ? std::string("the figures")
                                  : Lower(ranked.measures.front().name);
  const std::string period =
      ranked.period && !ranked.period->label.empty() ? ", " + ranked.period->label : "";
  store::Finding finding;
  finding.source_id = source_id;
  // The period goes into the question but not the title: measure "Revenue" with period label "last
  // month" gives the question "Top 10 by revenue, last month" and the title "Top 10 by revenue".
  // The 10 is written out in both texts, so it has to change together with kRankingTop.
  finding.question = "Top 10 by " + measure + period;
  finding.title = "Top 10 by " + measure;
  finding.choices = ranked.Json();
  finding.chart = "bars";
  finding.origin = "template";
  return finding;
}

// Only NotFound is turned into the "no such brief" answer; other store failures travel on as they
// are.
store::ExecBrief Service::Owned(const Context& /*ctx*/, const store::User& user, int64_t brief_id) {
  try {
    store::ExecBrief brief = store::ExecBriefByID(store_, brief_id);
    if (brief.owner_id == user.id) return brief;
  } catch (const NotFound&) {
    // Told apart from someone else's brief by nobody: both are "no such brief".
  }
  throw Fail("KS3-5004", "no such brief");
}

void Service::FillFromTemplate(const store::User& user, const Template& tmpl,
                               const std::vector<store::Source>& sources, int64_t brief_id) {
  for (size_t l = 0; l < tmpl.pages.size(); ++l) {
    for (size_t m = 0; m < sources.size(); ++m) {
      const std::vector<store::InsightRow> insights =
          store::Insights(store_, user.id, {sources[m].id}, /*include_dismissed=*/false);
      store::Finding base{.brief_id = brief_id};
      // With per_source the page follows the source, otherwise the template page. For two sources
      // and three template pages, per_source puts all findings of the second source on page 2,
      // while the other way gives pages 1 to 3 with both sources on each. The page names in Create
      // are built by the same rule.
      base.page = static_cast<int64_t>(tmpl.per_source ? m + 1 : l + 1);
      for (const std::string& kind : tmpl.pages[l].kinds) {
        AddKindFindings(store_, kind, sources[m].id, insights, base);
      }
    }
  }
}

store::ExecBrief Service::Create(const Context& ctx, const store::User& user, const NewIn& in) {
  const std::string template_id = in.template_id.empty() ? "blank" : in.template_id;
  const Template* tmpl = TemplateByID(template_id);
  if (tmpl == nullptr) throw Fail("KS3-5002", "unknown template " + template_id);
  std::vector<store::Source> sources;
  // Every source is checked before anything is stored, so one the user may not use stops the call
  // with no brief to remove.
  for (int64_t source_id : in.source_ids) {
    std::optional<store::Source> source = Visible(user, source_id);
    if (!source) throw Fail("KS3-3001");
    sources.push_back(std::move(*source));
  }
  if (tmpl->id != "blank" && sources.empty()) {
    throw Fail("KS3-5002", "choose the data the brief is about");
  }
  Settings settings{.source_ids = in.source_ids};
  // One name per page number that FillFromTemplate hands out: source names for a per-source
  // template, template page titles otherwise. Change the two together.
  if (tmpl->per_source) {
    for (const store::Source& source : sources) settings.pages.push_back(source.name);
  } else {
    for (const TemplatePage& page : tmpl->pages) settings.pages.push_back(page.title);
  }
  std::string title = Truncate(in.title);
  if (title.empty()) {
    title = tmpl->title;
    // The source's name is added only when there is exactly one. It makes the title longer, which
    // is why the title is truncated again afterwards.
    if (tmpl->id != "blank" && sources.size() == 1) title += " · " + sources.front().name;
    title = Truncate(title);
  }
  store::ExecBrief brief{.owner_id = user.id,
                         .title = title,
                         .subtitle = Truncate(in.subtitle),
                         .template_id = tmpl->id,
                         .prepared_for = Truncate(in.prepared_for),
                         .settings = ToJson(settings).dump()};
  // Has to come before the filling: the findings are stored under brief.id, which is read from
  // this object after the call.
  store::CreateExecBrief(store_, brief);
  try {
    FillFromTemplate(user, *tmpl, sources, brief.id);
    if (in.answer_id != 0) AddAnswer(ctx, user, brief.id, {.answer_id = in.answer_id, .page = 1});
  } catch (...) {
    // A brief that failed half-way is of no use to anyone: leave nothing behind.
    store::DeleteExecBrief(store_, brief.id);
    throw;
  }
  Refresh(ctx, user, brief.id);
  // Read again because the steps since have changed the stored row, such as its refresh mark, and
  // the local copy does not show that.
  return store::ExecBriefByID(store_, brief.id);
}

store::ExecBrief Service::FromBoard(const Context& ctx, const store::User& user,
                                    boards::Service& boards, int64_t board_id) {
  const boards::BoardView view = boards.Board(ctx, user, board_id);
  const boards::Settings board_settings = boards::SettingsOf(view.board.settings);
  int64_t page_count = 1;
  Settings settings;
  std::set<int64_t> seen;
  for (const boards::TileView& tile : view.tiles) {
    // The highest page in use decides the count, not the number of tiles: a single tile on page 3
    // gives three pages, and a board without tiles still gives one.
    page_count = std::max(page_count, boards::PageOf(tile.tile.page));
    // The insert succeeds only the first time an id is met, so each source is listed once, in tile
    // order.
    if (tile.tile.source_id != 0 && seen.insert(tile.tile.source_id).second) {
      settings.source_ids.push_back(tile.tile.source_id);
    }
  }
  const std::string name(TrimSpace(view.board.name));
  for (int64_t j = 1; j <= page_count; ++j) {
    const size_t at = static_cast<size_t>(j - 1);
    if (at < board_settings.pages.size() && !board_settings.pages[at].empty()) {
      settings.pages.push_back(board_settings.pages[at]);
    } else {
      // Pages without a name of their own are called after the board. With board "Sales", names
      // "Overview" and "" and three pages, the result is "Overview", "Sales (2)", "Sales (3)".
      settings.pages.push_back(j == 1 ? name : name + " (" + std::to_string(j) + ")");
    }
  }
  store::ExecBrief brief{.owner_id = user.id,
                         .title = Truncate(view.board.name),
                         .subtitle = Truncate(view.board.description),
                         .settings = ToJson(settings).dump()};
  store::CreateExecBrief(store_, brief);
  try {
    for (const boards::TileView& tile : view.tiles) {
      store::Finding finding{.brief_id = brief.id, .page = boards::PageOf(tile.tile.page)};
      finding.source_id = tile.tile.source_id;
      finding.question = tile.tile.question;
      finding.title = tile.tile.title;
      // Choices are preferred to SQL, and a finding gets one of the two, never both.
      if (std::optional<answer::Choices> choices = boards.TileChoices(ctx, tile.tile)) {
        finding.choices = choices->Json();
        finding.chart = ValidChart(choices->chart);
      } else if (!tile.tile.sql.empty()) {
        finding.sql = tile.tile.sql;
      } else {
        continue;  // nothing to work it out from (a plain user's SQL tile)
      }
      // Comes after the chart was taken from the choices, so that a number tile stays a number
      // whatever chart its choices name.
      if (tile.tile.kind == "number") finding.chart = "number";
      store::AddFinding(store_, finding);
    }
  } catch (...) {  // any failure: the half-made brief goes, then the failure travels on
    store::DeleteExecBrief(store_, brief.id);
    throw;
  }
  Refresh(ctx, user, brief.id);
  return store::ExecBriefByID(store_, brief.id);
}

}  // namespace ks::briefs
