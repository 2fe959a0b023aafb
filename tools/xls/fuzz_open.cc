// libFuzzer target: opens arbitrary bytes as a legacy workbook and reads
// every cell of every sheet, converting date cells. Any ReaderError is an
// expected outcome; crashes, leaks and sanitizer reports are not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/readers/xls/xls.h"

namespace {
constexpr int64_t kMaxWalkedCells = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const ks::files::readers::xls::Book book = ks::files::readers::xls::Open(bytes);
    size_t text_bytes = 0;
    for (const ks::files::readers::xls::Sheet& sheet : book.Sheets()) {
      // A few stored cells can claim a grid of millions of positions; the
      // callers refuse such grids by a cell budget, so walk only modest ones.
      if (int64_t{sheet.NRows()} * sheet.NCols() > kMaxWalkedCells) continue;
      for (int r = 0; r < sheet.NRows(); ++r) {
        for (int c = 0; c < sheet.NCols(); ++c) {
          const ks::files::readers::xls::Cell cell = sheet.Cell(r, c);
          text_bytes += cell.text.size();
          if (cell.type == ks::files::readers::xls::kCellDate) {
            (void)ks::files::readers::xls::XLDateAsTuple(cell.number, book.DateMode());
          }
        }
      }
    }
    (void)text_bytes;
  } catch (const ks::files::readers::xls::ReaderError&) {
  }
  return 0;
}
