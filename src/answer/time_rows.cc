/*
 * Checks by counts alone whether times identify rows.
 */
#include "answer/time_rows.h"

namespace ks::answer::internal {

bool OneRowEachTime(const VTable& table, const VColumn& time) {
  // Without the first test, zero counts would match zero rows.
  return table.rows > 0 && time.distinct == table.rows && time.filled == table.rows;
}

}  // namespace ks::answer::internal
