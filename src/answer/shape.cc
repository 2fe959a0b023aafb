#include "answer/shape.h"

namespace ks::answer {

Shaped ShapeWithRest(const Choices& choices, const Query& query,
                     const std::vector<plugin::Row>& rows,
                     const std::vector<plugin::Row>& rest_rows, const Vocab& vocab,
                     const Calendar& calendar) {
  return Shaped{};
}

}  // namespace ks::answer
