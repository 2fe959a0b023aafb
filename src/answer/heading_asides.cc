#include "answer/heading_asides.h"

#include <absl/strings/ascii.h>

#include <algorithm>

#include "base/text.h"

namespace ks::answer {

std::string HeadBeforeAside(std::string_view heading) {
  const std::string_view trimmed = TrimAsciiSpace(heading);
  if (trimmed.empty() || trimmed.back() != ')') return {};
  const size_t open = trimmed.rfind('(');
  if (open == std::string_view::npos) return {};
  const std::string_view head = TrimAsciiSpace(trimmed.substr(0, open));
  // A bracket inside the head ("Sales (net) (EUR)") or the aside leaves the heading as it is.
  if (head.empty() || head.find_first_of("()") != std::string_view::npos ||
      trimmed.substr(open + 1, trimmed.size() - open - 2).find_first_of("()") !=
          std::string_view::npos) {
    return {};
  }
  if (std::none_of(head.begin(), head.end(),
                   [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); })) {
    return {};
  }
  return Words(head);
}

std::string AsideFreeName(const VTable& table, size_t index) {
  const std::vector<VColumn>& columns = table.Columns();
  const VColumn& column = columns[index];
  std::string head = HeadBeforeAside(column.heading);
  if (head.empty() || head == column.words) return {};
  for (size_t other = 0; other < columns.size(); ++other) {
    if (other == index) continue;
    // "Population (2011)" beside "Population (2006)", or "Points" beside "Points (avg)": the
    // head alone would name either.
    if (columns[other].words == head || HeadBeforeAside(columns[other].heading) == head) return {};
  }
  return head;
}

}  // namespace ks::answer
