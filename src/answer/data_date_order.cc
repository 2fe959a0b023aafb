#include "answer/data_date_order.h"

#include <string>

namespace ks::answer::internal {

std::optional<Calendar> CalendarOfDataDates(const Vocab& vocab, std::string_view question,
                                            const Calendar& calendar) {
  // Only a slash date's order can be in doubt.
  if (question.find('/') == std::string_view::npos) return std::nullopt;
  std::string order;
  bool mixed = false;
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (column.kind != "date" || column.date_order.empty()) continue;
      if (order.empty()) {
        order = column.date_order;
      } else if (order != column.date_order) {
        mixed = true;
      }
    }
  }
  if (order.empty()) return std::nullopt;  // nothing recorded: the region's order stays
  if (mixed) order.clear();                // read both ways: no order holds
  if (order == calendar.region.date_order) return std::nullopt;
  Calendar read = calendar;
  read.region.date_order = order;
  return read;
}

}  // namespace ks::answer::internal
