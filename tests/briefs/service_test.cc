#include "boards/service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer_engine/engine_fixture.h"
#include "briefs/service.h"
#include "store/briefs.h"
#include "store/exec_briefs.h"
#include "store/insights.h"

namespace ks::briefs {
namespace {

class BriefsTest : public answer::testing::EngineTest {
 protected:
  BriefsTest() : service_({.store = &store(), .engine = engine_.get(), .clock = &clock_}) {}

  store::Store& store() { return app_->store(); }

  // Choices on the loaded table: total amount, optionally by region.
  std::string Choices(bool by_region) const {
    answer::Choices choices{.v = 1, .source_id = source_.id, .table = table_};
    choices.measures.push_back({.name = "Amount", .column = "amount", .agg = "sum"});
    if (by_region) {
      choices.groupings.push_back({.column = "region"});
      choices.output = "chart";
    } else {
      choices.output = "number";
    }
    return choices.Json();
  }

  store::InsightRow Insight(std::string kind, std::string key, double score,
                            bool by_region = false) {
    return {.source_id = source_.id,
            .kind = std::move(kind),
            .key = key,
            .title = "Insight " + key,
            .body = "Body of " + key + ".",
            .question = "amount",
            .choices = Choices(by_region),
            .score = score,
            .period = "January"};
  }

  void FixtureInsights() {
    store::ReplaceInsights(
        store(), source_.id,
        {Insight("change", "c1", 9), Insight("change", "c2", 8), Insight("change", "c3", 7),
         Insight("mover", "m1", 6), Insight("concentration", "k1", 5, /*by_region=*/true),
         Insight("trend", "t1", 4)});
  }

  // Titles of each page's findings, page by page.
  std::vector<std::vector<std::string>> Titles(const View& view) {
    std::vector<std::vector<std::string>> out;
    for (const ViewPage& page : view.pages) {
      out.emplace_back();
      for (const ViewFinding& f : page.findings) out.back().push_back(f.finding.title);
    }
    return out;
  }

  std::vector<std::string> PageNames(const View& view) {
    std::vector<std::string> out;
    for (const ViewPage& page : view.pages) out.push_back(page.title);
    return out;
  }

  void SwitchSource(bool on) {
    store().Write([&](store::Conn& conn) {
      conn.Run("UPDATE sources SET enabled = ? WHERE id = ?", on, source_.id);
    });
  }

  Service service_;
};

using Names = std::vector<std::string>;
using Pages = std::vector<std::vector<std::string>>;

TEST_F(BriefsTest, EachTemplateGivesItsTitledPagesFromTheSourcesInsights) {
  FixtureInsights();
  struct Case {
    std::string template_id;
    std::string title;
    Names pages;
    Pages findings;
  };
  for (const Case& c : {
           Case{"monthly_sales",
                "Monthly sales review · Orders",
                {"What changed", "Mix and trend", "Top of the list"},
                {{"Insight c1", "Insight c2", "Insight m1"},
                 {"Insight k1", "Insight t1"},
                 {"Top 10 by amount"}}},
           Case{"collections",
                "Collections review · Orders",
                {"Where it stands", "Who moved", "Concentration and trend"},
                {{"Insight c1", "Insight c2"},
                 {"Insight m1", "Top 10 by amount"},
                 {"Insight k1", "Insight t1"}}},
           Case{"board_pack",
                "Board pack · Orders",
                {"Orders"},
                {{"Insight c1", "Insight c2", "Insight t1", "Insight k1"}}},
           Case{"blank", "Blank brief", {"Findings"}, {{}}},
       }) {
    const store::ExecBrief brief = service_.Create(
        Context(), user_, {.template_id = c.template_id, .source_ids = {source_.id}});
    const View view = service_.ViewOf(Context(), user_, brief);
    EXPECT_EQ(brief.title, c.title);
    EXPECT_EQ(PageNames(view), c.pages) << c.template_id;
    EXPECT_EQ(Titles(view), c.findings) << c.template_id;
    EXPECT_TRUE(brief.refreshed_at.has_value());
  }
}

TEST_F(BriefsTest, CreateRefusesUnknownTemplatesMissingSourcesAndHiddenOnes) {
  EXPECT_EQ(ErrorOf([&] { service_.Create(Context(), user_, {.template_id = "x"}); }).detail(),
            "unknown template x");
  EXPECT_EQ(
      ErrorOf([&] { service_.Create(Context(), user_, {.template_id = "collections"}); }).detail(),
      "choose the data the brief is about");
  SwitchSource(false);
  EXPECT_EQ(ErrorOf([&] { service_.Create(Context(), user_, {.source_ids = {source_.id}}); }).id(),
            "KS3-3001");
  EXPECT_TRUE(store::ExecBriefs(store(), user_.id).empty());
}

TEST_F(BriefsTest, ACreateFailingAtItsSecondPageLeavesNoBrief) {
  FixtureInsights();
  store().Write([&](store::Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER fail_second_page BEFORE INSERT ON exec_brief_findings "
        "WHEN NEW.page = 2 BEGIN SELECT RAISE(ABORT, 'injected'); END");
  });
  EXPECT_THROW(service_.Create(Context(), user_,
                               {.template_id = "monthly_sales", .source_ids = {source_.id}}),
               std::exception);
  EXPECT_TRUE(store::ExecBriefs(store(), user_.id).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM exec_brief_findings"), 0);
}

TEST_F(BriefsTest, AddingAnInsightOnALaterPageNamesThePagesUpToIt) {
  FixtureInsights();
  const store::ExecBrief brief = service_.Create(Context(), user_, {});
  const int64_t insight = store::Insights(store(), user_.id, {source_.id}, false).front().id;
  const store::Finding bars = service_.AddAnswer(
      Context(), user_, brief.id, {.insight_id = insight, .page = 4, .chart = "bars"});
  EXPECT_EQ(bars.chart, "bars");
  const store::Finding odd = service_.AddAnswer(
      Context(), user_, brief.id, {.insight_id = insight, .page = 0, .chart = "sparkline"});
  EXPECT_EQ(odd.chart, "");
  EXPECT_EQ(odd.page, 4);  // page 0 means the last page

  const View view = service_.ViewOf(Context(), user_, service_.Owned(Context(), user_, brief.id));
  EXPECT_EQ(PageNames(view), (Names{"Findings", "Page 2", "Page 3", "Page 4"}));
  // The insight's own words stand in for the figures' words.
  EXPECT_EQ(view.pages[3].findings[0].finding.text, "Body of c1.");
  EXPECT_NE(view.pages[3].findings[0].tile.status, "");

  EXPECT_EQ(ErrorOf([&] { service_.AddAnswer(Context(), user_, brief.id, {}); }).detail(),
            "answer_id or insight_id is required");
  EXPECT_EQ(ErrorOf([&] {
              service_.AddAnswer(Context(), user_, brief.id, {.insight_id = 9999});
            }).detail(),
            "no such insight");
  EXPECT_EQ(ErrorOf([&] { service_.Owned(Context(), power_, brief.id); }).detail(),
            "no such brief");
}

TEST_F(BriefsTest, RewrittenWordsStayAndAFindingOutOfReachIsGone) {
  FixtureInsights();
  const store::ExecBrief brief =
      service_.Create(Context(), user_, {.template_id = "board_pack", .source_ids = {source_.id}});
  store::Finding first = store::Findings(store(), brief.id).front();
  first.text = "My own words";
  first.text_edited = true;
  first.edited_from = "what the figures said before";
  store::UpdateFinding(store(), first);
  service_.Refresh(Context(), user_, brief.id);

  View view = service_.ViewOf(Context(), user_, brief);
  const ViewFinding& shown = view.pages[0].findings[0];
  EXPECT_EQ(shown.finding.text, "My own words");
  EXPECT_TRUE(shown.stale);
  EXPECT_FALSE(shown.gone);
  EXPECT_EQ(view.sources, (Names{"Orders"}));
  const std::string fingerprint = view.fingerprint;

  SwitchSource(false);
  EXPECT_EQ(service_.Refresh(Context(), user_, brief.id).second, 4);
  view = service_.ViewOf(Context(), user_, brief);
  for (const ViewFinding& f : view.pages[0].findings) {
    EXPECT_TRUE(f.gone);
    EXPECT_EQ(f.finding.error, "the data is no longer yours to see");
    EXPECT_EQ(f.source, "");
  }
  EXPECT_TRUE(view.sources.empty());
  EXPECT_TRUE(view.cover.empty());
  EXPECT_EQ(view.auto_summary, "");
  EXPECT_NE(view.fingerprint, fingerprint);
}

TEST_F(BriefsTest, AnEmptyBriefHasOnePageNoCoverAndTheFingerprintOfNothing) {
  store::ExecBrief brief{.owner_id = user_.id, .title = "Empty"};
  store::CreateExecBrief(store(), brief);
  const View view = service_.ViewOf(Context(), user_, brief);
  EXPECT_EQ(PageNames(view), (Names{"Page 1"}));
  EXPECT_TRUE(view.cover.empty());
  EXPECT_EQ(view.summary, "");
  EXPECT_EQ(view.fingerprint, "E3B0C44298FC1C14");
  EXPECT_EQ(view.how_made.back().rfind("Prepared by ann, ", 0), 0u) << view.how_made.back();
}

TEST_F(BriefsTest, TheCoverTakesFourCardValuesAndNothingFromASourceOutOfReach) {
  std::vector<store::BriefCard> cards;
  for (const char* value : {"Nothing fell", "", "1", "2", "3", "4", "5"}) {
    cards.push_back({.kind = "growing",
                     .title = std::string("card ") + value,
                     .value_text = value,
                     .delta_sign = 1});
  }
  cards[2].kind = "total";
  cards[2].period_text = "January";
  store::ReplaceBrief(store(), source_.id, cards);
  store::ExecBrief brief = service_.Create(Context(), user_, {.source_ids = {source_.id}});

  View view = service_.ViewOf(Context(), user_, brief);
  ASSERT_EQ(view.cover.size(), 4u);
  EXPECT_EQ(view.cover[0].value, "1");
  EXPECT_EQ(view.cover[0].delta, "January");  // a total without delta shows its period alone
  EXPECT_EQ(view.cover[0].tone, "up");
  EXPECT_EQ(view.cover[3].value, "4");

  SwitchSource(false);
  view = service_.ViewOf(Context(), user_, brief);
  EXPECT_TRUE(view.cover.empty());
}

TEST_F(BriefsTest, ABoardBecomesABriefWithAFindingPerTile) {
  boards::Service boards({.store = &store(), .engine = engine_.get()});
  const store::Board board = boards.CreateBoard(Context(), power_, {.name = "Sales board"});
  boards.AddTile(
      Context(), power_, board.id,
      {.source_id = source_.id, .choices = Choices(false), .title = "Total", .kind = "number"});
  boards.AddTile(Context(), power_, board.id,
                 {.source_id = source_.id,
                  .choices = Choices(true),
                  .page = 2,
                  .title = "By region",
                  .kind = "chart"});
  const store::ExecBrief brief = service_.FromBoard(Context(), power_, boards, board.id);
  EXPECT_EQ(brief.title, "Sales board");
  const View view = service_.ViewOf(Context(), power_, brief);
  EXPECT_EQ(PageNames(view), (Names{"Sales board", "Sales board (2)"}));
  EXPECT_EQ(Titles(view), (Pages{{"Total"}, {"By region"}}));
  EXPECT_EQ(view.pages[0].findings[0].finding.chart, "number");
  EXPECT_EQ(view.pages[0].findings[0].tile.status, "ok");
}

TEST_F(BriefsTest, FilesComeAsPdfWordAndPowerPoint) {
  FixtureInsights();
  const store::ExecBrief brief = service_.Create(Context(), user_,
                                                 {.title = "Monthly sales review",
                                                  .template_id = "monthly_sales",
                                                  .source_ids = {source_.id}});
  const BriefFile pdf = service_.File(Context(), user_, brief, "pdf");
  EXPECT_EQ(pdf.name, "Monthly-sales-review.pdf");
  EXPECT_EQ(pdf.bytes.rfind("%PDF-", 0), 0u);
  for (const char* format : {"docx", "pptx"}) {
    const BriefFile file = service_.File(Context(), user_, brief, format);
    EXPECT_EQ(file.bytes.rfind("PK", 0), 0u) << format;
  }
  EXPECT_EQ(ErrorOf([&] { service_.File(Context(), user_, brief, "txt"); }).detail(),
            "format is pdf, pptx or docx");
}

}  // namespace
}  // namespace ks::briefs
