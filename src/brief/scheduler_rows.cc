// The store rows of a brief: its cards and the insights of its figures.
#include "brief/insights.h"
#include "brief/scheduler.h"
#include "plugin/registry.h"

namespace ks::brief {
namespace {

// The choices as JSON text, empty when they say nothing.
std::string ChoicesText(const answer::Choices& choices) {
  // The text of default choices, worked out once and compared as text, so a new field in Choices
  // needs no change here.
  static const std::string kNothing = answer::Choices{}.Json();
  std::string text = choices.Json();
  return text == kNothing ? std::string() : text;
}

nlohmann::json ChoicesValue(const answer::Choices& choices) {
  // Without exceptions, unreadable text gives a discarded value and does not stop the whole brief.
  return nlohmann::json::parse(choices.Json(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::vector<store::BriefCard> Cards(const Brief& brief) {
  std::vector<store::BriefCard> rows;
  for (const BriefCard& card : brief.cards) {
    // Keys are added below, which throws on a JSON array or a plain value, so anything but an
    // object is replaced by an empty one. The keys set here overwrite any of the same name in the
    // card's own detail.
    nlohmann::json detail = card.detail.is_object() ? card.detail : nlohmann::json::object();
    detail["dig_in_question"] = card.dig_in_question;
    // Both "why" keys are left out together when the card has no such choices.
    if (card.why) {
      detail["why"] = ChoicesValue(*card.why);
      detail["why_question"] = card.why_question;
    }
    detail["measure"] = brief.measure;
    if (brief.compare) detail["compare_text"] = brief.compare->label;
    if (!brief.latest.empty()) detail["latest"] = brief.latest;
    const std::string dig_in = ChoicesText(card.dig_in);
    // A card without choices stores "{}", where an insight row stores empty text. The dump
    // replaces invalid UTF-8 in source data; the default handler would throw, and the refresh
    // would lose all its cards.
    rows.push_back(store::BriefCard{
        .source_id = brief.source_id,
        .kind = card.kind,
        .title = card.title,
        .value_text = card.value_text,
        .delta_text = card.delta_text,
        .delta_sign = card.delta_sign,
        .period_text = card.period_text,
        .dig_in = dig_in.empty() ? "{}" : dig_in,
        .detail = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }
  return rows;
}

std::vector<store::InsightRow> InsightRows(const Brief& brief) {
  // A brief without figures gives no rows, and WorkOutAndStore hands that empty list to
  // ReplaceInsights as it is.
  if (!brief.figures) return {};
  std::vector<store::InsightRow> rows;
  for (const Insight& insight : Insights(BriefFigures(*brief.figures))) {
    rows.push_back(store::InsightRow{
        .kind = insight.kind,
        .key = insight.key,
        .title = insight.title,
        .body = insight.body,
        .question = insight.question,
        .choices = ChoicesText(insight.choices),
        .chart = insight.chart,
        .figures = insight.figures.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        .score = insight.score,
        .period = insight.period});
  }
  return rows;
}

bool IsFileSource(const store::Source& source) {
  // A registered plug-in decides by its described kind, whatever its name; the name "files" counts
  // just when the registry has no entry.
  if (const plugin::Plugin* kind = plugin::Get(source.plugin)) {
    return kind->Describe().kind == plugin::kKindFile;
  }
  return source.plugin == "files";
}

}  // namespace ks::brief
