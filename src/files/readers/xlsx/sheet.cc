// Reading the rows of one worksheet, and the two entry points.
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"
#include "files/readers/read.h"
#include "files/readers/workbook_problems.h"
#include "files/readers/xlsx/book.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/plain_xml.h"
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

using RowHandler = std::function<bool(int64_t, std::span<XlsxCell>)>;

int64_t RowNumber(const std::string& r) {
  if (const std::optional<WholeNumber> whole = WholeNumberValue(r)) {
    if (auto v = whole->ToInt64()) return *v;
  }
  if (const std::optional<double> f = FloatTextValue(r)) {
    if (std::isfinite(*f) && std::trunc(*f) == *f && std::fabs(*f) < 9.2e18) {
      return static_cast<int64_t>(*f);
    }
  }
  throw ks::InvalidArgument(ks::StrCat(r, " is not a valid row number"));
}

const std::string_view* FirstAttr(std::span<const XmlAttrView> attrs, std::string_view local) {
  for (const XmlAttrView& a : attrs) {
    if (a.space.empty() && a.local == local) return &a.value;
  }
  return nullptr;
}

// Reads a worksheet's rows from its events and hands each to `handler`,
// which returns false to stop. Each row element is read as the tree of that
// element would read, under the same limits and byte budget, without
// building the tree: only the parts of each cell that ParseCellParts looks
// at are kept. Storage is reused from row to row.
class SheetRows : public XmlEvents {
 public:
  SheetRows(const XlsxBook& book, const RowHandler& handler) : book_(book), handler_(handler) {}

  bool Start(std::string_view space, std::string_view local,
             std::span<const XmlAttrView> attrs) override {
    if (inline_str_) {
      inline_str_->Start(space, local, attrs);
      return true;
    }
    if (!in_row_) {
      if (local == "row" && space == kMainNS) StartRow(space, attrs);
      return true;
    }
    const size_t depth = levels_.size() + 1;
    budget_.ChargeElement(ElementCost(space, attrs), attrs.size(), depth);
    Level& parent = levels_.back();
    parent.has_children = true;
    Role role = Role::kOther;
    if (depth == 2) {
      role = Role::kCell;
      StartCell(attrs);
    } else if (depth == 3 && parent.role == Role::kCell && space == kMainNS) {
      Pending& c = cur();
      if (!c.inline_str && !c.value_seen && local == "v") {
        c.value_seen = true;
        role = Role::kValue;
      } else if (!c.is_seen && local == "is") {
        c.is_seen = true;
        inline_str_.emplace(budget_, depth, space, local, attrs);  // read through its end
        return true;
      }
    }
    levels_.push_back(Level{false, role});
    return true;
  }

  bool End() override {
    if (inline_str_) {
      if (inline_str_->End()) {
        cur().is = inline_str_->Take();
        inline_str_.reset();
      }
      return true;
    }
    if (!in_row_) return true;
    if (levels_.size() > 1) {
      levels_.pop_back();
      return true;
    }
    in_row_ = false;
    // A bad row number fails only once the row element has read whole.
    number_ = has_row_r_ ? RowNumber(row_r_) : number_ + 1;
    return handler_(number_, Parse());
  }

  bool Text(std::string_view text) override {
    if (inline_str_) {
      inline_str_->Text(text);
      return true;
    }
    if (!in_row_ || levels_.back().has_children) return true;
    budget_.ChargeText(text.size());
    // A value is the text before the value element's first child.
    if (levels_.back().role == Role::kValue) cur().value += text;
    return true;
  }

 private:
  enum class Role { kRow, kCell, kValue, kOther };
  struct Level {
    bool has_children;
    Role role;
  };
  struct Pending {
    std::string t, s, r, value;
    bool has_t = false, has_s = false, has_r = false;
    bool inline_str = false, value_seen = false, is_seen = false;
    XmlNode is;
  };

  Pending& cur() { return pending_[count_ - 1]; }

  void StartRow(std::string_view space, std::span<const XmlAttrView> attrs) {
    in_row_ = true;
    const std::string_view* r = FirstAttr(attrs, "r");
    has_row_r_ = r != nullptr;
    if (has_row_r_) row_r_.assign(*r);
    budget_ = TreeBudget{kLargePartBudget};
    budget_.ChargeRoot(ElementCost(space, attrs), attrs.size());
    levels_.assign(1, Level{false, Role::kRow});
    count_ = 0;
  }

  void StartCell(std::span<const XmlAttrView> attrs) {
    if (count_ == pending_.size()) pending_.emplace_back();
    Pending& c = pending_[count_++];
    c.has_t = c.has_s = c.has_r = false;
    // The first of each name counts, as FirstAttr would find it.
    for (const XmlAttrView& a : attrs) {
      if (!a.space.empty() || a.local.size() != 1) continue;
      auto take = [&](bool& has, std::string& into) {
        if (!has) into.assign(a.value);
        has = true;
      };
      switch (a.local[0]) {
        case 't':
          take(c.has_t, c.t);
          break;
        case 's':
          take(c.has_s, c.s);
          break;
        case 'r':
          take(c.has_r, c.r);
          break;
      }
    }
    c.inline_str = c.has_t && c.t == "inlineStr";
    // Slots outlive their row: an inline string tree left here would stay
    // in memory for the rest of the sheet, one per slot.
    if (c.is_seen) c.is = XmlNode{};
    c.value_seen = false;
    c.is_seen = false;
    c.value.clear();
  }

  // Turns the row's cells into texts, in document order.
  std::span<XlsxCell> Parse() {
    if (cells_.size() < count_) cells_.resize(count_);
    int64_t col = 0;
    for (size_t i = 0; i < count_; ++i) {
      const Pending& p = pending_[i];
      CellSource src;
      src.t = p.has_t ? &p.t : nullptr;
      src.s = p.has_s ? &p.s : nullptr;
      src.r = p.has_r ? &p.r : nullptr;
      src.v = p.value_seen && !p.value.empty() ? &p.value : nullptr;
      src.is = p.is_seen ? &p.is : nullptr;
      ParseCellParts(book_, src, col, cells_[i]);
    }
    return {cells_.data(), count_};
  }

  const XlsxBook& book_;
  const RowHandler& handler_;
  bool in_row_ = false;
  int64_t number_ = 0;  // of the last row read
  bool has_row_r_ = false;
  std::string row_r_;  // the row's stated number
  TreeBudget budget_{kLargePartBudget};
  std::vector<Level> levels_;
  std::vector<Pending> pending_;
  size_t count_ = 0;
  std::vector<XlsxCell> cells_;
  std::optional<SubtreeBuilder> inline_str_;  // the "is" element being read
};

// The rows of one sheet. The stated dimension is a hint: it sets the least
// width of every row, but rows below it and cells right of it are read too,
// since writers often leave a stale dimension behind.
core::RowList ReadSheet(XlsxBook& book, const XlsxSheet& sheet) {
  const std::optional<Dimension> dim = book.Dimension(sheet.path);
  const int64_t width_hint = dim ? std::max<int64_t>(dim->max_col, 0) : 0;
  const int64_t c0 = book.cells;
  core::RowList rows;
  bool out_of_cells = false, out_of_text = false;
  int64_t expected = 1;
  struct Slot {
    std::string_view text;
    bool kept = false;  // a shared string, kept alive by the arena
  };
  std::vector<Slot> row;  // the cells of the row being built
  // Charges the row to the budgets and appends it; false when a budget ran
  // out, which stops the reading.
  auto emit = [&]() {
    book.cells -= static_cast<int64_t>(row.size()) + 1;
    if (book.cells < 0) {
      out_of_cells = true;
      return false;
    }
    for (const Slot& cell : row) {
      book.text_left -= static_cast<int64_t>(cell.text.size());
    }
    if (book.text_left < 0) {
      out_of_text = true;
      return false;
    }
    rows.AddRow();
    for (const Slot& cell : row) {
      if (cell.kept || cell.text.empty()) {
        rows.AddCellView(cell.text);
      } else {
        rows.AddCell(cell.text);
      }
    }
    return true;
  };
  RowHandler handler = [&](int64_t n, std::span<XlsxCell> cells) {
    while (expected < n) {
      row.assign(width_hint, Slot{});
      if (!emit()) return false;
      ++expected;
    }
    if (n < expected) return true;
    int64_t width = width_hint;
    for (const XlsxCell& c : cells) width = std::max(width, c.col);
    // Checked before the row is built: a row too wide for the budget
    // allocates nothing.
    if (book.cells - (width + 1) < 0) {
      out_of_cells = true;
      return false;
    }
    row.assign(width, Slot{});
    for (const XlsxCell& c : cells) {
      if (c.col >= 1) row[c.col - 1] = Slot{c.text(), c.shared_text != nullptr};
    }
    if (!emit()) return false;
    ++expected;
    return true;
  };
  std::optional<SheetRows> events;
  book.ReadPart(sheet.path, [&]() -> XmlEvents& {
    rows = core::RowList();
    // Shared strings stay where they are; rows point into them.
    rows.arena().Keep(book.shared);
    if (dim && dim->max_row > 0) {
      // Room for what the sheet states, within the cell budget, so that a
      // large sheet does not pass through every doubling of the lists.
      const int64_t row_count = std::min(dim->max_row, book.cells);
      const int64_t cell_count = std::min(book.cells, row_count * std::max<int64_t>(width_hint, 1));
      rows.Reserve(static_cast<size_t>(row_count), static_cast<size_t>(cell_count));
    }
    out_of_cells = out_of_text = false;
    expected = 1;
    return events.emplace(book, handler);
  });
  if (out_of_cells) throw ErrTooManyCells(c0);
  if (out_of_text) throw ParseError(std::string(kTooLargeUnpacked));
  return rows;
}

std::unique_ptr<XlsxBook> OpenForEntry(std::string_view data, XmlPath path,
                                       std::string_view prefix) {
  try {
    return OpenXlsx(data, path);
  } catch (const ParseError&) {
    throw;
  } catch (const FormatError&) {
    throw;
  } catch (const std::exception& e) {
    // A password turns the workbook into a compound document, which no ZIP
    // reader opens; the user can only act on being told of the password.
    if (IsPasswordProtected(data)) {
      std::throw_with_nested(FormatError(std::string(kPasswordProtectedWorkbook)));
    }
    throw FormatError(ks::StrCat(prefix, e.what(), ")"));
  }
}

// Runs a step that reads parts of an opened workbook. Its own failures
// (broken cell references, malformed XML, shared strings that are not there)
// mean the workbook is damaged; the detail stays nested for the log.
template <typename Step>
auto ReadOrDamaged(Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const ParseError&) {
    throw;
  } catch (const FormatError&) {
    throw;
  } catch (const std::exception&) {  // any other failure of the step: a damaged workbook
    std::throw_with_nested(FormatError(std::string(kDamagedWorkbook)));
  }
}

}  // namespace

std::vector<SheetListing> ListSheetsXlsx(std::string_view data) {
  std::unique_ptr<XlsxBook> book =
      OpenForEntry(data, XmlPath::kAuto,
                   "This does not open as an Excel workbook. If it was renamed from another "
                   "format, save it again as .xlsx. (");
  return ReadOrDamaged([&] {
    std::vector<SheetListing> out;
    for (const XlsxSheet& sheet : book->sheets) {
      if (sheet.chart) continue;
      SheetListing entry{sheet.name, 0, 0};
      if (std::optional<Dimension> d = book->Dimension(sheet.path)) {
        entry.rows = std::max<int64_t>(d->max_row - 1, 0);
        entry.columns = d->max_col;
      }
      out.push_back(std::move(entry));
    }
    return out;
  });
}

core::RowList ReadXlsx(std::string_view data, std::string_view sheet_name, XmlPath path) {
  std::unique_ptr<XlsxBook> book =
      OpenForEntry(data, path,
                   "This does not open as an Excel workbook. If it was renamed from another "
                   "format, or is an older .xls, save it again as .xlsx. (");
  const XlsxSheet* chosen = nullptr;
  if (!sheet_name.empty()) {
    for (const XlsxSheet& s : book->sheets) {
      if (s.name == sheet_name) {
        chosen = &s;
        break;
      }
    }
    if (chosen == nullptr) {
      std::vector<std::string> names = book->SheetNames();
      const bool more = names.size() > kNamesInMessage;
      if (more) names.resize(kNamesInMessage);
      throw FormatError(ks::StrCat("This workbook has no sheet called '", sheet_name,
                                   "'. It has: ", JoinNames(names), more ? "\u2026" : ""));
    }
    if (chosen->chart) {
      throw FormatError(ks::StrCat("The sheet '", sheet_name,
                                   "' is a chart, not a table of cells. Choose another sheet."));
    }
  } else {
    for (const XlsxSheet& s : book->sheets) {
      if (!s.chart) {
        chosen = &s;
        break;
      }
    }
    if (chosen == nullptr) throw FormatError(std::string(kNoWorksheets));
  }
  core::RowList rows = ReadOrDamaged([&] { return ReadSheet(*book, *chosen); });
  Trim(rows);
  return rows;
}

}  // namespace ks::files::readers::xlsx
