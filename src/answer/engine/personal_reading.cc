#include "answer/engine/personal_reading.h"

#include <algorithm>
#include <utility>

#include "access/visibility.h"

namespace ks::answer {
namespace {

bool OpensToReading(const VColumn& column) { return column.personal && column.kind == "text"; }

}  // namespace

std::shared_ptr<const Vocab> VocabReadFor(std::shared_ptr<const Vocab> vocab,
                                          const store::User* user) {
  if (vocab == nullptr || !access::SeesPersonal(user)) return vocab;
  const bool any =
      std::any_of(vocab->Tables().begin(), vocab->Tables().end(), [](const VTable& table) {
        return std::any_of(table.Columns().begin(), table.Columns().end(), OpensToReading);
      });
  if (!any) return vocab;
  auto opened = std::make_shared<Vocab>(*vocab);
  for (VTable& table : opened->MutableTables()) {
    for (VColumn& column : table.MutableColumns()) {
      if (OpensToReading(column)) column.personal = false;
    }
  }
  return opened;
}

}  // namespace ks::answer
