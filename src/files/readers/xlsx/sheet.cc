// Reading the rows of one worksheet, and the two entry points.
#include <cmath>
#include <functional>
#include <stdexcept>

#include "base/strings.h"
#include "files/readers/xlsx/book.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/xlsx.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr size_t kNamesInMessage = 12;

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

using RowHandler = std::function<bool(int64_t, std::vector<xlsxCell>&)>;

int64_t RowNumber(const std::string& r) {
  try {
    if (auto v = parseWholeNumber(r).ToInt64()) return *v;
  } catch (const std::runtime_error&) {
  }
  try {
    const double f = parseFloatText(r);
    if (std::isfinite(f) && std::trunc(f) == f && std::fabs(f) < 9.2e18) {
      return static_cast<int64_t>(f);
    }
  } catch (const std::runtime_error&) {
  }
  throw std::runtime_error(ks::StrCat(r, " is not a valid row number"));
}

// Streams the sheet's rows, one row element built as a tree at a time.
void parseRows(xlsxBook& book, ByteSource& stream, const RowHandler& handler) {
  tagLimitReader limited(stream);
  xmlDecoder dec(limited);
  int64_t n = 0;
  std::vector<xlsxCell> cells;
  while (const xmlToken* t = dec.Token()) {
    if (t->kind != xmlTokenKind::kStart || t->name.local != "row" ||
        t->name.space != kMainNS) {
      continue;
    }
    const xmlNode row = readSubtree(dec, *t, kLargePartBudget);
    const std::string* r = row.attrOK("r");
    n = r != nullptr ? RowNumber(*r) : n + 1;
    cells.clear();
    int64_t col = 0;
    for (const xmlNode& c : row.children) cells.push_back(parseCell(book, c, col));
    if (!handler(n, cells)) return;
  }
}

// The rows of one sheet. The stated dimension is a hint: it sets the least
// width of every row, but rows below it and cells right of it are read too,
// since writers often leave a stale dimension behind.
Rows readSheet(xlsxBook& book, const xlsxSheet& sheet) {
  const std::optional<dimension> dim = book.dimension(sheet.path);
  const int64_t width_hint = dim ? std::max<int64_t>(dim->maxCol, 0) : 0;
  const int64_t c0 = book.cells;
  Rows rows;
  bool out_of_cells = false, out_of_text = false;
  auto emit = [&](Row row) {
    book.cells -= static_cast<int64_t>(row.size()) + 1;
    if (book.cells < 0) {
      out_of_cells = true;
      return false;
    }
    for (const std::string& cell : row) {
      book.textLeft -= static_cast<int64_t>(cell.size());
    }
    if (book.textLeft < 0) {
      out_of_text = true;
      return false;
    }
    rows.push_back(std::move(row));
    return true;
  };
  int64_t expected = 1;
  RowHandler handler = [&](int64_t n, std::vector<xlsxCell>& cells) {
    while (expected < n) {
      if (!emit(Row(width_hint))) return false;
      ++expected;
    }
    if (n < expected) return true;
    int64_t width = width_hint;
    for (const xlsxCell& c : cells) width = std::max(width, c.col);
    // The budget is charged before the row is built.
    if (book.cells - (width + 1) < 0) {
      book.cells -= width + 1;
      out_of_cells = true;
      return false;
    }
    Row row(width);
    for (xlsxCell& c : cells) {
      if (c.col >= 1) row[c.col - 1] = std::move(c.val);
    }
    if (!emit(std::move(row))) return false;
    ++expected;
    return true;
  };
  std::unique_ptr<ByteSource> entry = book.open(sheet.path);
  parseRows(book, *entry, handler);
  if (out_of_cells) throw errTooManyCells(c0);
  if (out_of_text) throw ParseError(std::string(kTooLargeUnpacked));
  return rows;
}

std::unique_ptr<xlsxBook> OpenForEntry(std::string_view data,
                                       std::string_view prefix) {
  try {
    return openXLSX(data);
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception& e) {
    throw FormatError(ks::StrCat(prefix, e.what(), ")"));
  }
}

}  // namespace

std::string thousands(int64_t n) {
  const std::string digits = std::to_string(n);
  const size_t start = n < 0 ? 1 : 0;
  std::string out = digits.substr(0, start);
  for (size_t i = start; i < digits.size(); ++i) {
    if (i > start && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

ParseError errTooManyCells(int64_t budget) {
  return ParseError(ks::StrCat(
      "This file is too large to read: it unfolds into more than ",
      thousands(budget),
      " cells (rows \u00d7 columns). Remove empty rows and columns, or split "
      "it into smaller files."));
}

bool allBlank(const Row& row) {
  for (const std::string& cell : row) {
    if (!TrimSpace(cell).empty()) return false;
  }
  return true;
}

void trimRows(Rows& rows) {
  while (!rows.empty() && allBlank(rows.back())) rows.pop_back();
  if (rows.empty()) return;
  size_t keep = 0;
  for (const Row& row : rows) {
    for (size_t i = row.size(); i > keep; --i) {
      if (!TrimSpace(row[i - 1]).empty()) {
        keep = i;
        break;
      }
    }
  }
  keep = std::max<size_t>(keep, 1);
  for (Row& row : rows) {
    if (row.size() > keep) row.resize(keep);
  }
}

std::vector<SheetListing> listSheetsXLSX(std::string_view data) {
  std::unique_ptr<xlsxBook> book = OpenForEntry(
      data,
      "This does not open as an Excel workbook. If it was renamed from another "
      "format, save it again as .xlsx. (");
  std::vector<SheetListing> out;
  for (const xlsxSheet& sheet : book->sheets) {
    if (sheet.chart) continue;
    SheetListing entry{sheet.name, 0, 0};
    if (std::optional<dimension> d = book->dimension(sheet.path)) {
      entry.rows = std::max<int64_t>(d->maxRow - 1, 0);
      entry.columns = d->maxCol;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

Rows readXLSX(std::string_view data, std::string_view sheet_name) {
  std::unique_ptr<xlsxBook> book = OpenForEntry(
      data,
      "This does not open as an Excel workbook. If it was renamed from another "
      "format, or is an older .xls, save it again as .xlsx. (");
  const xlsxSheet* chosen = nullptr;
  if (!sheet_name.empty()) {
    for (const xlsxSheet& s : book->sheets) {
      if (s.name == sheet_name) {
        chosen = &s;
        break;
      }
    }
    if (chosen == nullptr) {
      std::vector<std::string> names = book->sheetNames();
      const bool more = names.size() > kNamesInMessage;
      if (more) names.resize(kNamesInMessage);
      throw FormatError(ks::StrCat("This workbook has no sheet called '",
                                     sheet_name, "'. It has: ",
                                     JoinNames(names),
                                     more ? "\u2026" : ""));
    }
    if (chosen->chart) {
      throw std::runtime_error("'Chartsheet' object has no attribute 'iter_rows'");
    }
  } else {
    for (const xlsxSheet& s : book->sheets) {
      if (!s.chart) {
        chosen = &s;
        break;
      }
    }
    if (chosen == nullptr) throw std::runtime_error("list index out of range");
  }
  Rows rows = readSheet(*book, *chosen);
  trimRows(rows);
  return rows;
}

}  // namespace ks::files::readers::xlsx
