// Help for a question that needs the language model when none is used here or none answers:
// the refusal explains why and offers ready questions from the source's home page. Why the model
// did not answer goes to the log and the model status, never to the person.
#include <absl/strings/ascii.h>

#include <map>
#include <string_view>

#include "answer/engine/engine.h"
#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/reader.h"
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

// A choice the reader filled in by itself is no part of what the question said.
bool Said(const Origin& from) { return !from.empty() && from != "default"; }

// A measure in words: its name, or how its column is taken ("average amount").
std::string MeasureWords(const VTable* table, const Measure& measure) {
  if (!measure.name.empty()) return measure.name;
  if (measure.column == "*") return "the number of rows";
  static const std::map<std::string_view, std::string_view> kAggWords = {
      {"avg", "average "}, {"median", "median "},   {"min", "lowest "},
      {"max", "highest "}, {"count", "number of "}, {"count_distinct", "number of different "}};
  const auto word = kAggWords.find(measure.agg);
  return std::string(word == kAggWords.end() ? "" : word->second) + ChatOf(table, measure.column);
}

// What the reader made of the question, in words: its figures, groupings, conditions and period.
nlohmann::ordered_json UnderstoodOf(const Parsed* reading, const Vocab* vocab) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  if (reading == nullptr) return out;
  const Choices& choices = reading->choices;
  const VTable* table = vocab == nullptr ? nullptr : vocab->Table(choices.table);
  for (const Measure& measure : choices.measures) {
    if (Said(measure.from)) out.push_back(MeasureWords(table, measure));
  }
  for (const Grouping& grouping : choices.groupings) {
    if (!Said(grouping.from)) continue;
    out.push_back("by " +
                  (grouping.grain.empty() ? ChatOf(table, grouping.column) : grouping.grain));
  }
  for (const Filter& filter : choices.filters) {
    if (Said(filter.from)) out.push_back(FilterText(table, filter));
  }
  if (choices.period && Said(choices.period->from) && !choices.period->label.empty()) {
    out.push_back(choices.period->label);
  }
  return out;
}

nlohmann::ordered_json NotUnderstoodOf(const Parsed* reading) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  if (reading == nullptr) return out;
  for (const std::string& word : reading->leftover) out.push_back(word);
  return out;
}

}  // namespace

std::exception_ptr Engine::NoModelHelp(const Context& ctx, int64_t source_id,
                                       std::exception_ptr error, const Parsed* reading,
                                       const Vocab* vocab) {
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
                                     .WithExtra("no_model", true)
                                     .WithExtra("understood", UnderstoodOf(reading, vocab))
                                     .WithExtra("not_understood", NotUnderstoodOf(reading)));
}

}  // namespace ks::answer
