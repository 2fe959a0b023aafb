#include "answer/heading_asides.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "answer/unit_words.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// True when `word` (lower case, as Words gives it) names a unit of measure, perhaps per ("/km")
// or squared ("km²", "m2"). Short forms count too: a heading's word right before a unit in
// brackets can name nothing else.
bool HeadingUnitWord(std::string_view word) {
  if (word.starts_with('/')) word.remove_prefix(1);
  for (const std::string_view power : {"\u00B2", "\u00B3", "2", "3"}) {
    if (word.ends_with(power)) {
      word.remove_suffix(power.size());
      break;
    }
  }
  if (word.empty()) return false;
  static constexpr std::string_view kShortUnits[] = {"m", "g", "s", "h", "min", "sq"};
  return !UnitSaid(word).empty() || std::ranges::find(kShortUnits, word) != std::end(kShortUnits);
}

// True when the aside restates the figure in another unit and the head closes with its own
// unit before it: "land area km²" before "(sq mi)", "height m" before "(ft)". The head keeps at
// least one word besides the unit.
bool UnitBeforeUnitAside(std::string_view head, std::string_view aside) {
  const std::string aside_text = Words(aside);
  const std::vector<std::string_view> aside_words = SplitOnBlanks(aside_text);
  if (std::ranges::none_of(aside_words, HeadingUnitWord)) return false;
  const size_t last_blank = head.rfind(' ');
  return last_blank != std::string_view::npos && HeadingUnitWord(head.substr(last_blank + 1));
}

// The words of the head of `heading` before its one closing aside, and the aside; both empty
// when the heading ends in no such aside (see HeadBeforeAside).
std::pair<std::string, std::string_view> HeadAndAside(std::string_view heading) {
  const std::string_view trimmed = TrimAsciiSpace(heading);
  if (trimmed.empty() || trimmed.back() != ')') return {};
  const size_t open = trimmed.rfind('(');
  if (open == std::string_view::npos) return {};
  const std::string_view head = TrimAsciiSpace(trimmed.substr(0, open));
  const std::string_view aside = trimmed.substr(open + 1, trimmed.size() - open - 2);
  // A bracket inside the head ("Sales (net) (EUR)") or the aside leaves the heading as it is.
  if (head.empty() || head.find_first_of("()") != std::string_view::npos ||
      aside.find_first_of("()") != std::string_view::npos) {
    return {};
  }
  if (std::none_of(head.begin(), head.end(),
                   [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); })) {
    return {};
  }
  return {Words(head), aside};
}

}  // namespace

std::string HeadBeforeAside(std::string_view heading) {
  auto [head, aside] = HeadAndAside(heading);
  if (UnitBeforeUnitAside(head, aside)) head.resize(head.rfind(' '));
  return head;
}

std::string WordsBeforeUnitAside(std::string_view heading) {
  auto [head, aside] = HeadAndAside(heading);
  return UnitBeforeUnitAside(head, aside) ? head : std::string();
}

std::string OwnUnitWords(const VColumn& column) {
  std::string own = WordsBeforeUnitAside(column.heading);
  return own.empty() ? column.words : own;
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
