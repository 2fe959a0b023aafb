// Reading the shared strings part of a workbook.
#include <absl/strings/str_replace.h>

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "files/readers/xlsx/book.h"
#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {
namespace {

// The 64th open element is still accepted; starting a 65th throws.
constexpr size_t kMaxSharedDepth = 64;

// Collects the text of every "si" element: its "t" child, or the first "t"
// of each of its "r" runs (phonetic runs and the like are left out).
class SharedStrings : public XmlEvents {
 public:
  explicit SharedStrings(XlsxBook& book) : book_(book) {}

  bool Start(std::string_view, std::string_view local, std::span<const XmlAttrView>) override {
    if (open_.size() == kMaxSharedDepth) ThrowTooLargeToRead();
    // End receives no name, so the kind is kept here for it to tell which element closes.
    open_.push_back(local == "r" ? Kind::kRun : local == "si" ? Kind::kItem : Kind::kOther);
    const size_t depth = open_.size();
    // Any child start ends collection, so text after a child nested in a "t" is dropped.
    collecting_ = false;
    if (local == "si" && depth == 2) {
      in_si_ = true;
      in_run_ = false;
      cur_.clear();
    } else if (in_si_ && depth == 3 && local == "t") {
      collecting_ = true;
    } else if (in_si_ && depth == 3 && local == "r") {
      in_run_ = true;
      run_t_taken_ = false;
    } else if (in_si_ && in_run_ && depth == 4 && local == "t" && !run_t_taken_) {
      run_t_taken_ = true;
      collecting_ = true;
    }
    return true;
  }

  bool Text(std::string_view text) override {
    if (collecting_) cur_ += text;
    return true;
  }

  bool End() override {
    const size_t depth = open_.size();
    const Kind kind = open_.back();
    open_.pop_back();
    // The depth was taken before the pop, so a run directly under an "si" matches at 3, as it did
    // in Start.
    if (kind == Kind::kRun && depth == 3) in_run_ = false;
    if (in_si_ && depth == 2 && kind == Kind::kItem) {
      in_si_ = false;
      Add();
    }
    collecting_ = false;
    return true;
  }

 private:
  enum class Kind { kItem, kRun, kOther };

  // Removes each "x005F_", so "_x005F_x0041_" is stored as "_x0041_". An empty "si" still adds an
  // entry, which keeps later positions in step.
  void Add() {
    std::string s = cur_.find("x005F_") == std::string::npos
                        ? cur_
                        : absl::StrReplaceAll(cur_, {{"x005F_", ""}});
    // Code points never outnumber bytes, so short strings skip the count.
    if (s.size() > kMaxCellChars && CodePoints(s) > kMaxCellChars) {
      throw ParseError(std::string(kCellTooLong));
    }
    // The flat 16 makes even empty strings use up the budget.
    book_.text_left -= static_cast<int64_t>(s.size()) + 16;
    if (book_.text_left < 0) throw ParseError(std::string(kTooLargeUnpacked));
    book_.shared->push_back(std::move(s));
  }

  XlsxBook& book_;
  std::vector<Kind> open_;  // the open elements, root first
  bool in_si_ = false, in_run_ = false, run_t_taken_ = false, collecting_ = false;
  std::string cur_;  // the text of the open "si"
};

}  // namespace

void XlsxBook::ReadShared(std::string_view path) {
  if (!files.Has(path)) {
    throw ks::InvalidArgument(ks::StrCat("\"There is no item named '", path, "' in the archive\""));
  }
  // Declared outside the callback so that the returned reference outlives it. Each call clears the
  // list and builds fresh state, so entries from an abandoned pass cannot precede the new ones.
  std::optional<SharedStrings> events;
  ReadPart(path, [&]() -> XmlEvents& {
    shared->clear();
    return events.emplace(*this);
  });
}

}  // namespace ks::files::readers::xlsx
