// File: files/load/reshape.h
//
// Turning a period layout (periods.h) into rows: Describe explains in plain
// words what reshaping would do; Unpivot makes one row per source row and
// period, with the id columns, the period, its number and the value (or one
// column per measure); SafeMeasureName names a measure's column.
//
// Output names must not collide: a period, period-number or value name (or a
// measure's column) equal to an id column, or to one another, would make two
// values share one column, so Unpivot refuses it with ReshapeNameError.
//
// Plain functions; Unpivot only reads the given rows (the first name lookup
// may build their name index).
//
// Example:
//   core::Rows long_rows = Unpivot(rows, layout, "period", "value");
//   // columns: Region, period, period_no, value
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "files/core/rows.h"
#include "files/load/periods.h"

namespace ks::files::load {

// A reshape whose output names collide; what() names the clash for the user.
class ReshapeNameError : public InvalidArgument {
 public:
  using InvalidArgument::InvalidArgument;
};

// The explanation of the layout for a file of `data_rows` rows; "" when the
// layout lists no periods.
std::string Describe(const Layout& layout, int64_t data_rows);

// One row per source row and period, in source order and layout order, each
// carrying its source row's number. Cells are copied as they are; blank
// values stay blank. Throws ReshapeNameError when an output name collides.
core::Rows Unpivot(const core::Rows& rows, const Layout& layout, std::string_view period_name,
                   std::string_view value_name);

// Trimmed, lower-cased, runs of characters other than ASCII letters, digits
// and "_" made one "_", "_" trimmed; "value" when empty; "m_" before a
// leading digit: "Net Sales" gives net_sales, "2024" gives m_2024.
std::string SafeMeasureName(std::string_view key);

}  // namespace ks::files::load
