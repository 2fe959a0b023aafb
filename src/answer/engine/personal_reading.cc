#include "answer/engine/personal_reading.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "access/visibility.h"

namespace ks::answer {
namespace {

bool OpensToReading(const VColumn& column) { return column.personal && column.kind == "text"; }

// The opened copies of the vocabularies asked about lately. A source's vocabulary is kept and
// shared until the source changes, so one copy (and its table terms, worked out again once the
// flags change) serves every question of such a reader; an entry whose vocabulary is gone is
// dropped on the next copy made.
class OpenedCopies {
 public:
  std::shared_ptr<const Vocab> For(const std::shared_ptr<const Vocab>& vocab) {
    {
      std::lock_guard lock(mu_);
      auto it = copies_.find(vocab.get());
      if (it != copies_.end() && it->second.of.lock() == vocab) return it->second.opened;
    }
    auto opened = std::make_shared<Vocab>(*vocab);
    for (VTable& table : opened->MutableTables()) {
      for (VColumn& column : table.MutableColumns()) {
        if (OpensToReading(column)) {
          column.personal = false;
          column.personal_opened = true;
        }
      }
    }
    std::lock_guard lock(mu_);
    absl::erase_if(copies_, [](const auto& entry) { return entry.second.of.expired(); });
    copies_[vocab.get()] = {vocab, opened};
    return opened;
  }

 private:
  struct Copy {
    std::weak_ptr<const Vocab> of;
    std::shared_ptr<const Vocab> opened;
  };
  std::mutex mu_;
  absl::flat_hash_map<const Vocab*, Copy> copies_;  // guarded by mu_
};

}  // namespace

std::shared_ptr<const Vocab> VocabReadFor(std::shared_ptr<const Vocab> vocab,
                                          const store::User* user) {
  if (vocab == nullptr || !access::SeesPersonal(user)) return vocab;
  const bool any =
      std::any_of(vocab->Tables().begin(), vocab->Tables().end(), [](const VTable& table) {
        return std::any_of(table.Columns().begin(), table.Columns().end(), OpensToReading);
      });
  if (!any) return vocab;
  static OpenedCopies* const kCopies = new OpenedCopies();
  return kCopies->For(vocab);
}

}  // namespace ks::answer
