// Relations between columns: a numeric column that is nearly always the
// product of two others (amount = quantity × rate), and two date columns of
// which one nearly always comes on or before the other (ordered, delivered).
// Both flag the rows that break the relation and recommend keeping them: the
// rows may be right and the rule of thumb wrong.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "base/parallel.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxCandidates = 12;
constexpr size_t kMaxFitRows = 20'000;
constexpr size_t kMaxRelations = 3;
constexpr size_t kMaxFitThreads = 16;
constexpr int64_t kMinTestedRows = 200;
constexpr double kMinProductFit = 0.9;
constexpr double kMinInOrder = 0.95;
constexpr double kRelativeTolerance = 0.01;
constexpr double kAbsoluteTolerance = 0.51;  // whole numbers that round to the product fit

struct Column {
  const std::string* name;
  const Floats* numbers;
};

struct FitCount {
  int64_t tested = 0;
  int64_t fit = 0;
};

bool Read(const Floats& f, size_t row) { return row < f.ok.size() && f.ok[row]; }

double Tolerance(double c) {
  return std::max(kRelativeTolerance * std::abs(c), kAbsoluteTolerance);
}

bool Fits(double a, double b, double c) { return std::abs(a * b - c) <= Tolerance(c); }

// Not the same as !Fits: a product that is NaN neither fits nor breaks.
bool Breaks(double a, double b, double c) { return std::abs(a * b - c) > Tolerance(c); }

FitCount CountFit(const Floats& a, const Floats& b, const Floats& c, size_t rows) {
  FitCount count;
  for (size_t row = 0; row < rows; ++row) {
    if (!Read(a, row) || !Read(b, row) || !Read(c, row) || c.v[row] == 0) continue;
    ++count.tested;
    count.fit += Fits(a.v[row], b.v[row], c.v[row]);
  }
  return count;
}

// The numeric columns a product relation may hold between, in file order.
std::vector<Column> Candidates(const FileCheck& check) {
  static const Floats kNone;
  std::vector<Column> out;
  const ColumnProfiles column_profiles(check.profile);
  for (const core::ColumnGuess& guess : check.columns) {
    if (out.size() == kMaxCandidates) break;
    const Json& profile = column_profiles.Of(guess.original_name);
    const std::string type = TypeText(profile);
    if (type != "BIGINT" && type != "DOUBLE") continue;
    if (Truthy(Field(profile, "looks_like_code")) || Num(Field(profile, "distinct")) <= 2) continue;
    auto it = check.internals.numbers.find(guess.original_name);
    out.push_back(
        {&guess.original_name, it == check.internals.numbers.end() ? &kNone : &it->second});
  }
  return out;
}

// A share of rows in percent with no decimals (halves to even).
std::string Share(int64_t part, int64_t whole) {
  return core::CommaFloat(0, static_cast<double>(part) * 100 / static_cast<double>(whole));
}

Json KeepOrQuarantine() {
  return Json::array({OptionRec("keep", "Load them and let me check", "no change"),
                      OptionRec("quarantine", "Set these rows aside", "rows set aside")});
}

void ProductIssue(const FileCheck& check, const Column& a, const Column& b, const Column& c,
                  const FitCount& fit, Issues& out) {
  const Floats &fa = *a.numbers, &fb = *b.numbers, &fc = *c.numbers;
  const size_t rows = std::min({fa.ok.size(), fb.ok.size(), fc.ok.size()});
  Mask mask(rows, false);
  Json examples = Json::array();
  int64_t marked = 0;
  for (size_t row = 0; row < rows; ++row) {
    if (!fa.ok[row] || !fb.ok[row] || !fc.ok[row] || !Breaks(fa.v[row], fb.v[row], fc.v[row])) {
      continue;
    }
    mask[row] = true;
    ++marked;
    if (examples.size() < kMaxIssueExamples) {
      examples.push_back(
          {{"row", row + 1},
           {"value", core::RoundTripFloat(fa.v[row]) + " × " + core::RoundTripFloat(fb.v[row]) +
                         " = " + core::CommaFloat(2, fa.v[row] * fb.v[row]) + ", " + *c.name +
                         " = " + core::RoundTripFloat(fc.v[row])}});
    }
  }
  if (marked == 0) return;
  IssueContent content;
  content.title =
      *a.name + " × " + *b.name + " ≠ " + *c.name + " in " + Thousands(marked) + " rows";
  content.detail = "In " + Share(fit.fit, fit.tested) + "% of rows " + *c.name + " equals " +
                   *a.name + " × " + *b.name + "; in these it does not.";
  content.column = *c.name;
  content.rows = marked;
  content.total_rows = check.total_rows;
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = std::move(examples);
  content.options = KeepOrQuarantine();
  content.recommended = "keep";
  content.mask = std::move(mask);
  out.push_back(
      NewIssue(*c.name + ".product", "cross_column", "consistency", "medium", std::move(content)));
}

// How well c = a × b holds for every pair a < b and every c of the
// candidates, worked out in parallel. The product is the same either way
// round, so fit[{a, b}][c] also answers for b × a.
class FitTable {
 public:
  FitTable(const std::vector<Column>& candidates, size_t rows) : size_(candidates.size()) {
    fits_.resize(size_ * size_ * size_);
    ParallelFor(size_ * size_, kMaxFitThreads, [&](size_t pair) {
      const size_t a = pair / size_, b = pair % size_;
      if (a >= b) return;
      for (size_t c = 0; c < size_; ++c) {
        if (c == a || c == b) continue;
        fits_[(pair * size_) + c] =
            CountFit(*candidates[a].numbers, *candidates[b].numbers, *candidates[c].numbers, rows);
      }
    });
  }
  // REQUIRES: a, b and c differ.
  const FitCount& Of(size_t a, size_t b, size_t c) const {
    if (a > b) std::swap(a, b);
    return fits_[((a * size_ + b) * size_) + c];
  }

 private:
  size_t size_;
  std::vector<FitCount> fits_;
};

void ProductChecks(const FileCheck& check, Issues& out) {
  const std::vector<Column> candidates = Candidates(check);
  const size_t fit_rows = std::min<size_t>(std::max<int64_t>(check.total_rows, 0), kMaxFitRows);
  const FitTable fits(candidates, fit_rows);
  std::vector<std::set<std::string>> accepted;
  for (size_t ia = 0; ia < candidates.size(); ++ia) {
    for (size_t ib = ia + 1; ib < candidates.size(); ++ib) {
      for (size_t ic = 0; ic < candidates.size(); ++ic) {
        if (accepted.size() == kMaxRelations) return;
        if (ic == ia || ic == ib) continue;
        const Column &a = candidates[ia], &b = candidates[ib], &c = candidates[ic];
        const FitCount& fit = fits.Of(ia, ib, ic);
        if (fit.tested < kMinTestedRows ||
            static_cast<double>(fit.fit) < kMinProductFit * static_cast<double>(fit.tested)) {
          continue;
        }
        std::set<std::string> names = {*a.name, *b.name, *c.name};
        if (std::find(accepted.begin(), accepted.end(), names) != accepted.end()) continue;
        // Report the arrangement that fits best, and only once.
        if (fit.fit < fits.Of(ia, ic, ib).fit || fit.fit < fits.Of(ib, ic, ia).fit) {
          continue;
        }
        accepted.push_back(std::move(names));
        ProductIssue(check, a, b, c, fit, out);
      }
    }
  }
}

auto DateKey(const core::Date& d) { return std::tie(d.y, d.m, d.d); }

std::string DateText(const core::Date& d) {
  return absl::StrFormat("%04d-%02d-%02d", d.y, d.m, d.d);
}

void SequenceIssue(const FileCheck& check, const std::string& first, const DateValues& d1,
                   const std::string& second, const DateValues& d2, Issues& out) {
  const size_t rows = std::min({d1.ok.size(), d2.ok.size(), d1.v.size(), d2.v.size()});
  Mask mask(rows, false);
  Json examples = Json::array();
  int64_t tested = 0, marked = 0;
  for (size_t row = 0; row < rows; ++row) {
    if (!d1.ok[row] || !d2.ok[row]) continue;
    ++tested;
    if (DateKey(d1.v[row]) <= DateKey(d2.v[row])) continue;
    mask[row] = true;
    ++marked;
    if (examples.size() < kMaxIssueExamples) {
      examples.push_back(
          {{"row", row + 1}, {"value", DateText(d1.v[row]) + " > " + DateText(d2.v[row])}});
    }
  }
  const int64_t in_order = tested - marked;
  if (tested < kMinTestedRows || marked == 0 ||
      static_cast<double>(in_order) < kMinInOrder * static_cast<double>(tested)) {
    return;
  }
  IssueContent content;
  content.title = first + " is after " + second + " in " + Thousands(marked) + " rows";
  content.detail = "In " + Share(in_order, tested) + "% of rows " + first + " comes on or before " +
                   second + ".";
  content.column = first;
  content.rows = marked;
  content.total_rows = check.total_rows;
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = std::move(examples);
  content.options = KeepOrQuarantine();
  content.recommended = "keep";
  content.mask = std::move(mask);
  out.push_back(NewIssue(first + "." + second + ".sequence", "date_sequence", "consistency",
                         "medium", std::move(content)));
}

void SequenceChecks(const FileCheck& check, Issues& out) {
  std::vector<const std::string*> date_columns;
  const ColumnProfiles column_profiles(check.profile);
  for (const core::ColumnGuess& guess : check.columns) {
    if (TypeText(column_profiles.Of(guess.original_name)) == "DATE") {
      date_columns.push_back(&guess.original_name);
    }
  }
  const auto& dates = check.internals.dates;
  for (size_t i = 0; i < date_columns.size(); ++i) {
    for (size_t j = 0; j < date_columns.size(); ++j) {
      if (i == j) continue;
      auto d1 = dates.find(*date_columns[i]);
      auto d2 = dates.find(*date_columns[j]);
      if (d1 == dates.end() || d2 == dates.end()) continue;
      SequenceIssue(check, *date_columns[i], d1->second, *date_columns[j], d2->second, out);
    }
  }
}

}  // namespace

Issues CrossColumnChecks(const FileCheck& check) {
  Issues out;
  ProductChecks(check, out);
  SequenceChecks(check, out);
  return out;
}

}  // namespace ks::files::quality
