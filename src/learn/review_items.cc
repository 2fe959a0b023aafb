/*
 * Puts together the view of a review item from its stored record and carries out the choice of a
 * fix or a dismissal. Detail loads the record, reads it into an ItemReading and derives the
 * suggestions from that; ItemFix calls Detail and picks a fix, while Dismiss goes straight to the
 * store. Since ItemFix falls back on the first suggestion, the order Detail lists them in decides
 * the default fix.
 */
#include "learn/review_items.h"

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"

namespace ks::learn {
namespace {

constexpr std::string_view kNoCorrection =
    "choose a fix: this item has no correction to save as verified";

// Turns the store's NotFound into the coded error callers expect; other store errors pass through.
store::ReviewDetail StoredItem(const Learner& learner, int64_t review_id) {
  try {
    return store::Review(*learner.services().store, review_id);
  } catch (const NotFound&) {
    throw Fail("KS3-5004", "no such review item");
  }
}

// The expert's query as a verified answer, when the expert ran one.
std::optional<Suggestion> ExpertSuggestion(const store::ReviewDetail& stored,
                                           const std::string& question) {
  const nlohmann::json expert = nlohmann::json::parse(stored.expert, nullptr, false);
  if (!expert.is_object()) return std::nullopt;
  // A missing key falls back to null, which is not a string, so a missing or wrongly typed "sql"
  // becomes empty text instead of throwing. The name below is read the same way.
  const std::string sql = expert.value("sql", nlohmann::json()).is_string()
                              ? expert["sql"].get<std::string>()
                              : std::string();
  if (sql.empty()) return std::nullopt;
  std::string name = expert.value("by_name", nlohmann::json()).is_string()
                         ? expert["by_name"].get<std::string>()
                         : std::string();
  if (TrimSpace(name).empty()) name = "the expert";
  return Suggestion{.label = "Publish the expert's query as a verified answer",
                    .detail = StrCat("This question, and others that mean the same, get the "
                                     "answer of the query ",
                                     name, " wrote."),
                    .fix = {.kind = "verified", .question = question, .sql = sql}};
}

}  // namespace

nlohmann::ordered_json ItemToJson(const Item& item) {
  nlohmann::ordered_json json = store::ToJson(item.stored);
  nlohmann::ordered_json suggestions = nlohmann::ordered_json::array();
  for (const Suggestion& suggestion : item.suggestions) {
    suggestions.push_back(SuggestionToJson(suggestion));
  }
  json["suggestions"] = std::move(suggestions);
  json["question"] = item.reading.question;
  json["headline"] = item.reading.headline;
  if (!item.reading.corrected.empty()) json["corrected"] = item.reading.corrected;
  return json;
}

Item Detail(const Learner& learner, const Context& ctx, int64_t review_id) {
  Item item{.stored = StoredItem(learner, review_id), .reading = {}, .suggestions = {}};
  // The reading comes first because both sources of suggestions below use it.
  item.reading = ReadItem(item.stored.item.assumed, item.stored.item.fix);
  if (item.stored.item.source_id != 0) {
    item.suggestions = Suggest(learner, ctx, item.reading, item.stored.item.source_id);
  }
  if (item.stored.item.kind == "expert") {
    if (auto expert = ExpertSuggestion(item.stored, item.reading.question)) {
      // Placed at the front so that the expert's query becomes the default fix in ItemFix.
      item.suggestions.insert(item.suggestions.begin(), std::move(*expert));
    }
  }
  return item;
}

std::pair<Item, Fix> ItemFix(const Learner& learner, const Context& ctx, int64_t review_id,
                             const std::optional<Fix>& fix) {
  Item item = Detail(learner, ctx, review_id);
  // Tested before the source: an item whose source is gone, with no fix given and no suggestion,
  // reports "KS3-5002" rather than "KS3-3001".
  if (!fix && item.suggestions.empty()) throw Fail("KS3-5002", std::string(kNoCorrection));
  Fix chosen = fix ? *fix : item.suggestions.front().fix;
  if (item.stored.item.source_id == 0) {
    throw Fail("KS3-3001", "the item's data source was removed");
  }
  return {std::move(item), std::move(chosen)};
}

void Dismiss(const Learner& learner, const Context&, int64_t user_id, int64_t review_id,
             std::string_view note) {
  store::Store& store = *learner.services().store;
  // The write is tried first and its result says whether this call decided the item. The reason
  // for a refusal is looked up only afterwards: an unknown id throws from StoredItem, and an item
  // that does exist ends in "KS3-2012".
  const bool decided = store.Write([&](store::Conn& conn) {
    return store::DecideReviewOn(conn, store.Now(), review_id, "dismissed", user_id, note, "",
                                 R"({"kind": "dismissed"})");
  });
  if (decided) return;
  StoredItem(learner, review_id);  // "KS3-5004" when there is no such item
  throw Fail("KS3-2012");
}

}  // namespace ks::learn
