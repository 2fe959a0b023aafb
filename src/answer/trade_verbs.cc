#include "answer/trade_verbs.h"

#include <re2/re2.h>

#include "answer/ascii.h"

namespace ks::answer::internal {
namespace {

struct Participle {
  std::string_view verb;
  std::string_view participle;
  bool selling;  // said of the business whose file it is; else of its customers ("they")
};

// Verbs of selling and buying, whose passive adds up the units sold or bought. ("Ordered",
// "shipped" count orders or pick a status as often as they add up units.) What "we" bought is
// no sale of ours, so buying is read only of "they".
constexpr Participle kTrade[] = {
    {"sell", "sold", true}, {"buy", "bought", false}, {"purchase", "purchased", false}};

}  // namespace

std::optional<std::string> OwnTradeAsPassive(std::string_view question) {
  static const RE2 kOwn(
      R"((?i)(\b(did|do|does)\s+(we|they|you|i|the\s+company|the\s+business|the\s+store|the\s+shop)\s+([a-z]+)\b))");
  re2::StringPiece match, auxiliary, subject, verb;
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kOwn, &match,
                         &auxiliary, &subject, &verb)) {
    return std::nullopt;
  }
  const std::string said = Lower(std::string_view(verb.data(), verb.size()));
  const bool customers = Lower(std::string_view(subject.data(), subject.size())) == "they";
  for (const Participle& trade : kTrade) {
    if (said != trade.verb || (!trade.selling && !customers)) continue;
    const size_t start = static_cast<size_t>(match.data() - question.data());
    std::string out(question.substr(0, start));
    out.append(Lower(std::string_view(auxiliary.data(), auxiliary.size())) == "did" ? "were "
                                                                                    : "are ");
    out.append(trade.participle);
    out.append(question.substr(start + match.size()));
    return out;
  }
  return std::nullopt;
}

bool ReadsWhatWasTraded(std::string_view reworded, const Parsed& parsed) {
  static const RE2 kCounted(
      R"((?i)\bhow\s+(?:many|much)\s+(.*?)\s*\b(?:were|are)\s+(?:sold|bought|purchased)\b)");
  re2::StringPiece counted;
  if (!RE2::PartialMatch(re2::StringPiece(reworded.data(), reworded.size()), kCounted, &counted)) {
    return false;
  }
  std::string kept = Lower(parsed.choices.table);
  // "how many widget units did we sell": the units are the figure counted, a column of it.
  for (const Measure& measure : parsed.choices.measures) {
    kept.append(" ").append(Lower(measure.column));
  }
  for (const Filter& filter : parsed.choices.filters) {
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string()) kept.append(" ").append(Lower(value.get<std::string>()));
    }
  }
  static const RE2 kWord(R"(([a-z]+))");
  const std::string said = Lower(std::string_view(counted.data(), counted.size()));
  re2::StringPiece rest(said);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    std::string_view stem(word.data(), word.size());
    if (stem.size() > 3 && stem.ends_with('s')) stem.remove_suffix(1);
    if (kept.find(stem) == std::string::npos) return false;
  }
  return true;
}

std::optional<std::string> ExceedAsAbove(std::string_view question) {
  static const RE2 kDid(R"((?i)\b(?:did|does|do)\s+(\S.*?)\s+exceed\b)");
  static const RE2 kForms(R"((?i)\b(?:exceeded|exceeds|exceeding|exceed)\b)");
  std::string out(question);
  if (RE2::Replace(&out, kDid, R"(was \1 above)")) return out;
  if (RE2::GlobalReplace(&out, kForms, "above") > 0) return out;
  return std::nullopt;
}

}  // namespace ks::answer::internal
