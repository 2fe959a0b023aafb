// File: briefs/service.h
//
// The executive briefs service: briefs made from templates over chosen sources, from a board or
// one answer or insight at a time; each finding's figures worked out again from its saved
// recipe as the system, with words that follow the figures until a person rewrites them; the
// view the browser shows and the PDF, DOCX and PPTX files.
//
// Only the person who owns a brief sees it ("KS3-5004" "no such brief" otherwise); a finding
// whose source the person may no longer use is marked gone and shows nothing of its figures.
// No state of its own: one service per application object serves every request at once.
//
// Example:
//   Service briefs({.store = &store, .engine = &engine});
//   store::ExecBrief brief = briefs.Create(ctx, user, {.template_id = "monthly_sales",
//                                                      .source_ids = {3}});
//   View view = briefs.ViewOf(ctx, user, brief);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "boards/views.h"
#include "briefs/settings.h"
#include "logging/slog/slog.h"
#include "store/exec_briefs.h"
#include "store/insights.h"
#include "store/sources.h"
#include "store/users.h"

namespace ks::answer {
class Engine;
struct Card;
}  // namespace ks::answer
namespace ks::boards {
class Service;
}

namespace ks::briefs {

struct ServiceDeps {
  store::Store* store = nullptr;     // required
  answer::Engine* engine = nullptr;  // required
  const Clock* clock = nullptr;      // none: the system clock
  slog::Logger log = {};
};

// A new brief as the browser asks for it.
struct NewIn {
  std::string title = {};
  std::string template_id = {};  // "template"; empty: "blank"
  std::vector<int64_t> source_ids = {};
  std::string prepared_for = {};
  std::string subtitle = {};
  int64_t answer_id = 0;
};

// A finding to add: an answer that ran, else an insight.
struct AddIn {
  int64_t answer_id = 0;
  int64_t insight_id = 0;
  int64_t page = 0;  // below 1: the last page
  std::string chart = {};
  std::string title = {};
};

struct ViewFinding {
  store::Finding finding;  // `sql` emptied for users who may not see SQL
  std::string source;      // the source's name when the user may use it
  boards::TileValue tile;
  bool stale = false;  // rewritten words no longer match what the figures say
  bool gone = false;   // the user may no longer use the source
};

struct ViewPage {
  int64_t page = 1;
  std::string title;
  std::vector<ViewFinding> findings;
};

struct CoverFigure {
  std::string label;
  std::string value;
  std::string delta;
  std::string tone;  // "up", "down" or "neutral"
};

struct View {
  store::ExecBrief brief;
  Settings settings;
  std::vector<ViewPage> pages;
  std::vector<CoverFigure> cover;
  std::string summary;
  std::string auto_summary;
  std::vector<std::string> sources;
  std::vector<std::string> how_made;
  std::string fingerprint;  // 16 upper-case hexadecimal digits
  absl::Time generated;
};

nlohmann::ordered_json ToJson(const ViewFinding& finding);
nlohmann::ordered_json ToJson(const View& view);

struct BriefFile {
  std::string bytes;
  std::string name;  // SafeName of the title, "." and the format
};

// Words from a card: its headline, then its supporting text when that is short.
std::string WordsOf(const answer::Card& card);
// A finding made from an insight.
store::Finding InsightFinding(const store::InsightRow& insight);
// The "Top 10" finding of a source from its concentration or change insights; none when no
// insight has choices with a grouping.
std::optional<store::Finding> RankingFinding(int64_t source_id,
                                             const std::vector<store::InsightRow>& insights);

class Service {
 public:
  explicit Service(ServiceDeps deps);

  store::ExecBrief Owned(const Context& ctx, const store::User& user, int64_t brief_id);
  // A failure removes the half-made brief, so an error leaves nothing behind.
  store::ExecBrief Create(const Context& ctx, const store::User& user, const NewIn& in);
  store::Finding AddAnswer(const Context& ctx, const store::User& user, int64_t brief_id,
                           const AddIn& in);
  store::ExecBrief FromBoard(const Context& ctx, const store::User& user, boards::Service& boards,
                             int64_t board_id);
  // (worked out, failed). Ownership is the caller's to check.
  std::pair<int, int> Refresh(const Context& ctx, const store::User& user, int64_t brief_id);

  View ViewOf(const Context& ctx, const store::User& user, const store::ExecBrief& brief);
  // Formats "pdf", "pptx" and "docx"; any other is "KS3-5002".
  BriefFile File(const Context& ctx, const store::User& user, const store::ExecBrief& brief,
                 const std::string& format);

  // The source when the user may use it.
  std::optional<store::Source> Visible(const store::User& user, int64_t source_id);

 private:
  bool RefreshFinding(const Context& ctx, const store::User& user, const store::Finding& finding);
  void FillFromTemplate(const store::User& user, const Template& tmpl,
                        const std::vector<store::Source>& sources, int64_t brief_id);
  std::vector<CoverFigure> Cover(const store::User& user, const Settings& settings,
                                 const std::vector<ViewPage>& pages);
  std::vector<std::string> HowMadeLines(const store::User& user, const View& view);
  absl::Time Now() const;

  ServiceDeps deps_;
  store::Store& store_;
  answer::Engine& engine_;
};

// Up to four sentences from the shown findings.
std::string AutoSummary(const std::vector<ViewPage>& pages);

}  // namespace ks::briefs
