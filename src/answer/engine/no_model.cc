// Help for a question that needs the language model when none is used here: the refusal
// explains who chose so and offers ready questions from the source's home page.
#include <absl/strings/ascii.h>

#include "answer/engine/engine.h"
#include "base/text.h"
#include "brand/brand.h"
#include "errcodes/errcodes.h"
#include "store/store.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxSuggestions = 4;
constexpr char kDefaultExample[] = "net sales by region last quarter";

// The home cards of the source, as stored; empty when there are none or they cannot be read.
nlohmann::json HomeCards(store::Store& store, int64_t source_id) {
  try {
    const std::optional<std::string> text = store.Read([&](store::Conn& conn) {
      return conn.QueryText("SELECT cards FROM home_state WHERE source_id = ?", source_id);
    });
    if (!text) return nlohmann::json::array();
    nlohmann::json cards = nlohmann::json::parse(*text);
    return cards.is_array() ? cards : nlohmann::json::array();
  } catch (const std::exception&) {
    // The ready questions are a courtesy: unreadable home cards are left out.
    return nlohmann::json::array();
  }
}

bool IsNoModel(const Error& error) {
  const errcodes::Code& want = errcodes::Get("KS3-4004");
  return error.id() == want.id && error.status() == want.status && error.meaning() == want.meaning;
}

}  // namespace

std::exception_ptr Engine::NoModelHelp(const Context& ctx, int64_t source_id,
                                       std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& coded) {
    if (!IsNoModel(coded)) return error;
  } catch (...) {
    // No coded error is the missing model: it passes on unchanged.
    return error;
  }
  const Calendar calendar = TodayCalendar(ctx);
  nlohmann::ordered_json suggestions = nlohmann::ordered_json::array();
  for (const nlohmann::json& home_card : HomeCards(*services_.store, source_id)) {
    if (suggestions.size() >= kMaxSuggestions) break;
    if (!home_card.is_object() || !home_card.contains("question") ||
        !home_card["question"].is_string()) {
      continue;
    }
    const std::string label = home_card["question"].get<std::string>();
    if (TrimSpace(label).empty()) continue;
    nlohmann::ordered_json choices = nullptr;
    if (home_card.contains("choices") && home_card["choices"].is_object()) {
      try {
        Choices read = ParseChoices(home_card["choices"].dump());
        RefreshRelative(read, calendar);
        choices = nlohmann::ordered_json::parse(read.Json());
      } catch (const std::exception&) {
        // Offered without choices: the browser asks it as words.
      }
    }
    suggestions.push_back({{"label", label}, {"kind", "reader"}, {"choices", choices}});
  }
  std::string example = kDefaultExample;
  if (!suggestions.empty()) {
    example = suggestions[0]["label"].get<std::string>();
    example[0] = absl::ascii_tolower(static_cast<unsigned char>(example[0]));
  }
  const std::string detail =
      std::string(services_.desktop ? "You have" : "Your administrator has") +
      " chosen not to use an AI model, so " + brand::Product() +
      " answers the questions it can read by itself. Try a card on the home page, or say it "
      "like \u201c" +
      example + "\u201d.";
  return std::make_exception_ptr(Fail("KS3-4004", detail)
                                     .WithCause(error)
                                     .WithExtra("suggestions", suggestions)
                                     .WithExtra("example", example)
                                     .WithExtra("no_model", true));
}

}  // namespace ks::answer
