// File: brief/suggested.cc
#include "brief/suggested.h"

#include <algorithm>
#include <utility>

#include "answer/engine/engine.h"
#include "answer/question_compare.h"
#include "brief/signature.h"

namespace ks::brief {
namespace {

// Works out which questions to offer beside the home cards. AskedQuestions groups recent uses by
// signature or normalised wording, ranks the groups and turns the strongest into questions;
// MixSuggested then interleaves these with the model's suggestions through one shared set of seen
// keys. The JSON functions store and restore the questions, and a stored list that cannot be
// decoded comes back empty.
constexpr size_t kMostAsked = 4;
constexpr size_t kMostShown = 6;
constexpr int kFewestUses = 3;
constexpr size_t kFewestPeople = 3;

// The uses of one question, as they are grouped.
struct UseGroup {
  std::string key;
  int n = 0;
  std::set<int64_t> users;
  std::vector<std::pair<std::string, int>> texts;  // each wording with its count, first met first
  std::optional<answer::Choices> choices;
  int64_t source = 0;
  absl::Time last = absl::InfinitePast();
  size_t first_met = 0;
};

void Count(UseGroup& group, const store::Use& use, std::optional<answer::Choices> choices) {
  ++group.n;
  group.users.insert(use.user_id);
  // Wordings are matched exactly here, so two spellings of one question are counted apart within
  // their group.
  auto text = std::find_if(group.texts.begin(), group.texts.end(),
                           [&](const auto& entry) { return entry.first == use.text; });
  if (text == group.texts.end()) {
    group.texts.emplace_back(use.text, 1);
  } else {
    ++text->second;
  }
  group.last = std::max(group.last, use.at);
  // The first use met supplies the choices. Uses with one signature can still differ in what the
  // signature leaves out, such as sort or chart.
  if (!group.choices && choices) group.choices = std::move(choices);
}

// The most used wording; the shorter of two used as often.
const std::string& Wording(const UseGroup& group) {
  // The comparison puts the higher count first, so the minimum is the most used wording; on equal
  // count and length the one met first wins. The list must not be empty, which holds because Count
  // adds a wording to each group.
  return std::min_element(group.texts.begin(), group.texts.end(),
                          [](const auto& a, const auto& b) {
                            if (a.second != b.second) return a.second > b.second;
                            return a.first.size() < b.first.size();
                          })
      ->first;
}

// The prefix keeps wordings apart from signatures, which begin with a source id, and from the "c:"
// keys used for grouping.
std::string TextKey(std::string_view text) { return "q:" + answer::NormaliseQuestion(text); }

// Keeps the questions not yet seen, adding each kept one's keys to `seen`.
std::vector<const SuggestedQuestion*> Unseen(const std::vector<SuggestedQuestion>& questions,
                                             std::set<std::string>& seen) {
  // The pointers refer into the caller's vector, which must outlive them unchanged.
  std::vector<const SuggestedQuestion*> kept;
  for (const SuggestedQuestion& question : questions) {
    const std::string text_key = TextKey(question.question);
    const std::string key = question.choices ? CardSignature(question.choices) : text_key;
    // Either key is enough to leave a question out: the same reading in other words, or the same
    // words with another reading.
    if (seen.contains(key) || seen.contains(text_key)) continue;
    seen.insert(key);
    seen.insert(text_key);
    kept.push_back(&question);
  }
  return kept;
}

template <class T>
std::vector<T> DecodeList(const std::string& json) {
  // With exceptions off, broken JSON gives a discarded value, which is not an array and so ends as
  // an empty list.
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!list.is_array()) return {};
  try {
    // The list is decoded as a whole, so one element of the wrong shape empties it all.
    return list.get<std::vector<T>>();
  } catch (const nlohmann::json::exception&) {  // a stored value of another shape shows nothing
    return {};
  }
}

}  // namespace

void to_json(nlohmann::json& out, const SuggestedQuestion& question) {
  out = {{"question", question.question}};
  if (question.choices) {
    out["choices"] = nlohmann::json::parse(question.choices->Json(), nullptr, false);
  }
  out["source_id"] = question.source_id;
  out["source_name"] = question.source_name;
  out["kind"] = question.kind;
  if (!question.read_by.empty()) out["read_by"] = question.read_by;
  if (question.uses != 0) out["uses"] = question.uses;
}

void from_json(const nlohmann::json& in, SuggestedQuestion& question) {
  // A missing key takes its default, but a key holding a value of the wrong type throws, which
  // DecodeList catches.
  question.question = in.value("question", "");
  question.choices.reset();
  if (auto it = in.find("choices"); it != in.end() && it->is_object()) {
    question.choices = answer::ChoicesFromJSON(it->dump());
  }
  question.source_id = in.value("source_id", int64_t{0});
  question.source_name = in.value("source_name", "");
  question.kind = in.value("kind", "");
  question.read_by = in.value("read_by", "");
  question.uses = in.value("uses", 0);
}

std::vector<SuggestedQuestion> DecodeSuggestions(const std::string& json) {
  return DecodeList<SuggestedQuestion>(json);
}

std::vector<HomeCard> DecodeCards(const std::string& json) { return DecodeList<HomeCard>(json); }

std::vector<SuggestedQuestion> AskedQuestions(const std::vector<store::Use>& uses,
                                              const AskedRules& rules) {
  std::vector<UseGroup> groups;
  std::map<std::string, size_t> by_key;
  for (const store::Use& use : uses) {
    std::optional<answer::Choices> choices = answer::ChoicesFromJSON(use.choices);
    const std::string key = choices ? "c:" + CardSignature(choices) : TextKey(use.text);
    // The map holds positions, not pointers, because the vector may move its groups as it grows.
    // For a known key, emplace changes nothing and returns the existing position.
    auto [it, added] = by_key.emplace(key, groups.size());
    if (added) groups.push_back({.key = key, .source = use.source_id, .first_met = groups.size()});
    Count(groups[it->second], use, std::move(choices));
  }
  // Groups equal in both count and last use stay in the order they were first met.
  std::stable_sort(groups.begin(), groups.end(), [](const UseGroup& a, const UseGroup& b) {
    if (a.n != b.n) return a.n > b.n;
    return a.last > b.last;
  });
  std::vector<SuggestedQuestion> out;
  for (UseGroup& group : groups) {
    if (out.size() == kMostAsked) break;
    if (group.n < kFewestUses) continue;
    // On the server, a question asked five times by two people is offered to those two only; a
    // third person starts it being offered to everyone.
    if (!rules.desktop && group.users.size() < kFewestPeople &&
        !group.users.contains(rules.viewer)) {
      continue;
    }
    // Refreshing after the grouping does not upset it, since relative periods are signed by their
    // phrase and not their dates.
    if (group.choices) answer::RefreshRelative(*group.choices, rules.calendar);
    const auto name = rules.names.find(group.source);
    out.push_back({.question = Wording(group),
                   .choices = std::move(group.choices),
                   .source_id = group.source,
                   .source_name = name == rules.names.end() ? "" : name->second,
                   .kind = "usage",
                   .uses = group.n});
  }
  return out;
}

std::vector<SuggestedQuestion> MixSuggested(const std::vector<SuggestedQuestion>& asked,
                                            const std::vector<SuggestedQuestion>& suggested,
                                            const std::vector<HomeCard>& cards,
                                            const std::set<std::string>& hidden) {
  std::set<std::string> seen;
  // Only the prefix is added, so the hidden texts must already be in the normal form that TextKey
  // produces.
  for (const std::string& text : hidden) seen.insert("q:" + text);
  for (const HomeCard& card : cards) seen.insert(CardSignature(card.choices));
  // The asked questions go through the shared set first, so one that the model also suggested is
  // kept as an asked question.
  const std::vector<const SuggestedQuestion*> people = Unseen(asked, seen);
  const std::vector<const SuggestedQuestion*> model = Unseen(suggested, seen);
  std::vector<SuggestedQuestion> out;
  // When one list runs out, the other fills the places left: 4 asked and 2 suggested give asked,
  // suggested, asked, suggested, asked, asked.
  for (size_t i = 0; out.size() < kMostShown && (i < people.size() || i < model.size()); ++i) {
    if (i < people.size()) out.push_back(*people[i]);
    if (i < model.size() && out.size() < kMostShown) out.push_back(*model[i]);
  }
  return out;
}

}  // namespace ks::brief
