#include "answer/workplace_place_names.h"

#include <algorithm>
#include <array>

#include "answer/everyday_column_names.h"

namespace ks::answer {

using std::string_view_literals::operator""sv;

namespace {

// A roster of people at work: what each is paid, or who they are and where they sit in the
// firm. A "location" of a table of shops or sensors is not an office.
bool TableOfStaff(const VTable& table) {
  static constexpr std::array kStaffWords = {"employee"sv, "employees"sv, "staff"sv, "department"sv,
                                             "dept"sv};
  return PayColumn(table) != nullptr ||
         std::any_of(kStaffWords.begin(), kStaffWords.end(),
                     [&](std::string_view word) { return AnyColumnHoldsWord(table, word); });
}

}  // namespace

void AddOfficeNames(const VTable& table, const VColumn& column, std::string_view words,
                    std::vector<std::string>& names) {
  static constexpr std::array kWorkplaces = {"location"sv, "work location"sv, "site"sv, "branch"sv,
                                             "workplace"sv};
  if (column.kind != "text" ||
      std::find(kWorkplaces.begin(), kWorkplaces.end(), words) == kWorkplaces.end() ||
      AnyColumnHoldsWord(table, "office") || AnyColumnHoldsWord(table, "offices") ||
      !TableOfStaff(table)) {
    return;
  }
  names.emplace_back("office");
  names.emplace_back("offices");
}

}  // namespace ks::answer
