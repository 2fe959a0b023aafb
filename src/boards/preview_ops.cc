// Previewing a tile before it is pinned: worked out as the system user with the board's
// settings, with the design rules it already meets.
#include <absl/strings/match.h>

#include <cmath>

#include "answer/assembly/vocab_source.h"
#include "answer/chart.h"
#include "answer/engine/card.h"
#include "answer/engine/engine.h"
#include "answer/question_compare.h"
#include "boards/design_facts.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "errcodes/error.h"

namespace ks::boards {
namespace {

constexpr absl::Duration kPreviewLimit = absl::Minutes(3);
constexpr double kBigFigure = 100000;

// Only the chart's series and tiles are looked at, so a card without a chart is never big. Missing
// values are skipped and the sign is ignored: -100000 counts, 99999 does not.
bool Big(const answer::Card& card) {
  if (!card.chart) return false;
  auto big = [](const std::optional<double>& v) { return v && std::abs(*v) >= kBigFigure; };
  for (const answer::Series& series : card.chart->series) {
    for (const std::optional<double>& value : series.values) {
      if (big(value)) return true;
    }
  }
  for (const answer::Tile& tile : card.chart->tiles) {
    if (big(tile.value)) return true;
  }
  return false;
}

// The last of the card's notes about the chart type the choices asked for.
std::string ChartNote(const answer::Card& card, const answer::Choices& asked) {
  if (asked.chart.empty()) return "";
  const std::string_view name = answer::ChartLabel(asked.chart);
  if (name.empty()) return "";
  // The colon ends the match at the full label. With the label "Line", a note starting "Line: "
  // matches and one starting "Line chart" does not.
  const std::string prefix = std::string(name) + ":";
  for (auto it = card.notes.rbegin(); it != card.notes.rend(); ++it) {
    if (absl::StartsWith(*it, prefix)) return *it;
  }
  return "";
}

}  // namespace

nlohmann::ordered_json ToJson(const Preview& preview) {
  // The choices are written to text by their own writer and parsed back, so they nest as an object
  // here instead of appearing as a quoted string.
  nlohmann::ordered_json out = {{"value", ToJson(preview.value)},
                                {"question", preview.question},
                                {"choices", nlohmann::ordered_json::parse(preview.choices.Json())}};
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  for (const design::Note& note : preview.notes) notes.push_back(design::ToJson(note));
  out["notes"] = std::move(notes);
  if (!preview.skipped.empty()) out["skipped"] = preview.skipped;
  out["facts"] = design::ToJson(preview.facts);
  if (!preview.chart_note.empty()) out["chart_note"] = preview.chart_note;
  return out;
}

// The request is checked before anything is computed, then the board's settings are fitted to the
// choices, the card is computed, and the value, facts and notes are all read from that one card.
// Nothing is stored.
Preview Service::PreviewTile(const Context& ctx, const store::User& user, const PreviewIn& in) {
  const std::string kind = in.kind.empty() ? "chart" : in.kind;
  if (kind != "number" && kind != "chart" && kind != "table") {
    throw Fail("KS3-5002", "kind is number, chart or table");
  }
  if (!UsableSource(store_, user, in.source_id)) throw Fail("KS3-3001");
  std::optional<answer::Choices> asked = answer::ChoicesFromJSON(in.choices);
  if (!asked) throw Fail("KS3-5002", "choices are required");
  // The source that passed the check above replaces whatever source the browser's choices name.
  asked->source_id = in.source_id;

  Preview preview;
  // `asked` stays as the browser sent it, because ChartNote needs the chart type asked for; the
  // board's settings change only `choices`.
  std::optional<answer::Choices> choices = asked;
  if (in.board_id != 0) {
    const store::Board board = SeenBoard(user, in.board_id);
    std::optional<answer::Vocab> vocab;
    try {
      vocab = engine_.vocab().VocabFor(ctx, in.source_id).vocab;
    } catch (const std::exception&) {
      // Without the vocabulary the settings cannot be fitted; the preview runs as asked and
      // the computation reports a source that is really gone.
    }
    if (vocab) {
      // A previewed tile has no id yet, so 0 stands in. The board's period and comparison
      // therefore apply unless the settings' own list holds 0.
      Applied applied = WithSettings(choices, 0, *vocab, SettingsOf(board.settings));
      choices = std::move(applied.choices);
      preview.skipped = std::move(applied.skipped);
    }
  }

  answer::Card card;
  {
    // The inner block ends the registration as soon as Compute returns or throws, before the rest
    // of the reply is built. The named object must outlive the call, since it carries the link
    // from the request's stop to the preview's.
    PreviewRegistry::Running running(*previews_, user.id);
    card =
        engine_.Compute(running.Within(ctx).WithTimeout(kPreviewLimit), in.source_id, choices, "");
  }
  preview.value = ValueOf(card);
  preview.question = card.question;
  // A card without choices leaves the preview's choices at their defaults, while the facts below
  // are told of the absence.
  if (card.choices) preview.choices = *card.choices;
  const store::Tile shape{.kind = kind};
  preview.facts = FactsOf(shape, preview.value, card.choices);
  preview.facts.id = 0;
  // The highlight is an index, so 0 is a real one and a negative value means none.
  const bool highlight = kind == "chart" && card.chart && card.chart->highlight >= 0;
  preview.notes = design::Applied(highlight, Big(card), preview.facts);
  if (kind == "chart") preview.chart_note = ChartNote(card, *asked);
  return preview;
}

}  // namespace ks::boards
