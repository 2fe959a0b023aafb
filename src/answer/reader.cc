#include "answer/reader.h"

namespace ks::answer {

nlohmann::ordered_json Parsed::Json() const { return {}; }
Parsed Parse(const Vocab&, std::string_view, const Calendar&) { return {}; }
bool WritesData(std::string_view) { return false; }
std::vector<Found> PeriodWords(const Vocab&, std::string_view, const Calendar&,
                               const std::vector<Found>&) {
  return {};
}

}  // namespace ks::answer
