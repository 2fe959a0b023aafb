/*
 * Fills a fixed set of board templates with one source's kept cards and offers those that reach
 * enough tiles. Starters lower-cases the audience and hands each template to StarterOf, which
 * orders the card kinds, sorts the cards into numbers and charts under separate caps, and joins
 * them with the numbers in front. Designed then aligns periods and adds comparisons, and the
 * widths are set last. Later steps count on the numbers leading the list. The two tables are built
 * once on first use and never changed, so no call leaves state for another.
 */
#include "boards/starters.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <optional>

#include "answer/assembly/choice_words.h"
#include "answer/check.h"

namespace ks::boards {
namespace {

constexpr size_t kMaxNumbers = 4;
constexpr size_t kMaxCharts = 4;
constexpr size_t kMinTiles = 4;

struct AudienceKinds {
  std::string_view audience;
  std::vector<std::string_view> first;
};

// Names are matched exactly and are in lower case, which is why Starters lowers the audience
// first. A kind listed here only moves forward within a template; it is never added to one that
// lacks it.
const std::vector<AudienceKinds>& AudienceStarters() {
  static const std::vector<AudienceKinds> kTable = {
      {"owner", {"lookup", "compare", "trend", "changed"}},
      {"sales", {"winning", "by_person", "top_customers", "best_sellers", "geo"}},
      {"finance", {"lookup", "avg_price", "aov", "overdue", "status_share", "compare"}},
      {"operations", {"orders", "units", "status_share", "overdue", "slow_movers"}},
  };
  return kTable;
}

// Kinds in this list become narrow number tiles; all other kinds become charts. A new kind that
// shows a single figure must be added here to reach the top row.
bool HeadlineNumber(std::string_view card_kind) {
  static constexpr std::string_view kNumbers[] = {"lookup",  "aov",   "orders",
                                                  "compare", "units", "avg_price"};
  return std::find(std::begin(kNumbers), std::end(kNumbers), card_kind) != std::end(kNumbers);
}

bool TimeGrain(const answer::Choices& choices) {
  return std::any_of(choices.groupings.begin(), choices.groupings.end(),
                     [](const answer::Grouping& g) { return !g.grain.empty(); });
}

// A period that a board period can stand in for: not compared, not a trend, not over time.
bool PlainPeriod(const answer::Choices& choices) {
  return choices.period && !choices.compare && choices.output != "trend" && !TimeGrain(choices);
}

// The numbers row: one number spans the row, two share it, three give the first more room.
void SetNumberWidths(std::vector<StarterTile>& tiles, size_t numbers) {
  // The widths fill a row of four columns: one tile takes 4, two take 2 + 2, three take 2 + 1 + 1,
  // and four keep the 1 each that StarterOf gave them. The numbers must be the first tiles, since
  // they are reached by index.
  if (numbers == 1) tiles[0].width = 4;
  if (numbers == 2) tiles[0].width = tiles[1].width = 2;
  if (numbers == 3) tiles[0].width = 2;
}

std::optional<Starter> StarterOf(const StarterKind& starter,
                                 const std::map<std::string, StarterCard>& kept,
                                 const std::string& audience, const answer::Vocab& vocab,
                                 const answer::Calendar& calendar) {
  std::vector<StarterTile> numbers;
  std::vector<StarterTile> charts;
  // The order also decides which cards survive the caps. With every card kept, "overview" without
  // an audience takes lookup, aov, orders and compare as its numbers; for "finance" it takes
  // lookup, avg_price, aov and compare, and orders no longer fits.
  for (const std::string_view kind : OrderForAudience(starter.card_kinds, audience)) {
    auto it = kept.find(std::string(kind));
    // A kind without a kept card uses up no slot, so a later kind can take its place.
    if (it == kept.end()) continue;
    const StarterCard& card = it->second;
    StarterTile tile{.card_kind = card.kind,
                     .title = card.title,
                     .subtitle = card.subtitle,
                     .question = card.question,
                     .choices = card.choices};
    if (HeadlineNumber(kind)) {
      tile.kind = "number";
      tile.width = 1;
      // A number beyond the cap is dropped; it does not become a chart.
      if (numbers.size() < kMaxNumbers) numbers.push_back(std::move(tile));
    } else if (charts.size() < kMaxCharts) {
      charts.push_back(std::move(tile));
    }
  }
  // Tiles are counted after the caps. Six number cards and no chart make four tiles and pass;
  // three numbers and no chart do not.
  if (numbers.size() + charts.size() < kMinTiles) return std::nullopt;
  // Taken before the move below, after which `numbers` can no longer be relied on for its size.
  const size_t number_count = numbers.size();
  std::vector<StarterTile> tiles = std::move(numbers);
  for (StarterTile& chart : charts) tiles.push_back(std::move(chart));
  Designed(tiles, vocab, calendar);
  SetNumberWidths(tiles, number_count);
  return Starter{
      .kind = std::string(starter.kind), .audience = audience, .tiles = std::move(tiles)};
}

}  // namespace

const std::vector<StarterKind>& StarterKinds() {
  static const std::vector<StarterKind> kStarters = {
      {"overview",
       {"lookup", "aov", "orders", "compare", "units", "avg_price", "trend", "winning", "changed",
        "mix", "geo", "status_share"}},
      {"products",
       {"units", "avg_price", "lookup", "orders", "best_sellers", "slow_movers", "mix", "versus",
        "trend"}},
      {"customers",
       {"lookup", "orders", "aov", "compare", "top_customers", "slipping", "geo", "by_person",
        "changed"}},
      {"regions",
       {"lookup", "compare", "orders", "aov", "geo", "changed", "winning", "slipping", "mix"}},
      {"month",
       {"lookup", "compare", "orders", "units", "best_month", "trend", "changed", "status_share",
        "overdue"}},
  };
  return kStarters;
}

std::vector<std::string_view> OrderForAudience(std::vector<std::string_view> kinds,
                                               std::string_view audience) {
  const auto& table = AudienceStarters();
  auto entry = std::find_if(table.begin(), table.end(),
                            [&](const AudienceKinds& a) { return a.audience == audience; });
  if (entry == table.end()) return kinds;
  const auto place = [&](std::string_view kind) {
    // A kind the audience does not list gets the length of its list as its place, behind every
    // listed one. Unlisted kinds therefore tie, and only a stable sort keeps them in the
    // template's order.
    return std::find(entry->first.begin(), entry->first.end(), kind) - entry->first.begin();
  };
  std::stable_sort(kinds.begin(), kinds.end(),
                   [&](std::string_view a, std::string_view b) { return place(a) < place(b); });
  return kinds;
}

std::vector<Starter> Starters(const std::map<std::string, StarterCard>& kept,
                              std::string_view audience, const answer::Vocab& vocab,
                              const answer::Calendar& calendar) {
  const std::string lower = absl::AsciiStrToLower(std::string(audience));
  std::vector<Starter> offered;
  for (const StarterKind& starter : StarterKinds()) {
    if (auto made = StarterOf(starter, kept, lower, vocab, calendar)) {
      offered.push_back(std::move(*made));
    }
  }
  return offered;
}

void Designed(std::vector<StarterTile>& tiles, const answer::Vocab& vocab,
              const answer::Calendar& calendar) {
  // The first plain period in tile order wins, so a number's period comes before any chart's.
  // Without one, each tile keeps its own period.
  std::optional<answer::Period> board_period;
  for (const StarterTile& tile : tiles) {
    if (PlainPeriod(tile.choices)) {
      board_period = *tile.choices.period;
      break;
    }
  }
  for (StarterTile& tile : tiles) {
    // Changes are made on a copy, so a failed check discards the new period and the comparison
    // together.
    answer::Choices copy = tile.choices;
    if (board_period && PlainPeriod(copy) && !copy.date_column.empty()) copy.period = board_period;
    // This must follow the alignment above, so that the comparison is with the period before the
    // one the tile now shows. When the calendar has no previous period, the number stays
    // uncompared.
    if (tile.kind == "number" && copy.period && !copy.compare && copy.groupings.empty()) {
      if (std::optional<answer::Period> before = calendar.Previous(*copy.period)) {
        before->from = "user";
        copy.compare = std::move(before);
        copy.output = "comparison";
      }
    }
    if (answer::Check(vocab, copy, calendar)) continue;  // the tile keeps its own choices
    // Worked out before `copy` is moved from. The question is rewritten only when a period or
    // comparison is involved, as its old wording may no longer match the choices; other tiles keep
    // the card's own wording.
    const bool dated = copy.period || copy.compare || tile.choices.period || tile.choices.compare;
    tile.choices = std::move(copy);
    if (dated) tile.question = answer::DescribeChoices(tile.choices, vocab);
  }
}

nlohmann::ordered_json ToJson(const Starter& starter) {
  nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
  for (const StarterTile& tile : starter.tiles) {
    // Empty text is not valid JSON and parse would throw on it, so it is written as null.
    const std::string choices = tile.choices.Json();
    tiles.push_back({{"card_kind", tile.card_kind},
                     {"title", tile.title},
                     {"subtitle", tile.subtitle},
                     {"question", tile.question},
                     {"kind", tile.kind},
                     {"width", tile.width},
                     {"height", tile.height},
                     {"choices", choices.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json::parse(choices)}});
  }
  return {{"kind", starter.kind}, {"audience", starter.audience}, {"tiles", std::move(tiles)}};
}

}  // namespace ks::boards
