// File: files/readers/header_rows.h
//
// A header written over two rows, as a pivot exported from a spreadsheet keeps it: a row of
// groups, each spanning the columns of its parts by repeating its name or leaving the cells after
// it blank, above a row of the parts ("Sales" over "2019" and "2020"). Read as one header row, the
// parts would land among the data (a "2019" added to the sales) and the groups' names would
// repeat; JoinedHeaderRows names each column by its group and its part ("Sales 2019").
//
// Pure; safe on any thread.
//
// Example:
//   // ",Sales,Sales,Cost,Cost" over "Region,2019,2020,2019,2020"
//   JoinedHeaderRows(rows, 0);  // {"Region", "Sales 2019", "Sales 2020", "Cost 2019", ...}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/core/row_list.h"

namespace ks::files::readers {

// The names of the columns when rows[header_index] is a row of groups and the row after it the
// row of their parts; nullopt for any other header. Only where some group spans two columns or
// more, two groups are named or the one group's parts are years (else it may be a title), every
// column of such a group has a part, the parts of a group differ, every part is a name or a year
// (never a figure like the rows' own), each column before the first group has a part and each
// other column of its own has none (it is named once), and a data row follows.
std::optional<std::vector<std::string>> JoinedHeaderRows(const core::RowList& rows,
                                                         size_t header_index);

}  // namespace ks::files::readers
