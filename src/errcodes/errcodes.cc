/*
 * Expands the error table into constant rows and composes them into heap tables of codes. Lookups
 * find an index in the constant rows and use it in the table the atomic pointer names, so both
 * keep one order. Renaming the product composes a whole new table, then swaps the pointer.
 */
#include "errcodes/errcodes.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brand/brand.h"

namespace ks::errcodes {
namespace {

enum ProductPart { kNone, kProductName };

struct Row {
  std::string_view id;
  int status;
  std::string_view prefix;
  ProductPart product;
  std::string_view suffix;
};

constexpr Row kRows[] = {
#define KS_CODE(id, status, prefix, product, suffix) {id, status, prefix, product, suffix},
#include "errcodes/table.inc"
#undef KS_CODE
};
constexpr size_t kCount = std::size(kRows);

// One composed table: the meanings' storage and the codes pointing into it.
struct Table {
  std::array<std::string, kCount> meanings;
  std::array<Code, kCount> codes;
};

// Each code's meaning is a view into the string beside it, so the string is finished first, and
// the table stays at one heap address because moving a short string could leave the view dangling.
std::unique_ptr<Table> Compose(std::string_view product) {
  auto table = std::make_unique<Table>();
  for (size_t row = 0; row < kCount; ++row) {
    std::string& meaning = table->meanings[row];
    meaning = kRows[row].prefix;
    // A suffix counts only after the product name; a kNone row ends with its prefix.
    if (kRows[row].product == kProductName) {
      meaning += product;
      meaning += kRows[row].suffix;
    }
    table->codes[row] = Code{kRows[row].id, kRows[row].status, meaning};
  }
  return table;
}

// Tables are never freed: a Code handed out earlier keeps pointing at valid
// text after the product name changes.
std::mutex& RetiredMutex() {
  static std::mutex mu;
  return mu;
}
std::vector<std::unique_ptr<Table>>& Retired() {  // guarded by RetiredMutex()
  static std::vector<std::unique_ptr<Table>> tables;
  return tables;
}

std::atomic<const Table*>& Current() {
  static std::atomic<const Table*> current{[] {
    auto table = Compose(brand::Current().product);
    const Table* raw = table.get();
    std::lock_guard lock(RetiredMutex());
    Retired().push_back(std::move(table));
    return raw;
  }()};
  return current;
}

// Returns kCount, one past the last row, when no identifier matches; Find tests for that.
size_t IndexOf(std::string_view id) {
  for (size_t row = 0; row < kCount; ++row) {
    if (kRows[row].id == id) return row;
  }
  return kCount;
}

}  // namespace

namespace internal {
void UnknownErrorCode() {}
}  // namespace internal

const Code& Get(CodeId id) {
  // CodeId guarantees the identifier is in the table.
  return Current().load(std::memory_order_acquire)->codes[IndexOf(id.str())];
}

std::optional<Code> Find(std::string_view id) {
  size_t row = IndexOf(id);
  if (row == kCount) return std::nullopt;
  return Current().load(std::memory_order_acquire)->codes[row];
}

std::span<const Code> All() { return Current().load(std::memory_order_acquire)->codes; }

void SetProductName(std::string_view product) {
  auto table = Compose(product);
  const Table* raw = table.get();
  {
    std::lock_guard lock(RetiredMutex());
    Retired().push_back(std::move(table));
  }
  // Done after the lock is released: the first call of Current() takes the same mutex and would
  // deadlock. Release pairs with the readers' acquire, so they see a finished table.
  Current().store(raw, std::memory_order_release);
}

}  // namespace ks::errcodes
