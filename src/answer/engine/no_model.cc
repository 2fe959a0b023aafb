// Help for a question that needs the language model when none is used here or none answers:
// the refusal explains why and offers ready questions from the source's home page. Why the model
// did not answer goes to the log and the model status, never to the person.
#include <absl/strings/ascii.h>

#include "answer/engine/engine.h"
#include "base/text.h"
#include "brand/brand.h"
#include "errcodes/errcodes.h"
#include "llm/errors.h"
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

enum class Missing { kNotMissing, kSwitchedOff, kNotAnswering };

// Whether `error` says the model is switched off or cannot be reached.
Missing MissingModel(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& coded) {
    if (IsNoModel(coded)) return Missing::kSwitchedOff;
    return Is<llm::Unavailable>(coded) ? Missing::kNotAnswering : Missing::kNotMissing;
  } catch (const std::exception& other) {
    // Any other failure names the unreachable model only through its kind.
    return Is<llm::Unavailable>(other) ? Missing::kNotAnswering : Missing::kNotMissing;
  } catch (...) {
    // Something that is no exception says nothing of the model: it passes on unchanged.
    return Missing::kNotMissing;
  }
}

std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Only the text is wanted, for the log.
    return e.what();
  } catch (...) {
    // Only the text is wanted, for the log.
    return "unknown failure";
  }
}

}  // namespace

std::exception_ptr Engine::NoModelHelp(const Context& ctx, int64_t source_id,
                                       std::exception_ptr error) {
  const Missing missing = MissingModel(error);
  if (missing == Missing::kNotMissing) return error;
  if (missing == Missing::kNotAnswering) {
    // The address and the failure are for the administrators: the log and the model status.
    services_.log.Warn("the AI model did not answer; the question gets the no-model help",
                       {slog::String("error", ErrorText(error))});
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
  const std::string why =
      missing == Missing::kNotAnswering
          ? std::string("The AI model is not answering just now")
          : std::string(services_.desktop ? "You have" : "Your administrator has") +
                " chosen not to use an AI model";
  const std::string detail =
      why + ", so " + brand::Product() +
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
