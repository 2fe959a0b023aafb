#include "answer/web_address_names.h"

#include <algorithm>
#include <array>

#include "answer/everyday_column_names.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

using std::string_view_literals::operator""sv;

// Headers of a column of web addresses.
constexpr std::array kAddressHeaders = {
    "url"sv,       "link"sv,        "website"sv,     "web site"sv,    "homepage"sv,
    "home page"sv, "web"sv,         "web url"sv,     "website url"sv, "web page"sv,
    "webpage"sv,   "web address"sv, "homepage url"sv};

// What people call such a column. "site" and "link" alone are left out: a site is as often a
// place, and a link an edge of a network.
constexpr std::array kAddressNames = {"website"sv,   "websites"sv,    "web site"sv, "homepage"sv,
                                      "home page"sv, "web address"sv, "url"sv,      "web page"sv};

bool AddressHeader(std::string_view words) {
  return std::find(kAddressHeaders.begin(), kAddressHeaders.end(), words) != kAddressHeaders.end();
}

// True when `cell` is written as a web address: no space, and a scheme, "www." or a dot.
bool WrittenAsAddress(std::string_view cell) {
  if (cell.empty() || cell.find(' ') != std::string_view::npos) return false;
  return cell.find("://") != std::string_view::npos || cell.starts_with("www.") ||
         cell.find('.') != std::string_view::npos;
}

bool HoldsAddresses(const VColumn& column) {
  return column.kind == "text" &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& sample) { return WrittenAsAddress(sample); });
}

// The columns of `table` whose header is a word for a web address and whose samples are ones.
int AddressColumns(const VTable& table) {
  return static_cast<int>(
      std::count_if(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return !column.hidden && AddressHeader(Words(column.name)) && HoldsAddresses(column);
      }));
}

}  // namespace

void AddWebAddressNames(const VTable& table, const VColumn& column, std::string_view words,
                        std::vector<std::string>& names) {
  if (column.hidden || !AddressHeader(words) || !HoldsAddresses(column) ||
      AddressColumns(table) != 1) {
    return;
  }
  for (std::string_view name : kAddressNames) {
    if (name == words || AnyColumnHoldsWord(table, name)) continue;
    names.emplace_back(name);
  }
}

}  // namespace ks::answer
