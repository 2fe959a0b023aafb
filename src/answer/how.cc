#include "answer/how.h"

namespace ks::answer {

std::string JoinOr(const std::vector<std::string>& texts, std::string_view word) { return ""; }
std::string FilterText(const VTable* table, const Filter& filter) { return ""; }
std::string PartText(const std::vector<Filter>& share_of, const VTable* table) { return ""; }
std::string MeasureVerb(const VTable* table, const Measure& measure) { return ""; }
const StoreMeasure* PackMeasure(const Vocab* vocab, const Measure& measure) { return nullptr; }
std::string How(const Choices& choices, const Vocab* vocab, const VTable* table,
                const RegionFacts& region) {
  return "";
}

}  // namespace ks::answer
