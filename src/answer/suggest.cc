#include "answer/suggest.h"

namespace ks::answer {

std::vector<const VColumn*> Dimensions(const VTable& table) { return {}; }
std::vector<Suggestion> AskNext(const Choices& choices, const Vocab& vocab,
                                const Calendar& calendar, const std::vector<PivotRow>* rows) {
  return {};
}

}  // namespace ks::answer
